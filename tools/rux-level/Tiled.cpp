/*
 * Runs the Tiled import and export commands. Each one chooses the world routine or the single-map
 * routine by whether its Tiled-side file ends in .world, and collects notes in report and a
 * message in error. On failure it prints the error and returns 1; otherwise it prints every note
 * on stderr and returns 0.
 */
#include "Commands.hpp"
#include "editor/SideFile.hpp"
#include "tiled/TiledProject.hpp"
#include "tiled/TiledWorld.hpp"
#include <iostream>

namespace ruxlevel {

namespace {

// The comparison is exact and case-sensitive, so MAP.WORLD takes the single-map path.
bool IsWorld(const std::string& file) { return std::filesystem::path(file).extension() == ".world"; }

void PrintReport(const std::string& file, const std::vector<std::string>& report) {
    for (const std::string& line : report) std::cerr << "rux-level: " << file << ": note: " << line << "\n";
}

} // namespace

int ImportMap(const std::string& map, const std::string& project) {
    std::vector<std::string> report;
    std::string error;
    std::error_code ec;
    // The default text font is passed only when that file exists; otherwise the importer gets an
    // empty path.
    const std::filesystem::path font = std::filesystem::exists(tiled::c_defaultTextFont, ec) ? tiled::c_defaultTextFont : "";
    // The importer gets a callback that turns each built level into its side-file bytes.
    const auto side = [](const rux::Level& level) {
        std::string bytes;
        rux::WriteSideFile(level, bytes);
        return bytes;
    };
    ErrCapture quiet;
    // ErrCapture stays alive through both the import and the printing below, and nothing here
    // reads what it gathers.
    if (!(IsWorld(map) ? tiled::ImportWorldProject(map, project, font, side, report, error)
                       : tiled::ImportProject(map, project, font, side, report, error))) {
        std::cerr << "rux-level: " << error << "\n";
        return 1;
    }
    PrintReport(map, report);
    return 0;
}

int ExportMap(const std::string& level, const std::string& out) {
    std::vector<std::string> report;
    std::string error;
    ErrCapture quiet;
    if (!(IsWorld(out) ? tiled::ExportWorldProject(level, out, report, error) : tiled::ExportProject(level, out, report, error))) {
        std::cerr << "rux-level: " << error << "\n";
        return 1;
    }
    PrintReport(out, report);
    return 0;
}

} // namespace ruxlevel
