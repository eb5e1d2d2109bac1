/*
 * Works with the per-cell data of atlases: animation timing, checks on collision shapes, text for
 * people, and the form in which level files store every tile set. Reading runs ReadTileSets, then
 * ReadTile for each cell, with ReadCount checking each count against its limit and the bytes left,
 * then RepairTileSet on each finished set. The sets read replace the caller's only after all of
 * them have been read. PutTileSets and PutTile write the same fields in the same order and leave
 * out cells without data. The geometry helpers Cross, OnSegment and SegmentsMeet serve both
 * ShapeFault and PolygonSelfCrosses.
 */
#include "level/TileSet.hpp"
#include "level/Binary.hpp"
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rux {

namespace {

// The one layout level files use so far; a later one gets another number.
constexpr std::uint8_t c_setsLayout = 1;
// Upper bound on the tile set count that ReadTileSets accepts.
constexpr std::size_t c_maxSets = 4096;

// Compares entry by entry in order, so the same properties listed in another order count as
// different.
bool SameProperties(const std::vector<CustomProperty>& a, const std::vector<CustomProperty>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameValue(b[i])) return false;
    return true;
}

// Twice the signed area of triangle o, a, b, computed in double: its sign tells which side of the
// line from o through a the point b lies on, and 0 means all three are on one line. Example: o
// (0,0), a (1,0), b (0,1) gives 1 * 1 - 0 * 0 = 1.
double Cross(sf::Vector2f o, sf::Vector2f a, sf::Vector2f b) {
    return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// Checks only the bounding box, so it answers "on the segment" only for a point already known to
// lie on the segment's line.
bool OnSegment(sf::Vector2f p, sf::Vector2f a, sf::Vector2f b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// A proper crossing needs each segment's ends strictly on opposite sides of the other. Otherwise
// an end lying on the other segment's line and inside its box counts as touching. Example: a
// (0,0), b (2,2), c (0,2), d (2,0) give d1 = -4, d2 = 4, d3 = 4, d4 = -4, so the segments cross.
bool SegmentsMeet(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c, sf::Vector2f d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && OnSegment(a, c, d)) || (d2 == 0 && OnSegment(b, c, d)) || (d3 == 0 && OnSegment(c, a, b)) ||
           (d4 == 0 && OnSegment(d, a, b));
}

// Why the shape cannot stay, or null when it can; turns boxes of negative size round.
const char* ShapeFault(TileShape& s, sf::Vector2u cell) {
    // Every kind is reduced to corner points for the range test: all polygon vertices, the point's
    // position, or the box's two opposite corners; an ellipse is tested by its box.
    std::vector<sf::Vector2f> corners;
    if (s.kind == TileShape::Kind::Polygon) {
        if (s.points.size() < 3) return "a polygon of fewer than 3 points";
        corners = s.points;
    } else if (s.kind == TileShape::Kind::Point) {
        corners = {{s.rect.left, s.rect.top}};
    } else {
        // The comma operator keeps both assignments under the if. Example: left 10 and width -4
        // become left 6 and width 4.
        if (s.rect.width < 0) s.rect.left += s.rect.width, s.rect.width = -s.rect.width;
        if (s.rect.height < 0) s.rect.top += s.rect.height, s.rect.height = -s.rect.height;
        corners = {{s.rect.left, s.rect.top}, {s.rect.left + s.rect.width, s.rect.top + s.rect.height}};
    }
    // With a 16 x 16 cell, x may range from -16 to 32 and y likewise; anything farther is more
    // than one cell away.
    const float w = float(cell.x), h = float(cell.y);
    for (const sf::Vector2f& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a coordinate that is not a number";
        if (p.x < -w || p.x > 2 * w || p.y < -h || p.y > 2 * h) return "a shape more than a cell outside its cell";
    }
    // The crossing test runs only after every vertex has passed the range test.
    if (s.kind == TileShape::Kind::Polygon && PolygonSelfCrosses(s.points)) return "a polygon whose edges cross";
    return nullptr;
}

// Field order: id, type, frame count, then a u16 cell and an i32 duration per frame; shape count,
// then per shape a kind byte, its name, and either a point count with x, y floats or four box
// floats; then properties. ReadTile must read in the same order.
void PutTile(std::string& out, std::uint16_t id, const TileData& t) {
    PutU16(out, id);
    PutStr(out, t.type);
    PutU32(out, static_cast<std::uint32_t>(t.animation.size()));
    for (const TileFrame& f : t.animation) {
        PutU16(out, f.cell);
        PutI32(out, f.duration);
    }
    PutU32(out, static_cast<std::uint32_t>(t.shapes.size()));
    for (const TileShape& s : t.shapes) {
        PutU8(out, static_cast<std::uint8_t>(s.kind));
        PutStr(out, s.name);
        if (s.kind == TileShape::Kind::Polygon) {
            PutU32(out, static_cast<std::uint32_t>(s.points.size()));
            for (const sf::Vector2f& p : s.points) PutF32(out, p.x), PutF32(out, p.y);
        } else {
            PutF32(out, s.rect.left);
            PutF32(out, s.rect.top);
            PutF32(out, s.rect.width);
            PutF32(out, s.rect.height);
        }
    }
    PutProperties(out, t.properties);
}

// A count over `limit` fails the reader with a message before fits checks it against the bytes
// left, using `size` bytes per item; for frames that is 6, a u16 cell plus an i32 duration.
bool ReadCount(ByteReader& in, std::uint32_t& n, std::size_t limit, std::uint64_t size, const char* what) {
    n = in.u32();
    if (in.ok() && n > limit) in.fail(std::string("tile set: more than ") + std::to_string(limit) + " " + what + "s");
    return in.ok() && in.fits(n, size, what);
}

// Reads the fields of PutTile after the id, which the caller has already read. Any failure returns
// false and leaves the reader failed.
bool ReadTile(ByteReader& in, TileData& t) {
    t.type.assign(in.str());
    std::uint32_t n = 0;
    if (!ReadCount(in, n, TileSet::c_maxFrames, 6, "frame")) return false;
    t.animation.resize(n);
    for (TileFrame& f : t.animation) {
        f.cell = in.u16();
        f.duration = in.i32();
    }
    if (!ReadCount(in, n, TileSet::c_maxShapes, 9, "shape")) return false;
    t.shapes.resize(n);
    for (TileShape& s : t.shapes) {
        const std::uint8_t kind = in.u8();
        // A kind byte above Point is rejected before the cast, so `kind` only ever holds one of
        // the four named values.
        if (in.ok() && kind > static_cast<std::uint8_t>(TileShape::Kind::Point)) {
            in.fail("tile set: shape of unknown kind " + std::to_string(kind));
            return false;
        }
        s.kind = static_cast<TileShape::Kind>(kind);
        s.name.assign(in.str());
        if (s.kind == TileShape::Kind::Polygon) {
            std::uint32_t points = 0;
            if (!ReadCount(in, points, TileSet::c_maxPolygonPoints, 8, "polygon point")) return false;
            s.points.resize(points);
            for (sf::Vector2f& p : s.points) p.x = in.f32(), p.y = in.f32();
        } else {
            s.rect.left = in.f32();
            s.rect.top = in.f32();
            s.rect.width = in.f32();
            s.rect.height = in.f32();
        }
    }
    return in.ok() && ReadProperties(in, t.properties);
}

} // namespace

// `rect` and `points` are both compared whatever the kind, so two polygons with the same points
// but different unused boxes differ.
bool TileShape::operator==(const TileShape& o) const {
    return kind == o.kind && rect == o.rect && points == o.points && name == o.name;
}

// Durations below 1 count as 1, the same value RepairTileSet gives them. Example: 100, 0 and 250
// give 351.
std::uint64_t TileData::animationLength() const {
    std::uint64_t total = 0;
    for (const TileFrame& f : animation) total += std::uint64_t(std::max(1, f.duration));
    return total;
}

// Example with durations 100 and 250 (total 350): ms 100 gives left 100, frame 0; ms 101 gives
// left 101, minus 100 is 1, frame 1; ms 350 gives frame 1; ms 351 wraps to left 1, frame 0. The
// last frame is taken without a test because the remainder always fits inside it.
std::size_t TileData::frameAt(std::uint64_t ms) const {
    const std::uint64_t total = animationLength();
    if (total == 0 || ms == 0) return 0;
    std::uint64_t left = (ms - 1) % total + 1;
    std::size_t i = 0;
    for (; i + 1 < animation.size(); ++i) {
        const auto d = std::uint64_t(std::max(1, animation[i].duration));
        if (left <= d) break;
        left -= d;
    }
    return i;
}

// Properties are compared with sameValue in list order, not with ==.
bool TileData::operator==(const TileData& o) const {
    return animation == o.animation && shapes == o.shapes && type == o.type && SameProperties(properties, o.properties);
}

// The pointer goes into the map and stays valid until that entry is erased or the set is
// destroyed.
const TileData* TileSet::find(std::uint16_t cell) const {
    const auto it = tiles.find(cell);
    return it == tiles.end() ? nullptr : &it->second;
}

bool TileSet::animated() const {
    for (const auto& [id, t] : tiles)
        if (!t.animation.empty()) return true;
    return false;
}

// The same steps as TileMap's atlas arithmetic, without its 16-bit caps. Example: a 100 x 50
// atlas, 16-pixel cells and gap 2 give 5 columns and 3 rows. Columns are at least 1; rows are 0
// for an atlas of height 0.
sf::Vector2u TileSet::atlasGrid(sf::Vector2u atlasSize) const {
    const std::uint64_t stepX = std::max<std::uint64_t>(1, std::uint64_t(cellSize.x) + gap.x);
    const std::uint64_t stepY = std::max<std::uint64_t>(1, std::uint64_t(cellSize.y) + gap.y);
    const auto columns = static_cast<unsigned>(std::max<std::uint64_t>(1, atlasSize.x / stepX));
    const auto rows = static_cast<unsigned>((atlasSize.y + stepY - 1) / stepY);
    return {columns, rows};
}

std::string DescribeTileSet(const TileSet* set) {
    if (!set) return "none";
    std::size_t animated = 0, shaped = 0;
    for (const auto& [id, t] : set->tiles) animated += !t.animation.empty(), shaped += !t.shapes.empty();
    return std::to_string(set->tiles.size()) + " cells with data, " + std::to_string(animated) + " animated, " +
           std::to_string(shaped) + " with shapes";
}

// The default case covers Rectangle and any value outside the enum.
const char* ShapeKindName(TileShape::Kind kind) {
    switch (kind) {
    case TileShape::Kind::Ellipse: return "ellipse";
    case TileShape::Kind::Polygon: return "polygon";
    case TileShape::Kind::Point: return "point";
    default: return "rectangle";
    }
}

// Builds each non-empty part and joins them with "; ", so a tile with no data gives an empty
// string. %g drops trailing zeros, so 16.0 prints as 16.
std::string DescribeTile(const TileData& t) {
    auto num = [](float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", double(v));
        return std::string(b);
    };
    std::vector<std::string> parts;
    if (!t.type.empty()) parts.push_back("type \"" + t.type + "\"");
    if (!t.animation.empty()) {
        std::string frames = "frames";
        for (const TileFrame& f : t.animation) frames += " " + std::to_string(f.cell) + ":" + std::to_string(f.duration);
        parts.push_back(frames);
    }
    if (!t.shapes.empty()) {
        std::string shapes = "shapes";
        const char* separator = " ";
        for (const TileShape& sh : t.shapes) {
            shapes += separator + std::string(ShapeKindName(sh.kind));
            if (!sh.name.empty()) shapes += " \"" + sh.name + "\"";
            if (sh.kind == TileShape::Kind::Polygon)
                for (const sf::Vector2f& p : sh.points) shapes += " " + num(p.x) + "," + num(p.y);
            else
                shapes += " " + num(sh.rect.left) + "," + num(sh.rect.top);
            // Points and polygons have no size, so only boxes get the "WxH" part.
            if (sh.kind == TileShape::Kind::Rectangle || sh.kind == TileShape::Kind::Ellipse)
                shapes += " " + num(sh.rect.width) + "x" + num(sh.rect.height);
            separator = ", ";
        }
        parts.push_back(shapes);
    }
    if (!t.properties.empty()) {
        std::string props = "properties";
        for (const CustomProperty& p : t.properties) {
            props += " " + p.name + "=";
            switch (p.type) {
            case CustomProperty::Type::Integer: props += std::to_string(p.integer); break;
            case CustomProperty::Type::Number: props += num(float(p.number)); break;
            case CustomProperty::Type::Boolean: props += p.boolean ? "true" : "false"; break;
            case CustomProperty::Type::Colour: {
                char b[16];
                // Colour as eight hex digits in r, g, b, a order.
                std::snprintf(b, sizeof b, "#%02x%02x%02x%02x", p.colour.r, p.colour.g, p.colour.b, p.colour.a);
                props += b;
                break;
            }
            default: props += "\"" + p.text + "\""; break;
            }
        }
        parts.push_back(props);
    }
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : "; ") + part;
    return line;
}

// Edge i runs from p[i] to p[i + 1], and the last edge wraps back to p[0]. Every pair of edges is
// tested, so the work grows with the square of the point count. A triangle counts only when all
// three points lie on one line; fewer than 3 points never counts.
bool PolygonSelfCrosses(const std::vector<sf::Vector2f>& p) {
    const std::size_t n = p.size();
    if (n < 4) return n == 3 && Cross(p[0], p[1], p[2]) == 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share an end; they cross only when they fold back on each other.
            const bool next = j == i + 1, wrap = i == 0 && j == n - 1;
            // In the wrapped pair, edge j ends at p[0] = a, so a is the shared vertex, and b and c
            // are the far ends.
            const sf::Vector2f a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
            if (next || wrap) {
                const sf::Vector2f shared = next ? b : a, far1 = next ? a : b, far2 = next ? d : c;
                // Neighbours fold back when their far ends lie on one line with the shared vertex
                // and on the same side of it, so the dot product is positive. Example: (0,0),
                // (2,0), (1,0) share (2,0), and the dot product is (-2) * (-1) = 2.
                if (Cross(shared, far1, far2) == 0 &&
                    (far1.x - shared.x) * (far2.x - shared.x) + (far1.y - shared.y) * (far2.y - shared.y) > 0)
                    return true;
                continue;
            }
            if (SegmentsMeet(a, b, c, d)) return true;
        }
    return false;
}

// Cell sides are fixed first because ShapeFault measures shapes against set.cellSize. Each fix
// goes through `note`, which logs or collects one line and counts it. An erased frame or shape
// leaves `i` unchanged, so the element moved into its place is checked next.
std::size_t RepairTileSet(TileSet& set, std::uint32_t atlasCells, const std::string& where,
                          std::vector<std::string>* notes) {
    std::size_t repairs = 0;
    auto note = [&](const std::string& what) {
        if (notes) notes->push_back(where + ": " + what);
        else sf::err() << where << ": " << what << std::endl;
        ++repairs;
    };
    for (unsigned* side : {&set.cellSize.x, &set.cellSize.y})
        if (*side == 0 || *side > TileSet::c_maxCellSide) {
            note("cell size " + std::to_string(*side) + " set to 16");
            *side = 16;
        }
    for (auto it = set.tiles.begin(); it != set.tiles.end();) {
        const std::string cell = "cell " + std::to_string(it->first);
        TileData& t = it->second;
        for (std::size_t i = 0; i < t.animation.size();) {
            TileFrame& f = t.animation[i];
            if (atlasCells != 0 && f.cell >= atlasCells) {
                note(cell + ": animation frame shows cell " + std::to_string(f.cell) + ", past the atlas's " +
                     std::to_string(atlasCells) + " cells; frame dropped");
                t.animation.erase(t.animation.begin() + std::ptrdiff_t(i));
                continue;
            }
            if (f.duration < 1) {
                note(cell + ": animation frame of " + std::to_string(f.duration) + " ms set to 1 ms");
                f.duration = 1;
            }
            ++i;
        }
        for (std::size_t i = 0; i < t.shapes.size();) {
            if (const char* fault = ShapeFault(t.shapes[i], set.cellSize)) {
                note(cell + ": " + fault + " dropped");
                t.shapes.erase(t.shapes.begin() + std::ptrdiff_t(i));
                continue;
            }
            ++i;
        }
        // Cells that the repairs left without any data are erased, so the map still holds only
        // entries with data.
        it = t.empty() ? set.tiles.erase(it) : std::next(it);
    }
    return repairs;
}

// Both counts are computed before their entries, skipping sets with no tiles and cells with no
// data, so each count matches what follows it.
void PutTileSets(std::string& out, const TileSets& sets) {
    PutU8(out, c_setsLayout);
    std::uint32_t count = 0;
    for (const auto& [path, set] : sets) count += !set.tiles.empty();
    PutU32(out, count);
    for (const auto& [path, set] : sets) {
        if (set.tiles.empty()) continue;
        PutStr(out, path.string());
        PutU32(out, set.cellSize.x);
        PutU32(out, set.cellSize.y);
        PutU32(out, set.gap.x);
        PutU32(out, set.gap.y);
        std::uint32_t tiles = 0;
        for (const auto& [id, t] : set.tiles) tiles += !t.empty();
        PutU32(out, tiles);
        for (const auto& [id, t] : set.tiles)
            if (!t.empty()) PutTile(out, id, t);
    }
}

// Sets are built in `read`, and `sets` is replaced only after everything has been read. Any
// failure, including an unknown layout byte, a cell id twice in one set or two sets for one path,
// returns false and leaves the caller's sets unchanged.
bool ReadTileSets(ByteReader& in, TileSets& sets) {
    const std::uint8_t layout = in.u8();
    if (in.ok() && layout != c_setsLayout) {
        in.fail("tile sets of unknown layout " + std::to_string(layout));
        return false;
    }
    std::uint32_t count = 0;
    if (!ReadCount(in, count, c_maxSets, 24, "tile set")) return false;
    TileSets read;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::filesystem::path path(std::string(in.str()));
        TileSet set;
        set.cellSize.x = in.u32();
        set.cellSize.y = in.u32();
        set.gap.x = in.u32();
        set.gap.y = in.u32();
        std::uint32_t tiles = 0;
        // 65536 is one entry per possible 16-bit cell id.
        if (!ReadCount(in, tiles, 65536, 22, "tile")) return false;
        for (std::uint32_t k = 0; k < tiles; ++k) {
            const std::uint16_t id = in.u16();
            TileData t;
            if (!ReadTile(in, t)) return false;
            if (!set.tiles.emplace(id, std::move(t)).second) {
                in.fail("tile set \"" + path.string() + "\": cell " + std::to_string(id) + " twice");
                return false;
            }
        }
        // No atlas size is known here, so frames are not checked against the atlas; lines go to
        // sf::err() because no notes list is passed.
        RepairTileSet(set, 0, "Level tile set \"" + path.string() + "\"");
        if (!read.emplace(path, std::move(set)).second) {
            in.fail("two tile sets for \"" + path.string() + "\"");
            return false;
        }
    }
    sets = std::move(read);
    return true;
}

} // namespace rux
