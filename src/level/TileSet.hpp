#pragma once
// What a game needs to know about the cells of an atlas beyond their pixels: animations,
// collision shapes, a type name and custom properties, per atlas cell. A level keeps one tile
// set per atlas texture, shared by every tile map that draws from it.
#include "level/CustomProperty.hpp"
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rux {

class ByteReader;

// One frame of a cell's animation.
struct TileFrame {
    std::uint16_t cell = 0;    // the atlas cell shown
    std::int32_t duration = 100; // how long it shows, in milliseconds (at least 1)

    // Whether both frames show the same cell for the same time.
    bool operator==(const TileFrame& o) const { return cell == o.cell && duration == o.duration; }
};

// A collision shape in the cell's own pixels (0, 0 is the cell's top-left corner).
struct TileShape {
    // The shape's form; the order is the one level files store.
    enum class Kind : std::uint8_t { Rectangle, Ellipse, Polygon, Point };
    Kind kind = Kind::Rectangle;      // which of the members below describe the shape
    sf::FloatRect rect;               // Rectangle and Ellipse: the box; Point: the position (left, top)
    std::vector<sf::Vector2f> points; // Polygon: the vertices in order, at least 3, not crossing
    std::string name;                 // a name the game may look for ("feet", "ladder")

    // Whether both shapes have the same kind, box, points and name.
    bool operator==(const TileShape& o) const;
};

// All data of one atlas cell.
struct TileData {
    std::vector<TileFrame> animation;         // empty: the cell is not animated
    std::vector<TileShape> shapes;            // collision shapes
    std::string type;                         // the game's name for this kind of tile ("water")
    std::vector<CustomProperty> properties;   // the game's own values

    // Whether nothing is set (such entries are not stored).
    bool empty() const { return animation.empty() && shapes.empty() && type.empty() && properties.empty(); }
    // Total length of one round of the animation in milliseconds; 0 when not animated.
    std::uint64_t animationLength() const;
    // Index of the frame showing `ms` milliseconds after the start, as Tiled counts: a frame
    // still shows at the very millisecond its duration ends. 0 when not animated.
    std::size_t frameAt(std::uint64_t ms) const;
    // Whether both cells hold the same animation, shapes, type and properties.
    bool operator==(const TileData& o) const;
};

// The data of the cells of one atlas.
struct TileSet {
    // Limits a file may not exceed.
    static constexpr std::size_t c_maxFrames = 4096;       // frames of one animation
    static constexpr std::size_t c_maxShapes = 1024;       // shapes of one cell
    static constexpr std::size_t c_maxPolygonPoints = 4096; // vertices of one polygon
    static constexpr std::uint32_t c_maxCellSide = 16384;  // pixels of one cell axis

    sf::Vector2u cellSize{16, 16};          // pixels of one atlas cell, as the shapes are measured
    sf::Vector2u gap{0, 0};                 // pixels between atlas cells
    std::map<std::uint16_t, TileData> tiles; // by atlas cell id; cells without data have no entry

    // The data of `cell`, or null when it has none.
    const TileData* find(std::uint16_t cell) const;
    // Whether any cell is animated.
    bool animated() const;
    // Cells per row and number of whole or cut cells of an atlas of `atlasSize` pixels.
    sf::Vector2u atlasGrid(sf::Vector2u atlasSize) const;
    // Whether both sets have the same cell size, gap and cell data.
    bool operator==(const TileSet& o) const { return cellSize == o.cellSize && gap == o.gap && tiles == o.tiles; }
    // Whether the sets differ in anything operator== compares.
    bool operator!=(const TileSet& o) const { return !(*this == o); }
};

// The tile sets of a level, by the path of their atlas texture asset.
using TileSets = std::map<std::filesystem::path, TileSet>;

// The kind's name as files and exports spell it: "rectangle", "ellipse", "polygon", "point".
const char* ShapeKindName(TileShape::Kind kind);

// An atlas's tile data for people: "3 cells with data, 1 animated, 2 with shapes"; "none" for null.
std::string DescribeTileSet(const TileSet* set);

// One cell's data as a line for people and textual diffs: "type "water"; frames 1:100 2:250;
// shapes rectangle 0,0 16x16, polygon 0,16 16,0 16,16; properties depth=3".
std::string DescribeTile(const TileData& tile);

// Whether the polygon's edges cross each other (touching ends of neighbouring edges do not count).
bool PolygonSelfCrosses(const std::vector<sf::Vector2f>& points);

// Sets right what a tile set must not hold, each with one line on sf::err() starting with
// `where`: a frame naming a cell at or past `atlasCells` (0: unknown, not checked) is dropped,
// a duration below 1 ms becomes 1; a polygon of fewer than 3 points or whose edges cross, a
// shape with a coordinate that is not a finite number or that lies more than a cell's size
// outside its cell is dropped; a box of negative size is turned the right way round; a cell
// size of 0 or above c_maxCellSide becomes 16. With `notes` the lines go there instead.
// Returns how many things were set right.
std::size_t RepairTileSet(TileSet& set, std::uint32_t atlasCells, const std::string& where,
                          std::vector<std::string>* notes = nullptr);

// Appends the tile sets as level files store them (only cells with data).
void PutTileSets(std::string& out, const TileSets& sets);
// Reads what PutTileSets wrote; counts beyond the limits or the data fail `in`. Values that
// can be set right are (RepairTileSet, without the atlas check).
bool ReadTileSets(ByteReader& in, TileSets& sets);

} // namespace rux
