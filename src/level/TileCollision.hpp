#pragma once
// Collision for games: the shapes of a tile map's cells, placed in level coordinates, and the
// cells whose shape fills them whole merged into few outlines, as a physics engine wants few bodies.
#include "level/Outline.hpp"
#include "level/TileSet.hpp"
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace rux {

class TileMap;

// A cell's shape where the map puts it.
struct PlacedShape {
    TileShape::Kind kind = TileShape::Kind::Rectangle; // the shape's form in the tile set
    // Level coordinates: a rectangle's or an ellipse's box as four corners (top-left, top-right,
    // bottom-right, bottom-left of the cell's pixels), a polygon's vertices, a point's position.
    std::vector<sf::Vector2f> points;
    std::string name;       // the shape's name
    sf::Vector2u cell;      // the map cell it belongs to
    std::uint16_t tile = 0; // the atlas cell shown there
};

// What a tile map collides with.
struct TileMapCollision {
    std::vector<Outline> outlines;   // cells filled whole by a rectangle, merged, in level coordinates
    std::vector<PlacedShape> shapes; // every other shape
};

// Whether the shape is a rectangle covering the whole cell of `cellSize` pixels.
bool FillsCell(const TileShape& shape, sf::Vector2u cellSize);
// The shapes of cell (x, y) of `map` as the tile set gives them for its tile, with the cell's
// flips and the map's transform applied; none for an empty cell or one outside the map.
std::vector<PlacedShape> CellShapes(const TileMap& map, const TileSet& set, unsigned x, unsigned y);
// The whole map: full cells as merged outlines, every other shape on its own.
TileMapCollision CollisionOf(const TileMap& map, const TileSet& set);

} // namespace rux
