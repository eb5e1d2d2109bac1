/*
 * Keeps a grid of tile ids and per-cell flip and empty bits, with its atlas texture and cell
 * sizes, and draws it through chunk geometry that is created only on first use. Changes reach the
 * geometry in two ways: setTile marks the one tile in the chunks already built, while bulk changes
 * raise bits in `flags`, which the next DrawUpdate or draw turns into a rebuild of every chunk.
 * Before the first draw there are no chunks, so nothing is marked and the first draw builds what
 * it needs. Loading and saving turn the grid into and out of the TLM001 or TLM002 byte layouts, or
 * the .tmap layout without a tag.
 */
#include "level/TileMap.hpp"
#include "level/Binary.hpp"
#include "level/Constants.hpp"
#include "level/FileIO.hpp"
#include "level/TileChunks.hpp"
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <algorithm>

namespace rux {
namespace {
// Each tag is exactly c_magicSize bytes; the arrays' closing zero is never written or compared.
constexpr char c_tileMagic[] = "TLM001";
// The same layout followed by one CellFlag byte per cell, in the order of the ids.
constexpr char c_flagTileMagic[] = "TLM002";
constexpr std::size_t c_magicSize = 6;
} // namespace

// Delegates to the pointer constructor, so both ways of building size the buffers.
TileMap::TileMap(const sf::Texture& tex) : TileMap(&tex) {}

// ResizeBuffer gives `tiles` and `cellFlags` the default 5 x 5 shape, filled with 0, before any
// other call.
TileMap::TileMap(const sf::Texture* tex) : texture(tex) { ResizeBuffer(); }

// Copies the grid and settings but not the chunks or the shown-cell table: `flags` keeps its
// default All and m_chunks starts empty, so the copy builds its own geometry when first drawn.
TileMap::TileMap(const TileMap& other)
    : sf::Transformable(other), sf::Drawable(other), count(other.count), tileSize(other.tileSize),
      textureTileSize(other.textureTileSize), color(other.color), texture(other.texture), gap(other.gap),
      tiles(other.tiles), cellFlags(other.cellFlags) {}

TileMap& TileMap::operator=(const TileMap& other) {
    if (this == &other) return *this;
    sf::Transformable::operator=(other);
    count = other.count;
    tileSize = other.tileSize;
    textureTileSize = other.textureTileSize;
    color = other.color;
    texture = other.texture;
    gap = other.gap;
    tiles = other.tiles;
    cellFlags = other.cellFlags;
    // The old chunks were built for the old contents, so they are dropped and a full rebuild is
    // requested.
    flags = All;
    m_chunks.reset();
    return *this;
}

TileMap::~TileMap() = default;

// Maps that are never drawn hold no geometry; m_chunks is mutable so that const drawing can create
// it.
TileChunks& TileMap::chunks() const {
    if (!m_chunks) m_chunks = std::make_unique<TileChunks>();
    return *m_chunks;
}

// Example: a 5 x 5 map resized to 3 x 7 drops columns 3 and 4, and each kept column gains two
// cells with id 0 and flag 0; any chunk store is cleared and a full rebuild is requested.
void TileMap::ResizeBuffer() {
    count.x = std::min(count.x, c_maxTileCount);
    count.y = std::min(count.y, c_maxTileCount);
    tiles.resize(count.x);
    for (auto& column : tiles) column.resize(count.y, 0);
    cellFlags.resize(count.x);
    for (auto& column : cellFlags) column.resize(count.y, 0);
    flags = All;
    if (m_chunks) m_chunks->clear();
}

// Example: a 100-pixel-wide texture with 16-pixel cells and a gap of 2 gives 100 / 18 = 5 per row;
// a texture narrower than one cell still reports 1.
std::uint16_t TileMap::tilesPerRow() const {
    if (!texture) return 65535;
    // A cell plus gap of 0 would divide by zero; treat it as one pixel.
    const std::uint64_t cell = std::max<std::uint64_t>(1, std::uint64_t(textureTileSize.x) + gap.x);
    const auto perRow = static_cast<std::uint16_t>(texture->getSize().x / cell);
    return perRow == 0 ? 1 : perRow;
}

// Example: the same texture at 50 pixels high gives (50 + 17) / 18 = 3 rows, the third cut off, so
// 3 * 5 = 15 cells; the cap of 65536 is one cell per possible 16-bit id.
std::uint32_t TileMap::atlasCellCount() const {
    if (!texture) return 65536;
    const std::uint64_t step = std::max<std::uint64_t>(1, std::uint64_t(textureTileSize.y) + gap.y);
    // A row counts when its cells start inside the texture, even if the last one is cut off.
    const std::uint64_t rows = (texture->getSize().y + step - 1) / step;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(65536, rows * tilesPerRow()));
}

void TileMap::DrawUpdate() const {
    if (!m_chunks) {
        flags = 0; // nothing built yet: every chunk is built whole when first drawn
        return;
    }
    // Any pending bit marks every chunk; this call does not tell Positions, Colors and TexCoords
    // apart.
    if (flags != 0) m_chunks->markAll();
    flags = 0;
    m_chunks->update(*this);
}

// An identical table returns early, so setting the same table before every draw rebuilds nothing.
void TileMap::showCells(std::vector<std::uint16_t> shown) const {
    if (shown == m_shown) return;
    m_shown = std::move(shown);
    flags |= TexCoords;
}

void TileMap::setTile(unsigned x, unsigned y, std::uint16_t id) { setTile(x, y, id, 0); }

// Bounds follow the vectors in `tiles`, not `count`.
void TileMap::setTile(unsigned x, unsigned y, std::uint16_t id, std::uint8_t cellFlagBits) {
    if (x >= tiles.size() || y >= tiles[x].size()) return;
    tiles[x][y] = id;
    // `cellFlags` is public and may have been left short; it is brought back in step here.
    if (x >= cellFlags.size()) cellFlags.resize(tiles.size());
    if (cellFlags[x].size() != tiles[x].size()) cellFlags[x].resize(tiles[x].size(), 0);
    // Bits outside c_cellFlagMask are dropped. Without chunks nothing is marked, because the first
    // draw builds every tile anyway.
    cellFlags[x][y] = cellFlagBits & c_cellFlagMask;
    if (m_chunks) m_chunks->markTile(x, y);
}

std::uint8_t TileMap::getTileFlags(unsigned x, unsigned y) const {
    // Both arrays are checked, so a cell that exists only in `cellFlags` still reads as 0.
    if (x >= cellFlags.size() || y >= cellFlags[x].size() || x >= tiles.size() || y >= tiles[x].size()) return 0;
    return cellFlags[x][y] & c_cellFlagMask;
}

// Only cells inside `count` are looked at, so values left beyond it do not force the TLM002 layout
// on save.
bool TileMap::hasCellFlags() const {
    for (std::size_t x = 0; x < cellFlags.size() && x < count.x; ++x)
        for (std::size_t y = 0; y < cellFlags[x].size() && y < count.y; ++y)
            if (cellFlags[x][y] & c_cellFlagMask) return true;
    return false;
}

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // A shader handed in by the caller may have a vertex stage.
    drawChunks(target, states, states.shader != nullptr);
}

// Pending flags are applied as in DrawUpdate. The last argument tells the chunks whether they may
// leave out those outside the view, which a vertex shader rules out.
void TileMap::drawChunks(sf::RenderTarget& target, sf::RenderStates states, bool shaderMovesVertices) const {
    states.transform *= getTransform();
    states.texture = texture;
    TileChunks& geometry = chunks();
    if (flags != 0) geometry.markAll();
    flags = 0;
    geometry.draw(*this, target, states, !shaderMovesVertices);
}

// Every check runs before the map is touched. A wrong tag, a count above c_maxTileCount, or too
// few bytes for cx * cy cells (2 per id, 3 when a flag byte follows) returns false and leaves the
// map as it was. Cells are then read column by column, as saveToMemory writes them.
bool TileMap::loadFromMemory(std::string_view bytes, bool withMagic, std::string* error) {
    ByteReader in(bytes);
    bool withFlags = false;
    if (withMagic) {
        const std::string_view magic = in.bytes(c_magicSize);
        withFlags = magic == std::string_view(c_flagTileMagic, c_magicSize);
        if (!withFlags && magic != std::string_view(c_tileMagic, c_magicSize)) {
            if (error) *error = "not a tile map file (no TLM001 or TLM002 tag)";
            return false;
        }
    }
    const std::uint32_t cx = in.u32();
    const std::uint32_t cy = in.u32();
    if (in.ok() && (cx > c_maxTileCount || cy > c_maxTileCount))
        in.fail("tile count " + std::to_string(cx) + " x " + std::to_string(cy) + " too large");
    in.fits(std::uint64_t(cx) * cy, withFlags ? 3 : 2, "tile");
    if (!in.ok()) {
        if (error) *error = in.error();
        return false;
    }
    count = {cx, cy};
    ResizeBuffer();
    for (auto& column : tiles)
        for (auto& t : column) t = in.u16();
    if (withFlags)
        for (auto& column : cellFlags)
            for (auto& f : column) f = in.u8() & c_cellFlagMask;
    return true;
}

bool TileMap::loadFromFile(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    // Any extension other than .tmap, including none, is read as a file with a tag.
    return loadFromMemory(bytes, path.extension() != ".tmap", error);
}

// Column-major like loadFromMemory: first every id, then every flag byte. Cells missing from short
// vectors are written as 0, so the body always holds the count.x * count.y entries that the header
// announces.
void TileMap::saveToMemory(std::string& out, bool withMagic) const {
    const bool withFlags = withMagic && hasCellFlags();
    if (withMagic) out.append(withFlags ? c_flagTileMagic : c_tileMagic, c_magicSize);
    PutU32(out, count.x);
    PutU32(out, count.y);
    for (std::size_t x = 0; x < count.x; ++x)
        for (std::size_t y = 0; y < count.y; ++y)
            PutU16(out, x < tiles.size() && y < tiles[x].size() ? tiles[x][y] : 0);
    if (!withFlags) return;
    for (std::size_t x = 0; x < count.x; ++x)
        for (std::size_t y = 0; y < count.y; ++y) PutU8(out, getTileFlags(unsigned(x), unsigned(y)));
}

// The flag check runs before anything is written, so a refused .tmap save leaves the existing file
// untouched.
bool TileMap::saveToFile(const std::filesystem::path& path, std::string* error) const {
    const bool legacy = path.extension() == ".tmap";
    if (legacy && hasCellFlags()) {
        // Dropping the flags would change the map the user sees when it is read back.
        if (error) *error = "a .tmap file cannot hold flipped or empty cells; save as .tlm";
        return false;
    }
    std::string bytes;
    saveToMemory(bytes, !legacy);
    if (WriteFileAtomically(path, bytes)) return true;
    if (error) *error = "Cannot write " + path.string();
    return false;
}

} // namespace rux
