/*
 * Moves Tiled world files in and out of RUX projects that hold many levels. ReadWorldMaps parses
 * the world's JSON "maps" list into WorldMap entries. It checks that positions are whole numbers
 * and that each map file stays inside the world file's folder. ImportWorldProject imports each map
 * with LoadMap and ImportMap, pooling image files by target so images shared between maps are
 * written once. It writes images, levels and side files into a hidden folder, renames that folder
 * into place, and writes the .world file last. ExportWorldProject opens a world, writes each level
 * as NAME.tmx beside the output, then writes a world file that lists them.
 */
#include "tiled/TiledWorld.hpp"
#include "level/AtomicFile.hpp"
#include "level/FileIO.hpp"
#include "level/Graphics.hpp"
#include "level/WorldFile.hpp"
#include "tiled/TiledReader.hpp"
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tiled {

namespace {

// 2^30 = 1073741824 lies inside int's range, so the cast in WholeNumber cannot overflow.
constexpr double c_maxCoordinate = double(1 << 30);

// Accepts integral values written as floats, so 320.0 gives 320. It refuses 320.5, NaN, infinities
// and anything larger in magnitude than c_maxCoordinate.
bool WholeNumber(const nlohmann::json& v, int& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > c_maxCoordinate) return false;
    out = int(d);
    return true;
}

} // namespace

bool ReadWorldMaps(const fs::path& file, std::vector<WorldMap>& maps, std::string& error) {
    std::string text;
    if (!rux::ReadWholeFile(file, text, &error)) {
        error = file.string() + ": " + (error.empty() ? "cannot read" : error);
        return false;
    }
    // Without exceptions, invalid JSON yields a discarded value instead of throwing, and the check
    // below catches it.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("maps") || !doc["maps"].is_array()) {
        error = file.string() + ": not a world file (no \"maps\" list)";
        return false;
    }
    const fs::path base = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::size_t index = 0;
    for (const nlohmann::json& entry : doc["maps"]) {
        // Entries are counted from 0 in messages, and each one's file name is added once it is
        // known.
        std::string where = file.string() + ": map " + std::to_string(index++);
        WorldMap map;
        if (!entry.is_object() || !entry.contains("fileName") || !entry["fileName"].is_string()) {
            error = where + ": has no fileName";
            return false;
        }
        map.fileName = entry["fileName"].get<std::string>();
        where += " (\"" + map.fileName + "\")";
        if (!entry.contains("x") || !entry.contains("y") || !WholeNumber(entry["x"], map.position.x) ||
            !WholeNumber(entry["y"], map.position.y)) {
            error = where + ": x and y must be whole numbers of pixels";
            return false;
        }
        // The world's folder serves as both root and base, so a fileName such as "../other.tmx" is
        // refused.
        if (!ResolveInside(base, base, map.fileName, map.file)) {
            error = where + ": outside the world file's folder";
            return false;
        }
        // Appended without clearing; on failure, entries read before the fault stay in `maps`.
        maps.push_back(map);
    }
    return true;
}

bool ImportWorldProject(const fs::path& worldFile, const fs::path& project, const fs::path& font,
                        const SideFileWriter& sideFile, std::vector<std::string>& report, std::string& error) {
    fs::path folder = project.lexically_normal();
    // "out/town/" keeps an empty filename after normalising; taking the parent turns it into
    // "out/town".
    if (!folder.has_filename() && folder.has_parent_path()) folder = folder.parent_path();
    std::error_code ec;
    if (folder.filename().empty()) {
        error = project.string() + ": name the project as FOLDER/NAME";
        return false;
    }
    const fs::path worldOut = rux::WorldFilePath(folder);
    if (fs::exists(folder, ec) || fs::exists(folder.string() + ".rux", ec) || fs::exists(worldOut, ec)) {
        error = folder.string() + ": the project exists already; nothing written";
        return false;
    }
    std::vector<WorldMap> maps;
    if (!ReadWorldMaps(worldFile, maps, error)) return false;
    rux::Graphics::setHeadless(true);
    // Made absolute so that each map's folder can be expressed relative to it below.
    const fs::path worldDir = fs::absolute(worldFile.has_parent_path() ? worldFile.parent_path() : fs::path(".")).lexically_normal();

    rux::World world;
    world.project = folder;
    world.folder = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    std::map<fs::path, ImportFiles::File> images; // by target: maps share their tilesets' images
    std::vector<std::pair<std::string, std::string>> levels; // name, level bytes
    std::vector<std::string> sides;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const WorldMap& m = maps[i];
        const std::string where = worldFile.string() + ": map " + std::to_string(i) + " (\"" + m.fileName + "\")";
        rux::WorldLevel entry;
        entry.name = m.file.stem().string();
        // Names come from file stems, so "a/town.tmx" and "b/town.tmx" both give "town", and the
        // second is refused.
        if (!rux::ValidLevelName(entry.name) || world.find(entry.name)) {
            error = where + ": a level named \"" + entry.name + "\" is listed already";
            return false;
        }
        Map map;
        if (!LoadMap(m.file, map, error)) return false;
        rux::Level level;
        ImportFiles files;
        ImportOptions options;
        options.font = font;
        // The images go under the map's folder relative to the world's. With the world in /w, the
        // map /w/zone/a.tmx gives "zone". A map beside the world gives ".", which is cleared to
        // mean the project folder.
        options.prefix = fs::absolute(m.file).lexically_normal().parent_path().lexically_relative(worldDir);
        if (options.prefix == ".") options.prefix.clear();
        if (!ImportMap(map, options, level, files, error)) return false;
        for (const std::string& line : map.warnings) report.push_back(m.fileName + ": " + line);
        for (const std::string& line : files.report) report.push_back(m.fileName + ": " + line);
        // emplace keeps the first file for each target, so an image several maps use is written
        // once, as the first map listed it.
        for (const ImportFiles::File& f : files.files) images.emplace(f.target, f);
        entry.file = rux::NewLevelFile(folder, entry.name);
        entry.position = m.position;
        // Recorded from the imported level's contents, not from the map's declared size.
        entry.size = rux::LevelContentSize(level);
        world.levels.push_back(entry);
        std::string bytes;
        level.saveToMemory(bytes);
        levels.emplace_back(entry.name, std::move(bytes));
        // Kept parallel to `levels` by index; the empty string is never written when there is no
        // side file writer.
        sides.push_back(sideFile ? sideFile(level) : std::string());
    }

    // Written under a hidden name first and renamed, so that a failure leaves no half project.
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    fs::create_directories(parent, ec);
    // The same hidden, process-specific name as a single-map import; the levels subfolder is made
    // along with it.
    const fs::path temp = parent / ("." + folder.filename().string() + ".import" + std::to_string(::getpid()));
    fs::remove_all(temp, ec);
    fs::create_directories(temp / "levels", ec);
    // Removes the temporary folder and the project folder. The project folder was checked absent
    // at the start, so anything there was made by this call.
    auto fail = [&] {
        fs::remove_all(temp, ec);
        fs::remove_all(folder, ec);
        return false;
    };
    if (ec) {
        error = temp.string() + ": cannot create the folder: " + ec.message();
        return fail();
    }
    ImportFiles all;
    // std::map yields the images in target path order.
    for (auto& [target, f] : images) all.files.push_back(f);
    if (!WriteImportFiles(all, temp, error)) return fail();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const fs::path file = temp / "levels" / (levels[i].first + ".rux");
        // The side file takes the level's name with .led in place of .rux.
        if (!rux::WriteFileAtomically(file, levels[i].second, &error) ||
            (sideFile && !rux::WriteFileAtomically(fs::path(file).replace_extension(".led"), sides[i], &error)))
            return fail();
    }
    fs::rename(temp, folder, ec);
    if (ec) {
        error = folder.string() + ": cannot create the project: " + ec.message();
        return fail();
    }
    // Written after the rename, so the world file names levels that are already in place; on
    // failure the whole folder is removed.
    if (!rux::WriteFileAtomically(worldOut, rux::WorldText(world), &error)) return fail();
    return true;
}

bool ExportWorldProject(const fs::path& project, const fs::path& out, std::vector<std::string>& report, std::string& error) {
    rux::World world;
    // Any problem reported while opening refuses the export, and the first problem becomes the
    // error.
    if (!rux::OpenWorld(project, world) || !world.problems.empty()) {
        error = world.problems.empty() ? project.string() + ": cannot open the world" : world.problems.front();
        return false;
    }
    rux::Graphics::setHeadless(true);
    const fs::path dir = out.has_parent_path() ? out.parent_path() : fs::path(".");
    rux::World written;
    written.folder = dir;
    // Each entry is a copy, so FitLevelSize and the file name set below change only what goes into
    // the written world.
    for (rux::WorldLevel entry : world.levels) {
        rux::Level level;
        if (!world.loadLevel(entry.name, level, error)) return false;
        rux::FitLevelSize(entry, level);
        ExportFiles files;
        const fs::path map = dir / (entry.name + ".tmx");
        // Each map is written before the next is loaded, so a failure partway leaves earlier maps
        // on disk and no world file.
        if (!ExportLevel(level, world.project, map, files, error) || !WriteExportFiles(files, error)) return false;
        for (const std::string& line : files.report) report.push_back(entry.name + ": " + line);
        // Only the file name, since the maps sit in the same folder as the world file.
        entry.file = map.filename();
        written.levels.push_back(entry);
    }
    std::string text = rux::WorldText(written);
    return rux::WriteFileAtomically(out, text, &error);
}

} // namespace tiled
