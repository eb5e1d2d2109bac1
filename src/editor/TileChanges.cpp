/*
 * Grows the row span of the cell's column to cover it; for example, rows 2 and 9 give 2..9, with
 * the rows between included. A new column starts as that cell's row alone.
 */
#include "editor/TileChanges.hpp"

#include <algorithm>

namespace rux {

void TileChanges::add(sf::Vector2u cell) {
    const auto [at, fresh] = columns.try_emplace(cell.x, cell.y, cell.y);
    if (fresh) return;
    at->second.first = std::min(at->second.first, cell.y);
    at->second.second = std::max(at->second.second, cell.y);
}

} // namespace rux
