#pragma once
// Tile data between Tiled tilesets and a level's tile sets: animations, collision shapes
// (a tile's <objectgroup>), the tile's type and properties.
#include "level/TileSet.hpp"
#include "tiled/TiledMap.hpp"
#include <functional>
#include <string>
#include <vector>

namespace tiled {

// Turns one Tiled property into a level property.
using PropertyConverter = std::function<rux::CustomProperty(const Property&)>;

// The tile data of `t` for an atlas of `atlasCells` cells; what the level has no place for, and
// what had to be set right, is added to `report`.
rux::TileSet TileSetFromTiled(const Tileset& t, std::uint32_t atlasCells, const PropertyConverter& convert,
                              std::vector<std::string>& report);

// Turns one level property into a Tiled one.
using PropertyWriter = std::function<Property(const rux::CustomProperty&)>;

// Tiled's local id of an atlas cell.
using CellToLocal = std::function<std::uint32_t(std::uint16_t)>;

// Adds the tile data of `set` to the tiles of `t`.
void TileSetToTiled(const rux::TileSet& set, Tileset& t, const PropertyWriter& convert, const CellToLocal& local);

} // namespace tiled
