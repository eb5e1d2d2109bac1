#include "editor/TileEdit.hpp"

namespace rux {

std::optional<sf::Vector2u> TileCellAt(const TileMap& map, sf::Vector2f local) {
    if (map.tileSize.x == 0 || map.tileSize.y == 0) return std::nullopt;
    const float qx = local.x / static_cast<float>(map.tileSize.x);
    const float qy = local.y / static_cast<float>(map.tileSize.y);
    // Compared as floats first: a far-away point must not overflow the conversion.
    if (!(qx > -1.f && qy > -1.f) || qx >= static_cast<float>(map.count.x) || qy >= static_cast<float>(map.count.y))
        return std::nullopt;
    const auto column = static_cast<unsigned>(static_cast<long long>(qx));
    const auto row = static_cast<unsigned>(static_cast<long long>(qy));
    if (column >= map.count.x || row >= map.count.y) return std::nullopt;
    return sf::Vector2u(column, row);
}

bool PaintTile(TileMap& map, sf::Vector2u cell, std::uint16_t id) { return PaintCell(map, cell, id, 0); }

namespace {

// One cell's id and flags packed as id | flags << 16.
using CellValue = std::uint32_t;
CellValue Pack(std::uint16_t id, std::uint8_t flags) { return id | (CellValue(flags) << 16); }

// Sets every cell to value(x, y), walking columns (and rows) backwards when `backX` (`backY`)
// so that a value read from a neighbour is read before that neighbour changes. Only cells
// whose id or flags change are written through setTile, so only their chunks are refreshed.
template <class Value> std::size_t Rewrite(TileMap& map, bool backX, bool backY, Value value) {
    const std::size_t columns = map.tiles.size();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < columns; ++i) {
        const std::size_t x = backX ? columns - 1 - i : i;
        const std::size_t rows = map.tiles[x].size();
        for (std::size_t j = 0; j < rows; ++j) {
            const std::size_t y = backY ? rows - 1 - j : j;
            const CellValue v = value(x, y);
            const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
            if (Pack(map.tiles[x][y], map.getTileFlags(ux, uy)) == v) continue;
            map.setTile(ux, uy, static_cast<std::uint16_t>(v & 0xFFFF), static_cast<std::uint8_t>(v >> 16));
            ++changed;
        }
    }
    return changed;
}

} // namespace

std::size_t FillTiles(TileMap& map, std::uint16_t id, std::uint8_t flags) {
    return Rewrite(map, false, false, [&](std::size_t, std::size_t) { return Pack(id, flags); });
}

std::size_t ReplaceTiles(TileMap& map, std::uint16_t from, std::uint16_t to) {
    const auto& t = map.tiles;
    return Rewrite(map, false, false, [&](std::size_t x, std::size_t y) {
        const std::uint8_t flags = map.getTileFlags(unsigned(x), unsigned(y));
        return Pack(t[x][y] == from ? to : t[x][y], flags);
    });
}

bool ShiftTiles(TileMap& map, int direction) {
    const auto& t = map.tiles;
    // A neighbour outside the map (or beyond a short column) gives 0; flags move with the ids.
    const auto at = [&](std::size_t x, std::size_t y) -> CellValue {
        return x < t.size() && y < t[x].size() ? Pack(t[x][y], map.getTileFlags(unsigned(x), unsigned(y))) : 0;
    };
    using Cell = std::size_t;
    switch (direction) {
    case 1: Rewrite(map, false, false, [&](Cell x, Cell y) { return at(x + 1, y); }); return true;
    case 2: Rewrite(map, true, false, [&](Cell x, Cell y) { return x == 0 ? CellValue(0) : at(x - 1, y); }); return true;
    case 3: Rewrite(map, false, false, [&](Cell x, Cell y) { return at(x, y + 1); }); return true;
    case 4: Rewrite(map, false, true, [&](Cell x, Cell y) { return y == 0 ? CellValue(0) : at(x, y - 1); }); return true;
    default: return false;
    }
}

bool PaintCell(TileMap& map, sf::Vector2u cell, std::uint16_t id, std::uint8_t flags, TileChanges* changes) {
    if (cell.x >= map.tiles.size() || cell.y >= map.tiles[cell.x].size()) return false;
    if (map.tiles[cell.x][cell.y] == id && map.getTileFlags(cell.x, cell.y) == (flags & TileMap::c_cellFlagMask))
        return false;
    map.setTile(cell.x, cell.y, id, flags);
    if (changes) changes->add(cell);
    return true;
}

} // namespace rux
