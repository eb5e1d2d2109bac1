/*
 * Keeps a tile map's triangle geometry per chunk and draws only the chunks that cover the view.
 * draw fits the chunk grid to the map and finds the visible chunk range. Each chunk in that range
 * is refreshed if it is built, built if the map is under its budget, or otherwise written to
 * scratch for that one draw. Chunks not drawn for more than c_keepDraws draws are then dropped.
 * markTile and markAll only record changes, which refresh or build apply on the next update or
 * draw; m_built, each chunk's built flag and the live count in stats() change together.
 */
#include "level/TileChunks.hpp"
#include "level/Constants.hpp"
#include "level/Graphics.hpp"
#include "level/TileMap.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>

namespace rux {
namespace {

// The view is widened by this much before chunks are tested against it: rounding must never
// drop a chunk that colours a pixel at the edge.
constexpr float c_marginPixels = 2.f;

// Writes the six vertices of tiles [first, end) of the chunk whose first tile is (x0, y0) and
// which has `rows` rows; tiles are counted column by column. Empty cells and ids past the
// atlas get six vertices on one point: they keep their place in the chunk but cover no pixel.
void WriteTiles(const TileMap& map, unsigned x0, unsigned y0, unsigned rows, std::size_t first, std::size_t end,
                sf::Vertex* out) {
    const std::uint16_t perRow = map.tilesPerRow();
    const std::uint32_t cells = map.atlasCellCount();
    const float w = static_cast<float>(map.tileSize.x);
    const float h = static_cast<float>(map.tileSize.y);
    const std::uint64_t stepU = std::uint64_t(map.textureTileSize.x) + map.gap.x;
    const std::uint64_t stepV = std::uint64_t(map.textureTileSize.y) + map.gap.y;
    const float tw = static_cast<float>(map.textureTileSize.x);
    const float th = static_cast<float>(map.textureTileSize.y);
    const sf::Color color = map.color;
    for (std::size_t i = first; i < end; ++i, out += 6) {
        // Column-major order inside the chunk: with rows = 64, i = 130 is tile (x0 + 2, y0 + 2).
        const std::size_t x = x0 + i / rows;
        const std::size_t y = y0 + i % rows;
        // The members are public: ids missing from a short `tiles` draw as 0.
        const std::uint16_t id = map.shownCell(x < map.tiles.size() && y < map.tiles[x].size() ? map.tiles[x][y] : 0);
        const std::uint8_t cellFlags = map.getTileFlags(static_cast<unsigned>(x), static_cast<unsigned>(y));
        // The products are taken in 64 bits so that large coordinates times tile size cannot wrap
        // before the conversion to float.
        const float px = static_cast<float>(std::uint64_t(x) * map.tileSize.x);
        const float py = static_cast<float>(std::uint64_t(y) * map.tileSize.y);
        if ((cellFlags & TileMap::Empty) || id >= cells) {
            for (int k = 0; k < 6; ++k) out[k] = sf::Vertex({px, py}, sf::Color::Transparent, {0.f, 0.f});
            continue;
        }
        // The atlas is read row by row: id 70 with 16 cells per row is column 6, row 4, at u = 6 *
        // (textureTileSize.x + gap.x).
        const std::uint16_t column = id % perRow;
        const std::uint16_t row = id / perRow;
        const float u = static_cast<float>(stepU * column);
        const float v = static_cast<float>(stepV * row);
        // The atlas corner each corner of the tile shows: flips mirror a corner's side, the
        // diagonal flip (applied first) swaps its axes.
        sf::Vector2f corner[4];
        // Corners k = 0..3 are top-left, top-right, bottom-right, bottom-left; for example, a
        // horizontal flip makes corner 0 show the atlas cell's right edge, u + tw.
        for (int k = 0; k < 4; ++k) {
            bool right = k == 1 || k == 2, bottom = k >= 2;
            if (cellFlags & TileMap::FlipVertical) bottom = !bottom;
            if (cellFlags & TileMap::FlipHorizontal) right = !right;
            if (cellFlags & TileMap::FlipDiagonal) std::swap(right, bottom);
            corner[k] = {right ? u + tw : u, bottom ? v + th : v};
        }
        // Two triangles: top-left, top-right, bottom-right, then bottom-left, top-left,
        // bottom-right.
        out[0] = sf::Vertex({px, py}, color, corner[0]);
        out[1] = sf::Vertex({px + w, py}, color, corner[1]);
        out[2] = sf::Vertex({px + w, py + h}, color, corner[2]);
        out[3] = sf::Vertex({px, py + h}, color, corner[3]);
        out[4] = sf::Vertex({px, py}, color, corner[0]);
        out[5] = sf::Vertex({px + w, py + h}, color, corner[2]);
    }
}

bool Finite(const sf::FloatRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Chunks [first, last) along one axis that the span [low, low + size] of map units touches.
void AxisRange(double low, double size, double chunk, unsigned chunks, unsigned& first, unsigned& last) {
    // The values are clamped as doubles before the cast, so negative or huge spans cannot wrap the
    // unsigned result. For example, low = -10, size = 300, chunk = 256 gives a = -1, so first = 0,
    // and b = floor(290 / 256) + 1 = 2.
    const double a = std::floor(low / chunk);
    // The + 1 makes `last` exclusive while still including the chunk that holds the far edge.
    const double b = std::floor((low + size) / chunk) + 1.0;
    first = static_cast<unsigned>(std::clamp(a, 0.0, double(chunks)));
    last = static_cast<unsigned>(std::clamp(b, 0.0, double(chunks)));
}

} // namespace

// Function-local statics, so every TileChunks shares the same counters and the same budget.
TileChunks::Stats& TileChunks::stats() {
    static Stats s;
    return s;
}

std::uint32_t& TileChunks::maxKept() {
    static std::uint32_t budget = c_maxKept;
    return budget;
}

TileChunks::~TileChunks() { clear(); }

// Only built chunks need marking, because an unbuilt chunk is built whole when it is next drawn.
void TileChunks::markAll() {
    for (const std::uint32_t index : m_built) m_chunks[index].stale = true;
}

void TileChunks::markTile(unsigned x, unsigned y) {
    if (x >= m_count.x || y >= m_count.y) return;
    // The local index uses the chunk's real height, since an edge chunk can be shorter. With full
    // chunks, tile (70, 5) is chunk cx = 1 and local index 6 * 64 + 5 = 389.
    const unsigned cx = x / c_side, cy = y / c_side;
    Chunk& c = m_chunks[std::size_t(cx) * m_grid.y + cy];
    if (!c.built || c.stale) return; // built whole when next drawn
    const std::uint32_t local = (x % c_side) * tilesOf(cx, cy).y + (y % c_side);
    // An empty range starts afresh; otherwise the range is widened to cover both, so two distant
    // changed tiles refresh every tile between them.
    if (c.dirtyEnd <= c.dirtyBegin) {
        c.dirtyBegin = local;
        c.dirtyEnd = local + 1;
    } else {
        c.dirtyBegin = std::min(c.dirtyBegin, local);
        c.dirtyEnd = std::max(c.dirtyEnd, local + 1);
    }
}

void TileChunks::clear() {
    for (const std::uint32_t index : m_built) drop(index);
    m_built.clear();
}

void TileChunks::fit(const TileMap& map) {
    // Tiles past c_maxTileCount on either axis never get geometry.
    const sf::Vector2u count(std::min(map.count.x, c_maxTileCount), std::min(map.count.y, c_maxTileCount));
    if (count == m_count) return;
    clear();
    m_count = count;
    // The grid rounds up: 130 tiles make 3 chunks, and tilesOf gives the last one 130 - 128 = 2
    // tiles.
    m_grid = {(count.x + c_side - 1) / c_side, (count.y + c_side - 1) / c_side};
    m_chunks.clear();
    m_chunks.resize(std::size_t(m_grid.x) * m_grid.y);
}

sf::Vector2u TileChunks::tilesOf(unsigned cx, unsigned cy) const {
    return {std::min(c_side, m_count.x - cx * c_side), std::min(c_side, m_count.y - cy * c_side)};
}

void TileChunks::build(const TileMap& map, std::size_t index) {
    Chunk& c = m_chunks[index];
    const unsigned cx = static_cast<unsigned>(index / m_grid.y), cy = static_cast<unsigned>(index % m_grid.y);
    const sf::Vector2u tiles = tilesOf(cx, cy);
    const std::size_t n = std::size_t(tiles.x) * tiles.y * 6;
    // With vertex buffers, the vertices go through m_scratch to the buffer. A failed upload keeps
    // a CPU copy in c.vertices, and refresh and draw then fall back to that copy.
    const bool gpu = Graphics::vertexBuffersAvailable();
    std::vector<sf::Vertex>& out = gpu ? m_scratch : c.vertices;
    out.resize(n);
    WriteTiles(map, cx * c_side, cy * c_side, tiles.y, 0, n / 6, out.data());
    if (gpu) {
        // Once on the graphics card the CPU copy is not needed; refreshes are built aside.
        if (c.buffer.upload(out.data(), n)) std::vector<sf::Vertex>().swap(c.vertices);
        else c.vertices = out;
    }
    // Only the first build adds the chunk to m_built and to the live count; rebuilding a stale
    // chunk changes neither.
    if (!c.built) {
        c.built = true;
        m_built.push_back(static_cast<std::uint32_t>(index));
        ++stats().live;
    }
    c.stale = false;
    c.dirtyBegin = c.dirtyEnd = 0;
    ++stats().builds;
}

void TileChunks::drawUnkept(const TileMap& map, std::size_t index, sf::RenderTarget& target,
                            const sf::RenderStates& states) {
    const unsigned cx = static_cast<unsigned>(index / m_grid.y), cy = static_cast<unsigned>(index % m_grid.y);
    const sf::Vector2u tiles = tilesOf(cx, cy);
    // The chunk's own state is left untouched, so its geometry is written anew on every draw while
    // the map is over budget.
    m_scratch.resize(std::size_t(tiles.x) * tiles.y * 6);
    WriteTiles(map, cx * c_side, cy * c_side, tiles.y, 0, m_scratch.size() / 6, m_scratch.data());
    target.draw(m_scratch.data(), m_scratch.size(), sf::Triangles, states);
    ++stats().unkept;
}

void TileChunks::refresh(const TileMap& map, std::size_t index) {
    Chunk& c = m_chunks[index];
    // A full rebuild covers any dirty range too.
    if (c.stale) return build(map, index);
    if (c.dirtyEnd <= c.dirtyBegin) return;
    const unsigned cx = static_cast<unsigned>(index / m_grid.y), cy = static_cast<unsigned>(index % m_grid.y);
    const std::size_t first = c.dirtyBegin, end = c.dirtyEnd;
    const std::size_t n = (end - first) * 6;
    // When a CPU copy exists, the dirty tiles are rewritten in place at vertex offset first * 6.
    // Otherwise only those tiles are written to scratch and uploaded at that offset, and a failed
    // upload falls back to rebuilding the whole chunk.
    if (!c.vertices.empty()) {
        WriteTiles(map, cx * c_side, cy * c_side, tilesOf(cx, cy).y, first, end, c.vertices.data() + first * 6);
    } else {
        m_scratch.resize(n);
        WriteTiles(map, cx * c_side, cy * c_side, tilesOf(cx, cy).y, first, end, m_scratch.data());
        if (!c.buffer.uploadRange(m_scratch.data(), n, first * 6)) return build(map, index);
    }
    c.dirtyBegin = c.dirtyEnd = 0;
    stats().tileRefreshes += end - first;
}

// The chunk stays listed in m_built; callers remove it, as clear and dropUnseen do.
void TileChunks::drop(std::size_t index) {
    Chunk& c = m_chunks[index];
    std::vector<sf::Vertex>().swap(c.vertices);
    c.buffer.clear();
    c.built = c.stale = false;
    c.dirtyBegin = c.dirtyEnd = 0;
    --stats().live;
}

void TileChunks::dropUnseen() {
    for (std::size_t i = 0; i < m_built.size();) {
        const std::uint32_t index = m_built[i];
        // Unsigned subtraction gives the number of draws since this chunk was last drawn: a chunk
        // last drawn at draw 100 is kept through draw 160 and dropped at draw 161.
        if (m_draws - m_chunks[index].lastDrawn > c_keepDraws) {
            drop(index);
            // The last entry is moved into slot i, and i is not advanced, so the moved entry is
            // checked next; the order of m_built is not kept.
            m_built[i] = m_built.back();
            m_built.pop_back();
        } else {
            ++i;
        }
    }
}

void TileChunks::update(const TileMap& map) {
    fit(map);
    // Only chunks that already hold geometry are refreshed here.
    for (const std::uint32_t index : m_built) refresh(map, index);
}

bool TileChunks::visibleRange(const TileMap& map, const sf::RenderTarget& target, const sf::Transform& transform,
                              Range& range) const {
    // The whole grid is the answer for each early `return true`.
    range = {0, 0, m_grid.x, m_grid.y};
    const float* m = transform.getMatrix();
    // A projective transform does not map rectangles to their corners' bounds: draw it all.
    if (m[3] != 0.f || m[7] != 0.f || m[15] != 1.f) return true;
    // A map flattened to a line or a point covers no pixel.
    if (m[0] * m[5] - m[1] * m[4] == 0.f) return false;
    const double chunkW = double(c_side) * map.tileSize.x;
    const double chunkH = double(c_side) * map.tileSize.y;
    if (chunkW == 0.0 || chunkH == 0.0) return false; // tiles of no size cover no pixel either

    const sf::View& view = target.getView();
    const sf::IntRect port = target.getViewport(view);
    if (port.width <= 0 || port.height <= 0) return false;
    // The clip-space square (-1..1) is mapped back through the view, giving the world-space bounds
    // of what the view shows, even when the view is rotated.
    sf::FloatRect area = view.getInverseTransform().transformRect({-1.f, -1.f, 2.f, 2.f});
    // World units per pixel times the margin: 800 units over a 400-pixel viewport gives mx = 4.
    const float mx = c_marginPixels * std::abs(area.width) / static_cast<float>(port.width);
    const float my = c_marginPixels * std::abs(area.height) / static_cast<float>(port.height);
    area = {area.left - mx, area.top - my, area.width + 2.f * mx, area.height + 2.f * my};
    // The area is taken back into the map's own units, where chunks form an axis-aligned grid of
    // chunkW by chunkH.
    const sf::FloatRect local = transform.getInverse().transformRect(area);
    // Bounds that are not finite cannot be clipped against, so every chunk is drawn.
    if (!Finite(area) || !Finite(local)) return true;
    AxisRange(local.left, local.width, chunkW, m_grid.x, range.x0, range.x1);
    AxisRange(local.top, local.height, chunkH, m_grid.y, range.y0, range.y1);
    // When this returns false, draw skips the chunk loop but still runs dropUnseen.
    return range.x0 < range.x1 && range.y0 < range.y1;
}

void TileChunks::draw(const TileMap& map, sf::RenderTarget& target, const sf::RenderStates& states, bool cull) {
    fit(map);
    if (m_chunks.empty()) return;
    // The draw counter advances only for a map that has chunks; it drives the c_keepDraws expiry.
    ++m_draws;
    Range range{0, 0, m_grid.x, m_grid.y};
    if (!cull || visibleRange(map, target, states.transform, range)) {
        for (unsigned cx = range.x0; cx < range.x1; ++cx)
            for (unsigned cy = range.y0; cy < range.y1; ++cy) {
                const std::size_t index = std::size_t(cx) * m_grid.y + cy;
                Chunk& c = m_chunks[index];
                if (c.built) {
                    refresh(map, index);
                } else if (m_built.size() < maxKept()) {
                    build(map, index);
                } else {
                    drawUnkept(map, index, target, states);
                    continue;
                }
                // Unkept chunks skip this line through `continue`, so they never count as drawn.
                c.lastDrawn = m_draws;
                const sf::Vector2u tiles = tilesOf(cx, cy);
                const std::size_t n = std::size_t(tiles.x) * tiles.y * 6;
                // The vertex buffer is tried first; when its draw returns false, the CPU copy is
                // drawn instead.
                if (!c.buffer.draw(target, n, states)) target.draw(c.vertices.data(), c.vertices.size(), sf::Triangles, states);
            }
    }
    // This runs after every draw, even when no chunk was visible, so chunks off screen expire.
    dropUnseen();
}

} // namespace rux
