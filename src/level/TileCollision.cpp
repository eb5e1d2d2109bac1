/*
 * Turns the cells of a tile map into collision geometry in level coordinates, using each tile's
 * shapes from the tile set. CellShapes moves every shape point from atlas-cell pixels through the
 * cell's flips and the map's transform by way of CellPlacement. CollisionOf runs over every cell
 * and keeps the shapes that do not fill their cell. It also marks the cells that a rectangle fills
 * in a row-major byte grid, hands that grid to TraceGrid, and scales the resulting loops by tile
 * size before applying the map's transform.
 */
#include "level/TileCollision.hpp"
#include "level/TileMap.hpp"
#include <cmath>

namespace rux {

namespace {

// From the atlas cell's pixels to the map's own units, flips applied as drawing applies them.
struct CellPlacement {
    sf::Vector2f origin, size; // the cell in map units
    sf::Vector2f pixels;       // the atlas cell's size in pixels
    std::uint8_t flags = 0;
    sf::Transform transform;   // the map's

    sf::Vector2f operator()(sf::Vector2f p) const {
        // Points are normalised within the atlas cell, and a zero pixel size gives 0. For example,
        // p.x = 4 in a 16-pixel cell gives u = 0.25; a horizontal flip turns that into 0.75, which
        // with 32-unit tiles lands at origin.x + 24.
        float u = pixels.x > 0 ? p.x / pixels.x : 0, v = pixels.y > 0 ? p.y / pixels.y : 0;
        if (flags & TileMap::FlipDiagonal) std::swap(u, v);
        if (flags & TileMap::FlipHorizontal) u = 1 - u;
        if (flags & TileMap::FlipVertical) v = 1 - v;
        return transform.transformPoint(origin.x + u * size.x, origin.y + v * size.y);
    }
};

// The 0.01-pixel tolerance lets a float rectangle that matches the cell still count as filling it.
bool Near(float a, float b) { return std::abs(a - b) < 0.01f; }

// Cells missing from a short `tiles` read as id 0, as they do when drawn.
std::uint16_t TileAt(const TileMap& map, unsigned x, unsigned y) {
    return x < map.tiles.size() && y < map.tiles[x].size() ? map.tiles[x][y] : 0;
}

PlacedShape Place(const TileShape& s, const CellPlacement& at) {
    PlacedShape p;
    p.kind = s.kind;
    p.name = s.name;
    if (s.kind == TileShape::Kind::Polygon) {
        for (const sf::Vector2f& v : s.points) p.points.push_back(at(v));
    } else if (s.kind == TileShape::Kind::Point) {
        // A point uses only the top-left corner of its rectangle.
        p.points.push_back(at({s.rect.left, s.rect.top}));
    } else {
        const sf::FloatRect& r = s.rect;
        p.points = {at({r.left, r.top}), at({r.left + r.width, r.top}), at({r.left + r.width, r.top + r.height}),
                    at({r.left, r.top + r.height})};
    }
    return p;
}

} // namespace

bool FillsCell(const TileShape& s, sf::Vector2u cellSize) {
    return s.kind == TileShape::Kind::Rectangle && Near(s.rect.left, 0) && Near(s.rect.top, 0) &&
           Near(s.rect.width, float(cellSize.x)) && Near(s.rect.height, float(cellSize.y));
}

std::vector<PlacedShape> CellShapes(const TileMap& map, const TileSet& set, unsigned x, unsigned y) {
    std::vector<PlacedShape> out;
    // Empty cells and cells outside the map are rejected before the tile set lookup; an id the set
    // does not know also yields no shapes.
    if (x >= map.count.x || y >= map.count.y || (map.getTileFlags(x, y) & TileMap::Empty)) return out;
    const std::uint16_t id = TileAt(map, x, y);
    const TileData* data = set.find(id);
    if (!data) return out;
    CellPlacement at;
    at.size = {float(map.tileSize.x), float(map.tileSize.y)};
    at.origin = {float(x) * at.size.x, float(y) * at.size.y};
    at.pixels = {float(set.cellSize.x), float(set.cellSize.y)};
    at.flags = map.getTileFlags(x, y);
    at.transform = map.getTransform();
    for (const TileShape& s : data->shapes) {
        out.push_back(Place(s, at));
        out.back().cell = {x, y};
        out.back().tile = id;
    }
    return out;
}

TileMapCollision CollisionOf(const TileMap& map, const TileSet& set) {
    TileMapCollision result;
    const unsigned w = map.count.x, h = map.count.y;
    // Row-major, one byte per cell, 1 where some shape fills the cell.
    std::vector<std::uint8_t> full(std::size_t(w) * h, 0);
    for (unsigned x = 0; x < w; ++x)
        for (unsigned y = 0; y < h; ++y) {
            if (map.getTileFlags(x, y) & TileMap::Empty) continue;
            const TileData* data = set.find(TileAt(map, x, y));
            if (!data) continue;
            bool filled = false;
            for (const TileShape& s : data->shapes) filled = filled || FillsCell(s, set.cellSize);
            full[std::size_t(y) * w + x] = filled;
            // A filled cell's rectangle becomes part of an outline; the rest stay shapes.
            std::vector<PlacedShape> placed = CellShapes(map, set, x, y);
            // placed[i] belongs to data->shapes[i], because CellShapes applies the same checks to
            // this cell and pushes one entry per shape in order.
            for (std::size_t i = 0; i < placed.size(); ++i)
                if (!FillsCell(data->shapes[i], set.cellSize)) result.shapes.push_back(std::move(placed[i]));
        }
    const sf::Transform t = map.getTransform();
    const sf::Vector2f unit(float(map.tileSize.x), float(map.tileSize.y));
    auto place = [&](std::vector<sf::Vector2f>& loop) {
        // Each loop point is scaled by the tile size and then transformed: grid corner (3, 2) with
        // 32 x 16 tiles becomes (96, 32) before the map's transform.
        for (sf::Vector2f& p : loop) p = t.transformPoint(p.x * unit.x, p.y * unit.y);
    };
    result.outlines = TraceGrid(full, w, h);
    for (Outline& o : result.outlines) {
        place(o.outer);
        for (auto& hole : o.holes) place(hole);
    }
    return result;
}

} // namespace rux
