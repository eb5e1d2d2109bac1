/*
 * Moves per-tile data between a Tiled tileset and a level's rux::TileSet in both directions.
 * TileSetFromTiled walks the Tiled tiles, keeps the ones a 16-bit atlas index can reach, converts
 * properties through the caller's converter, animations with clamped durations, and collision
 * objects through ShapeOf, then hands the result to RepairTileSet with the atlas size; everything
 * dropped or altered becomes a line in `report`. TileSetToTiled writes tile data back, turning
 * atlas cells into Tiled local ids through the caller's mapping.
 */
#include "tiled/TileSetData.hpp"
#include <SFML/Graphics/Transform.hpp>
#include <algorithm>
#include <limits>

namespace tiled {

namespace {

// A Tiled object of a tile's collision group as a level shape; false when it has no such shape.
bool ShapeOf(const Object& o, rux::TileShape& s, std::string& why) {
    s.name = o.name;
    // Tiled turns an object about its own x, y, so every turned point below uses that pivot.
    sf::Transform turn;
    turn.rotate(o.rotation, o.x, o.y);
    switch (o.shape) {
    case Object::Shape::Rectangle:
        // A turned rectangle has no rectangle form in the level, so its four corners, turned, make
        // a polygon.
        if (o.rotation != 0) {
            s.kind = rux::TileShape::Kind::Polygon;
            for (const sf::Vector2f c : {sf::Vector2f(o.x, o.y), sf::Vector2f(o.x + o.width, o.y),
                                         sf::Vector2f(o.x + o.width, o.y + o.height), sf::Vector2f(o.x, o.y + o.height)})
                s.points.push_back(turn.transformPoint(c));
            return true;
        }
        s.kind = rux::TileShape::Kind::Rectangle;
        s.rect = {o.x, o.y, o.width, o.height};
        return true;
    case Object::Shape::Ellipse:
        // The ellipse is kept with its rotation dropped; `why` is set while still returning true,
        // so the report line gets no "left out".
        if (o.rotation != 0) why = "a turned ellipse, kept unturned";
        s.kind = rux::TileShape::Kind::Ellipse;
        s.rect = {o.x, o.y, o.width, o.height};
        return true;
    case Object::Shape::Point:
        s.kind = rux::TileShape::Kind::Point;
        s.rect = {o.x, o.y, 0, 0};
        return true;
    case Object::Shape::Polygon:
        s.kind = rux::TileShape::Kind::Polygon;
        // Polygon points are relative to the object's x, y; they are made absolute and then
        // turned. Example: object at (10, 0) turned 90 degrees, point (5, 0) → (15, 0) → (10, 5).
        for (const sf::Vector2f& p : o.points) s.points.push_back(turn.transformPoint(o.x + p.x, o.y + p.y));
        return true;
    default:
        // Polylines, text and tile objects have no level shape and are dropped.
        why = o.shape == Object::Shape::Polyline ? "a polyline (not a closed shape)" : "a text or tile object";
        return false;
    }
}

} // namespace

rux::TileSet TileSetFromTiled(const Tileset& t, std::uint32_t atlasCells, const PropertyConverter& convert,
                              std::vector<std::string>& report) {
    rux::TileSet set;
    set.cellSize = t.tileSize;
    set.gap = {t.spacing, t.spacing};
    const std::string where = "tileset \"" + t.name + "\"";
    for (const auto& [id, tile] : t.tiles) {
        // The level keys tiles by 16 bits, so 65535 is the last id kept.
        if (id > 0xffff) {
            report.push_back(where + ": tile " + std::to_string(id) + " lies beyond the 65536 cells an atlas can have; its data was left out");
            continue;
        }
        rux::TileData d;
        d.type = tile.type;
        for (const Property& p : tile.properties) d.properties.push_back(convert(p));
        for (const Frame& f : tile.animation) {
            if (f.tileId > 0xffff) {
                report.push_back(where + ": tile " + std::to_string(id) + " shows tile " + std::to_string(f.tileId) + ", beyond 65536 cells; frame left out");
                continue;
            }
            // Durations are clamped into int32, so a value beyond 2147483647 becomes that maximum
            // instead of wrapping.
            const auto ms = static_cast<std::int32_t>(std::clamp<std::int64_t>(f.duration, std::numeric_limits<std::int32_t>::min(),
                                                                                std::numeric_limits<std::int32_t>::max()));
            d.animation.push_back({static_cast<std::uint16_t>(f.tileId), ms});
        }
        for (const Object& o : tile.shapes) {
            rux::TileShape s;
            std::string why;
            const bool kept = ShapeOf(o, s, why);
            if (!why.empty())
                report.push_back(where + ": tile " + std::to_string(id) + " has " + why + (kept ? "" : "; left out"));
            if (kept) d.shapes.push_back(std::move(s));
        }
        // Only tiles carrying some data get an entry.
        if (!d.empty()) set.tiles[static_cast<std::uint16_t>(id)] = std::move(d);
    }
    // Gets the same `where` and report, so whatever it corrects is listed alongside the lines
    // above.
    rux::RepairTileSet(set, atlasCells, where, &report);
    return set;
}

// Adds to any Tile entries already in `t` rather than replacing them; `local` maps atlas cells to
// Tiled local ids for tiles and animation frames alike.
void TileSetToTiled(const rux::TileSet& set, Tileset& t, const PropertyWriter& convert, const CellToLocal& local) {
    for (const auto& [id, d] : set.tiles) {
        Tile& tile = t.tiles[local(id)];
        tile.type = d.type;
        for (const rux::CustomProperty& p : d.properties) tile.properties.push_back(convert(p));
        for (const rux::TileFrame& f : d.animation) tile.animation.push_back({local(f.cell), f.duration});
        // Object ids restart at 1 in each tile's collision group.
        std::uint32_t objectId = 1;
        for (const rux::TileShape& s : d.shapes) {
            Object o;
            o.id = objectId++;
            o.name = s.name;
            switch (s.kind) {
            case rux::TileShape::Kind::Rectangle: o.shape = Object::Shape::Rectangle; break;
            case rux::TileShape::Kind::Ellipse: o.shape = Object::Shape::Ellipse; break;
            case rux::TileShape::Kind::Point: o.shape = Object::Shape::Point; break;
            case rux::TileShape::Kind::Polygon: o.shape = Object::Shape::Polygon; break;
            }
            if (s.kind == rux::TileShape::Kind::Polygon) {
                // Tiled places a polygon at its first point.
                o.x = s.points.front().x;
                // So the first point always comes out as (0, 0) and the rest as offsets from it.
                o.y = s.points.front().y;
                for (const sf::Vector2f& p : s.points) o.points.push_back({p.x - o.x, p.y - o.y});
            } else {
                o.x = s.rect.left;
                o.y = s.rect.top;
                // A point leaves width and height as a new Object has them.
                if (s.kind != rux::TileShape::Kind::Point) o.width = s.rect.width, o.height = s.rect.height;
            }
            tile.shapes.push_back(std::move(o));
        }
    }
}

} // namespace tiled
