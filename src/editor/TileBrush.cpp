/*
 * Keeps the brush stamp as two column-major vectors of size.x × size.y cells, filled from map
 * cells by pick or from atlas positions by pickAtlas, and lays it on a map through PaintCell.
 * Mirroring and quarter turns rebuild the whole stamp with Relayout, which moves each cell and
 * passes its flags through a Compose-based function so that each cell's picture turns with its
 * position. idAt and flagsAt wrap coordinates into the stamp, which is how fill repeats it over a
 * rectangle.
 */
#include "editor/TileBrush.hpp"
#include "editor/TileEdit.hpp"

#include <algorithm>
#include <array>

namespace rux {
namespace {

using Corner = std::array<bool, 2>; // right, bottom

// The atlas corner that corner `c` of a cell with `flags` shows (the rule the drawing follows).
Corner Source(std::uint8_t flags, Corner c) {
    // A corner is {right, bottom}. The vertical flip changes the row, the horizontal flip the
    // column, and the diagonal flag, applied last, swaps the two: FlipHorizontal|FlipDiagonal
    // sends the top-left {0,0} to {1,0}, then to {0,1}.
    if (flags & TileMap::FlipVertical) c[1] = !c[1];
    if (flags & TileMap::FlipHorizontal) c[0] = !c[0];
    if (flags & TileMap::FlipDiagonal) std::swap(c[0], c[1]);
    return c;
}

// The flags whose cell shows at each corner c what `flags` shows at from(c).
template <class From> std::uint8_t Compose(std::uint8_t flags, From from) {
    // Only the low three bits are tried as the orientation, and higher bits pass through
    // unchanged. Each candidate f is checked at all four corners and the first match wins; with no
    // match, the flags come back as given.
    const std::uint8_t orientation = flags & 7;
    for (std::uint8_t f = 0; f < 8; ++f) {
        bool same = true;
        for (int k = 0; k < 4 && same; ++k) {
            const Corner c{(k & 1) != 0, (k & 2) != 0};
            same = Source(f, c) == Source(orientation, from(c));
        }
        if (same) return static_cast<std::uint8_t>((flags & ~7) | f);
    }
    return flags;
}

} // namespace

// For flags 0, from(c) is {!right, bottom}, so the match is the f whose Source changes only the
// column: the FlipHorizontal bit.
std::uint8_t FlipFlagsHorizontally(std::uint8_t flags) {
    return Compose(flags, [](Corner c) { return Corner{!c[0], c[1]}; });
}
std::uint8_t FlipFlagsVertically(std::uint8_t flags) {
    return Compose(flags, [](Corner c) { return Corner{c[0], !c[1]}; });
}
std::uint8_t TurnFlagsClockwise(std::uint8_t flags) {
    // The new top left shows the old bottom left.
    return Compose(flags, [](Corner c) { return Corner{c[1], !c[0]}; });
}
std::uint8_t TurnFlagsCounterClockwise(std::uint8_t flags) {
    return Compose(flags, [](Corner c) { return Corner{!c[1], c[0]}; });
}

void TileBrush::setSingle(std::uint16_t id) {
    size = {1, 1};
    ids = {id};
    flags = {0};
}

void TileBrush::pick(const TileMap& map, sf::Vector2u a, sf::Vector2u b) {
    const sf::Vector2u lo(std::min(a.x, b.x), std::min(a.y, b.y));
    // With a zero-size map, count - 1 wraps around; the check on the next line returns before hi
    // is used. Corners that both lie outside the map give lo > hi, and the brush is left
    // unchanged.
    const sf::Vector2u hi(std::min(std::max(a.x, b.x), map.count.x - 1), std::min(std::max(a.y, b.y), map.count.y - 1));
    if (map.count.x == 0 || map.count.y == 0 || lo.x > hi.x || lo.y > hi.y) return;
    size = {hi.x - lo.x + 1, hi.y - lo.y + 1};
    ids.clear();
    flags.clear();
    // Pushing with x outer matches idAt's index x * size.y + y. Cells past the end of a short
    // column read as id 0.
    for (unsigned x = lo.x; x <= hi.x; ++x)
        for (unsigned y = lo.y; y <= hi.y; ++y) {
            ids.push_back(x < map.tiles.size() && y < map.tiles[x].size() ? map.tiles[x][y] : 0);
            flags.push_back(map.getTileFlags(x, y));
        }
}

void TileBrush::pickAtlas(std::uint16_t perRow, sf::Vector2u a, sf::Vector2u b) {
    const sf::Vector2u lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const sf::Vector2u hi(std::max(a.x, b.x), std::max(a.y, b.y));
    if (perRow == 0 || lo.x >= perRow) return;
    // The end column is clamped to the atlas width, but rows are not.
    size = {std::min<unsigned>(hi.x, perRow - 1u) - lo.x + 1, hi.y - lo.y + 1};
    ids.clear();
    flags.assign(std::size_t(size.x) * size.y, 0);
    // With perRow 8 and corners (2,1) and (3,2), the ids are 10, 18, 11, 19, column by column. Ids
    // past 65535 are capped at 65535.
    for (unsigned x = 0; x < size.x; ++x)
        for (unsigned y = 0; y < size.y; ++y)
            ids.push_back(static_cast<std::uint16_t>(std::min<std::uint64_t>(65535, std::uint64_t(lo.y + y) * perRow + lo.x + x)));
}

namespace {
// Rebuilds the stamp as `w` x `h` cells, cell (x, y) taken from old cell from(x, y).
template <class From> void Relayout(TileBrush& b, unsigned w, unsigned h, From from, std::uint8_t (*turn)(std::uint8_t)) {
    // The new vectors are built apart from b and moved in at the end, because idAt and flagsAt
    // must keep reading the old layout while the loop runs.
    std::vector<std::uint16_t> ids;
    std::vector<std::uint8_t> flags;
    for (unsigned x = 0; x < w; ++x)
        for (unsigned y = 0; y < h; ++y) {
            const auto [ox, oy] = from(x, y);
            ids.push_back(b.idAt(ox, oy));
            flags.push_back(turn(b.flagsAt(ox, oy)));
        }
    b.size = {w, h};
    b.ids = std::move(ids);
    b.flags = std::move(flags);
}
} // namespace

void TileBrush::flipHorizontally() {
    const sf::Vector2u s = size;
    Relayout(*this, s.x, s.y, [s](unsigned x, unsigned y) { return std::pair(s.x - 1 - x, y); }, FlipFlagsHorizontally);
}
void TileBrush::flipVertically() {
    const sf::Vector2u s = size;
    Relayout(*this, s.x, s.y, [s](unsigned x, unsigned y) { return std::pair(x, s.y - 1 - y); }, FlipFlagsVertically);
}
void TileBrush::turnClockwise() {
    const sf::Vector2u s = size;
    // Width and height swap, and new cell (x, y) takes old cell (y, s.y - 1 - x). For a 3 × 2
    // stamp, new (0, 0) takes old (0, 1), its bottom-left.
    Relayout(*this, s.y, s.x, [s](unsigned x, unsigned y) { return std::pair(y, s.y - 1 - x); }, TurnFlagsClockwise);
}
void TileBrush::turnCounterClockwise() {
    const sf::Vector2u s = size;
    Relayout(*this, s.y, s.x, [s](unsigned x, unsigned y) { return std::pair(s.x - 1 - y, x); }, TurnFlagsCounterClockwise);
}

std::uint16_t TileBrush::idAt(unsigned x, unsigned y) const {
    if (size.x == 0 || size.y == 0) return 0;
    // Wrapping repeats the stamp: with size.x 3, column 4 reads stamp column 1. Vectors shorter
    // than the size give 0.
    const std::size_t i = std::size_t(x % size.x) * size.y + y % size.y;
    return i < ids.size() ? ids[i] : 0;
}

std::uint8_t TileBrush::flagsAt(unsigned x, unsigned y) const {
    if (size.x == 0 || size.y == 0) return 0;
    const std::size_t i = std::size_t(x % size.x) * size.y + y % size.y;
    return i < flags.size() ? flags[i] : 0;
}

std::size_t TileBrush::fill(TileMap& map, sf::Vector2u a, sf::Vector2u b, TileChanges* changes) const {
    const sf::Vector2u lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const sf::Vector2u hi(std::max(a.x, b.x), std::max(a.y, b.y));
    std::size_t changed = 0;
    for (unsigned x = lo.x; x <= hi.x && x < map.count.x; ++x)
        for (unsigned y = lo.y; y <= hi.y && y < map.count.y; ++y) {
            const bool erase = tool == Tool::Erase;
            // Offsets from lo pick stamp cells, wrapping. Cells outside the map are skipped by the
            // loop bounds, and only cells that PaintCell reports as changed are counted.
            changed += PaintCell(map, {x, y}, erase ? 0 : idAt(x - lo.x, y - lo.y),
                                 erase ? std::uint8_t(TileMap::Empty) : flagsAt(x - lo.x, y - lo.y), changes);
        }
    return changed;
}

std::size_t TileBrush::paint(TileMap& map, sf::Vector2u at, TileChanges* changes) const {
    if (tool == Tool::Erase) return fill(map, at, at, changes);
    // A zero-size stamp still covers the one cell at `at`.
    return fill(map, at, {at.x + std::max(size.x, 1u) - 1, at.y + std::max(size.y, 1u) - 1}, changes);
}

} // namespace rux
