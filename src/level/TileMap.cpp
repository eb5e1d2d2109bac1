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
constexpr char c_tileMagic[] = "TLM001";
constexpr std::size_t c_magicSize = 6;
} // namespace

TileMap::TileMap(const sf::Texture& tex) : TileMap(&tex) {}

TileMap::TileMap(const sf::Texture* tex) : texture(tex) { ResizeBuffer(); }

TileMap::TileMap(const TileMap& other)
    : sf::Transformable(other), sf::Drawable(other), count(other.count), tileSize(other.tileSize),
      textureTileSize(other.textureTileSize), color(other.color), texture(other.texture), gap(other.gap),
      tiles(other.tiles) {}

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
    flags = All;
    m_chunks.reset();
    return *this;
}

TileMap::~TileMap() = default;

TileChunks& TileMap::chunks() const {
    if (!m_chunks) m_chunks = std::make_unique<TileChunks>();
    return *m_chunks;
}

void TileMap::ResizeBuffer() {
    count.x = std::min(count.x, c_maxTileCount);
    count.y = std::min(count.y, c_maxTileCount);
    tiles.resize(count.x);
    for (auto& column : tiles) column.resize(count.y, 0);
    flags = All;
    if (m_chunks) m_chunks->clear();
}

std::uint16_t TileMap::tilesPerRow() const {
    if (!texture) return 65535;
    // A cell plus gap of 0 would divide by zero; treat it as one pixel.
    const std::uint64_t cell = std::max<std::uint64_t>(1, std::uint64_t(textureTileSize.x) + gap.x);
    const auto perRow = static_cast<std::uint16_t>(texture->getSize().x / cell);
    return perRow == 0 ? 1 : perRow;
}

void TileMap::DrawUpdate() const {
    if (!m_chunks) {
        flags = 0; // nothing built yet: every chunk is built whole when first drawn
        return;
    }
    if (flags != 0) m_chunks->markAll();
    flags = 0;
    m_chunks->update(*this);
}

void TileMap::setTile(unsigned x, unsigned y, std::uint16_t id) {
    if (x >= tiles.size() || y >= tiles[x].size()) return;
    tiles[x][y] = id;
    if (m_chunks) m_chunks->markTile(x, y);
}

void TileMap::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // A shader handed in by the caller may have a vertex stage.
    drawChunks(target, states, states.shader != nullptr);
}

void TileMap::drawChunks(sf::RenderTarget& target, sf::RenderStates states, bool shaderMovesVertices) const {
    states.transform *= getTransform();
    states.texture = texture;
    TileChunks& geometry = chunks();
    if (flags != 0) geometry.markAll();
    flags = 0;
    geometry.draw(*this, target, states, !shaderMovesVertices);
}

bool TileMap::loadFromMemory(std::string_view bytes, bool withMagic, std::string* error) {
    ByteReader in(bytes);
    if (withMagic && in.bytes(c_magicSize) != std::string_view(c_tileMagic, c_magicSize)) {
        if (error) *error = "not a tile map file (no TLM001 tag)";
        return false;
    }
    const std::uint32_t cx = in.u32();
    const std::uint32_t cy = in.u32();
    if (in.ok() && (cx > c_maxTileCount || cy > c_maxTileCount))
        in.fail("tile count " + std::to_string(cx) + " x " + std::to_string(cy) + " too large");
    in.fits(std::uint64_t(cx) * cy, 2, "tile");
    if (!in.ok()) {
        if (error) *error = in.error();
        return false;
    }
    count = {cx, cy};
    ResizeBuffer();
    for (auto& column : tiles)
        for (auto& t : column) t = in.u16();
    return true;
}

bool TileMap::loadFromFile(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    return loadFromMemory(bytes, path.extension() != ".tmap", error);
}

void TileMap::saveToMemory(std::string& out, bool withMagic) const {
    if (withMagic) out.append(c_tileMagic, c_magicSize);
    PutU32(out, count.x);
    PutU32(out, count.y);
    for (std::size_t x = 0; x < count.x; ++x)
        for (std::size_t y = 0; y < count.y; ++y)
            PutU16(out, x < tiles.size() && y < tiles[x].size() ? tiles[x][y] : 0);
}

bool TileMap::saveToFile(const std::filesystem::path& path) const {
    std::string bytes;
    saveToMemory(bytes, path.extension() != ".tmap");
    return WriteFileAtomically(path, bytes);
}

} // namespace rux
