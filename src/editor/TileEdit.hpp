#pragma once
// Tile map edits of the editor: the cell under the mouse, filling, replacing and shifting.
// Each changes ids and cell flags only; the caller records the undo step.
#include "editor/TileChanges.hpp"
#include "level/TileMap.hpp"

#include <cstdint>
#include <optional>

namespace rux {

// The cell at `local` (the map's own coordinates): each axis divided by the tile size and
// truncated toward zero, so a point less than one tile left of or above the map still hits
// the first column or row. Nothing outside the map or for a tile size of 0.
std::optional<sf::Vector2u> TileCellAt(const TileMap& map, sf::Vector2f local);

// Each stores ids cell by cell and marks only the cells it changes, so only the parts of the
// map holding them are rebuilt, and only when they are next drawn.

// Stores `id` with no flags in the cell; false when it held that already.
bool PaintTile(TileMap& map, sf::Vector2u cell, std::uint16_t id);
// Stores `id` and the CellFlag bits `flags` in the cell; false when it held them already. A
// changed cell is noted in `changes` when given.
bool PaintCell(TileMap& map, sf::Vector2u cell, std::uint16_t id, std::uint8_t flags, TileChanges* changes = nullptr);
// Every cell becomes `id` with `flags`; returns the number of cells changed.
std::size_t FillTiles(TileMap& map, std::uint16_t id, std::uint8_t flags = 0);
// Cells holding `from` become `to`, keeping their flags; returns the number of cells changed.
std::size_t ReplaceTiles(TileMap& map, std::uint16_t from, std::uint16_t to);

// Moves the whole content (ids and flags) one cell: 1 left, 2 right, 3 up, 4 down; vacated
// cells become 0.
// Other directions do nothing (false).
bool ShiftTiles(TileMap& map, int direction);

} // namespace rux
