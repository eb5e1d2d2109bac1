#pragma once
// Tiled world files (.world: JSON listing maps by position) in and out of RUX projects of
// many levels: one level per map, and one TMX map per level beside the world file.
#include "tiled/TiledProject.hpp"
#include <SFML/System/Vector2.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace tiled {

// One map a world file lists.
struct WorldMap {
    std::string fileName;        // as the world file spells it
    std::filesystem::path file;  // resolved against the world file's folder
    sf::Vector2i position{0, 0}; // its top-left corner in world pixels
};

// Reads the maps of world file `file`; only maps inside its folder are taken. False with
// `error` naming the file and the entry at the first fault.
bool ReadWorldMaps(const std::filesystem::path& file, std::vector<WorldMap>& maps, std::string& error);

// Makes the new project L/N (`project`) of a world: one level per map, named after the map's
// file name without extension, under L/N/levels/, listed in L/N.world at the maps' positions;
// images of all maps shared in L/N. Refused when L/N, L/N.rux or L/N.world exists; on any
// error nothing is left behind.
bool ImportWorldProject(const std::filesystem::path& worldFile, const std::filesystem::path& project,
                        const std::filesystem::path& font, const SideFileWriter& sideFile,
                        std::vector<std::string>& report, std::string& error);

// Writes every level of project L/N as NAME.tmx beside `out` (tilesets as .tsx there too) and
// `out` as the Tiled world listing them at the levels' positions.
bool ExportWorldProject(const std::filesystem::path& project, const std::filesystem::path& out,
                        std::vector<std::string>& report, std::string& error);

} // namespace tiled
