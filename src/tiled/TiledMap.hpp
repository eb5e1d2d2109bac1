#pragma once
// A Tiled map as plain data: what the TMX and JSON readers fill and the writers emit. Only the
// orthogonal subset RUX maps onto its level model is kept; the rest goes into warnings.
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tiled {

// Flag bits Tiled keeps in the top of a global tile id.
inline constexpr std::uint32_t c_flipHorizontal = 0x80000000u;
inline constexpr std::uint32_t c_flipVertical = 0x40000000u;
inline constexpr std::uint32_t c_flipDiagonal = 0x20000000u;
inline constexpr std::uint32_t c_rotatedHex = 0x10000000u;
inline constexpr std::uint32_t c_gidMask = 0x0fffffffu;

// Limits on declared sizes, so that a damaged file cannot ask for absurd amounts of memory.
inline constexpr std::uint32_t c_maxMapCells = 1u << 26;  // cells of one tile layer
inline constexpr std::uint32_t c_maxMapSide = 1u << 16;   // tiles per axis
inline constexpr std::uint32_t c_maxTileSide = 1u << 14;  // pixels per tile axis
inline constexpr std::size_t c_maxDepth = 64;             // nested group layers

// Integer custom properties an imported level's main camera keeps: the map's size in tiles
// (not for infinite maps) and its grid, so that an export gives back a map of the same size.
inline const char* const c_mapWidthProperty = "mapWidth";
inline const char* const c_mapHeightProperty = "mapHeight";
inline const char* const c_mapTileWidthProperty = "mapTileWidth";
inline const char* const c_mapTileHeightProperty = "mapTileHeight";

struct Property {
    std::string name;
    std::string type = "string"; // string, int, float, bool, color, file, object, class
    std::string value;           // as Tiled writes it (colours "#AARRGGBB")
};
using Properties = std::vector<Property>;

struct Colour {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct Text {
    std::string text, fontFamily = "sans-serif";
    int pixelSize = 16;
    bool wrap = false, bold = false, italic = false, underline = false, strikeout = false;
    Colour colour{0, 0, 0, 255};
    std::string hAlign = "left", vAlign = "top";
};

struct Object {
    enum class Shape { Rectangle, Ellipse, Point, Polygon, Polyline, Text, Tile };
    std::uint32_t id = 0;
    std::string name, type;     // type is Tiled's "class" since 1.9
    float x = 0, y = 0, width = 0, height = 0, rotation = 0;
    std::uint32_t gid = 0;      // with flag bits; Shape::Tile
    bool visible = true;
    Shape shape = Shape::Rectangle;
    std::vector<sf::Vector2f> points;
    Text text;
    Properties properties;
    std::string templateFile;   // as written
};

// One frame of a tile's animation.
struct Frame {
    std::uint32_t tileId = 0;  // local id in the same tileset
    std::int64_t duration = 0; // milliseconds, as written
};

struct Tile {
    std::string image;          // image-collection tilesets: path as written in the file
    sf::Vector2u imageSize{0, 0};
    std::optional<Colour> trans; // the colour the image shows transparent (older maps' colour key)
    Properties properties;
    std::string type;           // "type", called "class" since Tiled 1.9
    // An animated tile: the tile its first frame shows (what a sprite keeps), and all frames.
    bool animated = false;
    std::uint32_t firstFrame = 0;
    std::vector<Frame> animation;
    // The objects of its <objectgroup>: collision shapes in the tile's pixels.
    std::vector<Object> shapes;
};

struct Tileset {
    std::uint32_t firstGid = 1;
    std::string source;         // external tileset file as written, empty when embedded
    std::string name;
    sf::Vector2u tileSize{0, 0};
    std::uint32_t spacing = 0, margin = 0, columns = 0, tileCount = 0;
    sf::Vector2i tileOffset{0, 0};
    std::string objectAlignment = "unspecified";
    std::string image;          // atlas path as written, empty for an image collection
    sf::Vector2u imageSize{0, 0}; // as declared; 0 when the file leaves it out
    std::optional<Colour> trans;
    std::map<std::uint32_t, Tile> tiles; // local id -> tile (image collections and properties)
    Properties properties;
    std::string baseDir;        // folder its relative paths start from (the map's or the .tsx's)
    std::string path;           // the external tileset file as resolved, empty when embedded
};

struct Layer {
    enum class Kind { Tiles, Objects, Image, Group };
    Kind kind = Kind::Tiles;
    std::uint32_t id = 0;
    std::string name;
    bool visible = true;
    float opacity = 1;
    Colour tint;
    bool hasTint = false;
    sf::Vector2f offset{0, 0};
    bool locked = false;
    sf::Vector2f parallax{1, 1};
    Properties properties;
    // Tiles: `gids` covers the rectangle origin..origin+size, row by row.
    sf::Vector2i origin{0, 0};
    sf::Vector2u size{0, 0};
    std::vector<std::uint32_t> gids;
    // Objects
    std::vector<Object> objects;
    Colour colour{160, 160, 164, 255};
    std::string drawOrder = "topdown";
    // Image
    std::string image;
    std::optional<Colour> trans;
    bool repeatX = false, repeatY = false;
    // Group
    std::vector<Layer> layers;
};

struct Map {
    std::string orientation = "orthogonal", renderOrder = "right-down";
    sf::Vector2u size{0, 0};     // tiles
    sf::Vector2u tileSize{0, 0}; // pixels
    bool infinite = false;
    bool hasBackground = false;
    Colour background;
    sf::Vector2f parallaxOrigin{0, 0};
    Properties properties;
    std::vector<Tileset> tilesets;
    std::vector<Layer> layers;
    std::string baseDir;         // folder of the map file
    std::string file;            // the map file, for messages
    std::vector<std::string> warnings;
};

} // namespace tiled
