/*
 * Loads, saves and restores a project by combining the scene, the level's stream loader and the
 * atomic file writer. Loading and restoring follow the same order: reset the scene, set its
 * project folder, load terrain sets, read the level through ReadLevel, mirror it to the reference,
 * detect and apply shader uniforms, then load the side file. Saving writes the level, then the
 * side file, then the optional backup, and stops at the first failure with the writer's reason.
 * LevelDiffers and ListBackups read only the disk and leave the scene alone.
 */
#include "app/project/ProjectFiles.hpp"

#include "app/project/Project.hpp"
#include "editor/SceneFiles.hpp"
#include "level/AtomicFile.hpp"
#include "level/FileIO.hpp"

#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>

#include <algorithm>
#include <exception>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {
// Reads `levelFile` into the scene with assets from `folder`, and its version tag from the same
// bytes (0 when it has none); the error text on failure.
bool ReadLevel(Scene& scene, const fs::path& levelFile, const fs::path& folder, std::string& error,
               std::uint16_t* version = nullptr) {
    std::string bytes;
    if (!ReadWholeFile(levelFile, bytes)) {
        error = "cannot open " + levelFile.string();
        return false;
    }
    // The version comes from the bytes already read, so the file is opened only once.
    if (version)
        *version = ProjectVersionOf(bytes);
    sf::MemoryInputStream stream;
    // The stream reads `bytes` in place, which stays alive until the load returns.
    stream.open(bytes.data(), bytes.size());
    if (scene.level.loadFromStream(stream, folder))
        return true;
    error = scene.level.getLoadError();
    return false;
}
} // namespace

void ApplyShaderUniforms(Scene& scene) {
    for (auto& [path, asset] : scene.level.assets) {
        // Uniforms are detected on shader assets first, because the objects' stored values are
        // applied against them afterwards.
        if (asset.type != ObjectType::FragmentShader && asset.type != ObjectType::VertexShader)
            continue;
        scene.DetectUniforms(&asset);
    }
    for (auto& entry : scene.level.objects)
        Level::ApplyUniforms(entry.second);
}

LoadOutcome LoadProjectInto(Scene& scene, const fs::path& folder, const std::string& unreadable) {
    LoadOutcome out;
    const ProjectPaths project = ProjectPaths::Of(folder);
    const fs::path level = project.levelFile();
    scene.ResetAll();
    // The folder is set after the reset and before terrain sets load, since they are read from it.
    scene.state.projectFolder = project.folder;
    if (std::string why; !scene.state.terrainSets.load(scene.state.projectFolder, &why)) {
        scene.state.terrainSets.sets.clear(); // never the last project's sets
        sf::err() << why << std::endl;
    }
    std::error_code ec;
    out.levelExists = fs::is_regular_file(level, ec);
    try {
        std::string why;
        if (!out.levelExists)
            out.loaded = true;  // a project without a level yet: the first save creates it
        else if (ReadLevel(scene, level, project.folder, why, &out.version))
            out.loaded = true;
        else
            out.error = why.empty() ? unreadable : unreadable + " (" + why + ")";
    } catch (const std::exception& e) {
        // An exception leaves `loaded` false, so the side file is not read and no upgrade is
        // reported.
        out.error = e.what();
    }
    try {
        // This runs even after a failed read, so the reference and uniforms match whatever the
        // scene holds; an exception here does not replace an earlier error.
        scene.MirrorAllToReference();
        ApplyShaderUniforms(scene);
        if (out.loaded) {
            scene.loadLED(project.sideFile());
            // The major version is the low byte and the minor the high byte. A tag of "#1.6" gives
            // minor 6 and asks for an upgrade. A level without a tag gives version 0, major 0, and
            // also asks for one.
            const int major = out.version & 0xff, minor = out.version >> 8;
            out.upgrade = out.levelExists && (major == 0 || minor <= 6);
        }
    } catch (const std::exception& e) {
        if (out.error.empty())
            out.error = e.what();
    }
    // This is copied even when the load failed.
    out.missingAssets = scene.level.assetsMissing;
    return out;
}

SaveResult SaveProjectFiles(const ProjectPaths& project, const SaveRequest& request) {
    SaveResult result;
    if (!project.open()) {
        result.error = "No project is open.";
        return result;
    }
    std::error_code ec;
    const fs::path backupFolder = request.backups / project.name;
    if (request.keepUnread && fs::exists(project.levelFile(), ec)) {
        // The unreadable file is the user's only copy of that level: keep it before replacing.
        std::string old;
        // The copy is named "<stamp>-unread.rux" in Backups/N; if it cannot be both read and
        // written, the function returns before either project file is touched.
        const fs::path copy = backupFolder / (BackupTimeStamp(request.now) + "-unread.rux");
        fs::create_directories(backupFolder, ec);
        if (!ReadWholeFile(project.levelFile(), old) || !WriteFileAtomically(copy, old, &result.error)) {
            // ReadWholeFile gives no reason, so an empty error here means the read failed rather
            // than the write.
            if (result.error.empty())
                result.error = "cannot read " + project.levelFile().string();
            result.error = "The level file could not be read when it was opened and cannot be kept aside (" +
                           result.error + "); nothing was saved.";
            return result;
        }
        result.unreadCopy = copy;
    }
    // The level is written before the side file, so a side-file failure returns with the new level
    // already in place and `ok` false.
    if (!WriteFileAtomically(project.levelFile(), request.level, &result.error))
        return result;
    if (!WriteFileAtomically(project.sideFile(), request.side, &result.error))
        return result;
    if (request.backup) {
        // An error creating the folder is ignored here; the backup write that follows reports it.
        fs::create_directories(backupFolder, ec);
        const fs::path backup = backupFolder / (BackupTimeStamp(request.now) + ".rux");
        if (!WriteFileAtomically(backup, request.level, &result.error))
            return result;
    }
    result.ok = true;
    return result;
}

bool LevelDiffers(std::string_view image, const fs::path& levelFile, std::string_view imageWhenMissing) {
    std::error_code ec;
    // An error while checking counts as no level file.
    if (!fs::exists(levelFile, ec))
        return image != imageWhenMissing;
    std::string disk;
    // An unreadable level file counts as different, so the scene is treated as changed.
    if (!ReadWholeFile(levelFile, disk))
        return true;
    return image != disk;
}

std::vector<std::string> ListBackups(const fs::path& backups, const std::string& name) {
    std::vector<std::string> list;
    if (name.empty())
        return list;
    std::error_code ec;
    for (fs::directory_iterator it(backups / name, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && it->path().extension() == ".rux")
            list.push_back(it->path().filename().string());
    }
    // Time stamps sort chronologically.
    std::sort(list.begin(), list.end());
    // The names share a zero-padded stamp prefix; for the same second a "-unread.rux" copy sorts
    // before the plain backup, because '-' comes before '.'.
    return list;
}

bool RestoreBackupInto(Scene& scene, const ProjectPaths& project, const fs::path& backupFile, std::string& error) {
    return RestoreLevelInto(scene, project, backupFile, project.sideFile(), error);
}

bool RestoreLevelInto(Scene& scene, const ProjectPaths& project, const fs::path& backupFile, const fs::path& sideFile,
                      std::string& error) {
    std::error_code ec;
    // Checked before the reset, so a missing backup leaves the scene as it was.
    if (!fs::is_regular_file(backupFile, ec)) {
        error = "cannot open " + backupFile.string();
        return false;
    }
    scene.ResetAll();
    scene.state.projectFolder = project.folder;
    if (std::string why; !scene.state.terrainSets.load(scene.state.projectFolder, &why)) {
        scene.state.terrainSets.sets.clear(); // never the last project's sets
        sf::err() << why << std::endl;
    }
    bool ok = false;
    try {
        // The steps after the read still run when it fails, and `ok` keeps the read's result.
        ok = ReadLevel(scene, backupFile, project.folder, error);
        scene.MirrorAllToReference();
        ApplyShaderUniforms(scene);
        scene.loadLED(sideFile);
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    return ok;
}

} // namespace rux
