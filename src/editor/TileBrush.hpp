#pragma once
// What tile edit mode paints: a stamp of one or more cells, each an atlas id and its flips,
// turned and mirrored as a whole with the brush keys; or the eraser, which empties cells; or
// a terrain. The stamp is laid down with its top-left cell under the mouse, or repeated over
// a dragged rectangle.
#include "editor/TileChanges.hpp"
#include "level/TileMap.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rux {

// The flags of a cell showing what `flags` shows, turned or mirrored once more. Empty stays.
std::uint8_t FlipFlagsHorizontally(std::uint8_t flags);
std::uint8_t FlipFlagsVertically(std::uint8_t flags);
std::uint8_t TurnFlagsClockwise(std::uint8_t flags);
std::uint8_t TurnFlagsCounterClockwise(std::uint8_t flags);

struct TileBrush {
    enum class Tool : std::uint8_t { Stamp, Erase, Rectangle, Terrain };

    Tool tool = Tool::Stamp;
    sf::Vector2u size{1, 1};          // stamp cells per axis
    std::vector<std::uint16_t> ids;   // size.x * size.y ids, column by column
    std::vector<std::uint8_t> flags;  // the same shape: CellFlag bits of each cell
    std::string terrain;              // the terrain set painted by Tool::Terrain

    // A one-cell stamp of `id` with no flags.
    void setSingle(std::uint16_t id);
    // The stamp becomes the cells [from, to] (corners in any order) of `map`.
    void pick(const TileMap& map, sf::Vector2u from, sf::Vector2u to);
    // The stamp becomes the atlas cells [from, to] of an atlas `perRow` cells wide.
    void pickAtlas(std::uint16_t perRow, sf::Vector2u from, sf::Vector2u to);

    // The whole stamp mirrored or turned a quarter, cells and their flags alike.
    void flipHorizontally();
    void flipVertically();
    void turnClockwise();
    void turnCounterClockwise();

    // The id and flags of stamp cell (x, y) (wrapped into the stamp).
    std::uint16_t idAt(unsigned x, unsigned y) const;
    std::uint8_t flagsAt(unsigned x, unsigned y) const;
    // Lays the stamp (or emptiness for the eraser) on `map` with its top-left cell at `at`;
    // returns the number of cells changed, each noted in `changes` when given.
    std::size_t paint(TileMap& map, sf::Vector2u at, TileChanges* changes = nullptr) const;
    // Repeats the stamp over the rectangle [from, to] (corners in any order), starting with
    // its top-left cell at the rectangle's; the eraser empties it. Returns the cells changed,
    // each noted in `changes` when given.
    std::size_t fill(TileMap& map, sf::Vector2u from, sf::Vector2u to, TileChanges* changes = nullptr) const;
};

} // namespace rux
