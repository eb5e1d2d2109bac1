/*
 * Writes imported Tiled maps to disk as new projects, and exported levels back out as Tiled files.
 * ImportProject reads the map with LoadMap and builds a level with ImportMap. It writes the images
 * through WriteImportFiles into a hidden folder beside the target and renames that folder into
 * place. Only then does it write the .rux level and the optional .led side file, and a failure at
 * any of these steps removes whatever was made. ExportProject loads a .rux level, has ExportLevel
 * gather the output files and writes them with WriteExportFiles. Both switch graphics to headless
 * before a Level is built.
 */
#include "TiledProject.hpp"
#include "TiledExport.hpp"
#include "TiledReader.hpp"
#include "level/AtomicFile.hpp"
#include "level/Graphics.hpp"
#include <unistd.h>

namespace tiled {

// Stops at the first file that fails and leaves earlier files where they are, so ImportProject
// writes into a temporary folder that it removes on failure.
bool WriteImportFiles(const ImportFiles& files, const std::filesystem::path& folder, std::string& error) {
    for (const ImportFiles::File& f : files.files) {
        const std::filesystem::path target = folder / f.target;
        std::error_code ec;
        // Made for each file, because targets can sit in nested subfolders such as the image
        // prefix.
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            error = target.parent_path().string() + ": cannot create the folder: " + ec.message();
            return false;
        }
        if (f.image) {
            if (!f.image->saveToFile(target.string())) {
                error = target.string() + ": cannot write the image";
                return false;
            }
        } else {
            // An existing target is replaced rather than reported as an error.
            std::filesystem::copy_file(f.source, target, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                error = f.source.string() + ": cannot copy to " + target.string() + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

bool ImportProject(const std::filesystem::path& mapFile, const std::filesystem::path& project,
                   const std::filesystem::path& font, const SideFileWriter& sideFile,
                   std::vector<std::string>& report, std::string& error) {
    // A trailing slash survives normalising, so "levels/town/" keeps an empty filename and is
    // refused below, while "levels/./town" becomes "levels/town".
    const std::filesystem::path folder = project.lexically_normal();
    // Both files sit beside the folder, not inside it: "levels/town" gives "levels/town.rux" and
    // "levels/town.led".
    const std::filesystem::path levelFile = folder.string() + ".rux";
    const std::filesystem::path sideFilePath = folder.string() + ".led";
    std::error_code ec;
    if (folder.filename().empty()) {
        error = project.string() + ": name the project as FOLDER/NAME";
        return false;
    }
    // With an error_code, exists returns false when it cannot check, so such a path is treated as
    // absent.
    if (std::filesystem::exists(folder, ec) || std::filesystem::exists(levelFile, ec)) {
        error = folder.string() + ": the project exists already; nothing written";
        return false;
    }
    Map map;
    if (!LoadMap(mapFile, map, error)) return false;
    rux::Graphics::setHeadless(true);
    rux::Level level;
    ImportFiles files;
    ImportOptions options;
    options.font = font;
    if (!ImportMap(map, options, level, files, error)) return false;
    // Reader warnings come first, then the importer's lines.
    report = map.warnings;
    report.insert(report.end(), files.report.begin(), files.report.end());

    std::string levelBytes;
    level.saveToMemory(levelBytes);
    // Written under a hidden name first and renamed, so that a failure leaves no half project.
    const std::filesystem::path parent = folder.has_parent_path() ? folder.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(parent, ec);
    // The process id keeps concurrent imports apart: "levels/town" in process 4321 uses
    // "levels/.town.import4321". Any leftover of that name is cleared first.
    const std::filesystem::path temp = parent / ("." + folder.filename().string() + ".import" + std::to_string(::getpid()));
    std::filesystem::remove_all(temp, ec);
    std::filesystem::create_directories(temp, ec);
    // Each call resets ec, so only the creation of temp is checked here; it fails anyway when the
    // parent could not be made.
    if (ec) {
        error = temp.string() + ": cannot create the folder: " + ec.message();
        return false;
    }
    // Removes the project folder too, which is safe to delete because it was checked absent before
    // starting; removal errors are ignored.
    auto undo = [&] {
        std::filesystem::remove_all(temp, ec);
        std::filesystem::remove_all(folder, ec);
        std::filesystem::remove(levelFile, ec);
        std::filesystem::remove(sideFilePath, ec);
    };
    if (!WriteImportFiles(files, temp, error)) {
        undo();
        return false;
    }
    // The images appear under the project name in one rename.
    std::filesystem::rename(temp, folder, ec);
    if (ec) {
        error = folder.string() + ": cannot create the project: " + ec.message();
        undo();
        return false;
    }
    // Written after the rename; on failure undo also removes the renamed folder.
    if (!rux::WriteFileAtomically(levelFile, levelBytes, &error) ||
        (sideFile && !rux::WriteFileAtomically(sideFilePath, sideFile(level), &error))) {
        undo();
        return false;
    }
    return true;
}

bool ExportProject(const std::filesystem::path& levelFile, const std::filesystem::path& out,
                   std::vector<std::string>& report, std::string& error) {
    rux::Graphics::setHeadless(true);
    rux::Level level;
    if (!level.loadFromFile(levelFile)) {
        error = levelFile.string() + ": " + (level.getLoadError().empty() ? "cannot read" : level.getLoadError());
        return false;
    }
    ExportFiles files;
    // Assets are looked up in the level's project folder (L/N for L/N.rux).
    if (!ExportLevel(level, rux::Level::ProjectFolder(levelFile), out, files, error)) return false;
    // Filled before writing, so the report holds its lines even when writing fails.
    report = files.report;
    return WriteExportFiles(files, error);
}

bool WriteExportFiles(const ExportFiles& files, std::string& error) {
    for (const ExportFiles::File& f : files.files) {
        std::error_code ec;
        // The folder error is not checked; a missing folder shows up as a failed write below.
        if (f.path.has_parent_path()) std::filesystem::create_directories(f.path.parent_path(), ec);
        if (f.image) {
            // Under a temporary name with the same extension, which picks the format.
            const std::filesystem::path temp = f.path.parent_path() / ("." + f.path.stem().string() + ".tmp" +
                                                                      std::to_string(::getpid()) + ".png");
            if (!f.image->saveToFile(temp.string())) {
                error = f.path.string() + ": cannot write the image";
                return false;
            }
            // Replaces the target in one step; the temporary file is removed if this fails.
            std::filesystem::rename(temp, f.path, ec);
            if (ec) {
                std::filesystem::remove(temp, ec);
                error = f.path.string() + ": cannot write the image";
                return false;
            }
        } else if (!rux::WriteFileAtomically(f.path, f.bytes, &error)) {
            // Puts the path in front of the message WriteFileAtomically left in error.
            error = f.path.string() + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace tiled
