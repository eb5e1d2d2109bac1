#include "Helpers.hpp"
#include "level/TileChunks.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <fstream>
#include <gtest/gtest.h>

using namespace rux;
using testing_rux::Bytes;
using testing_rux::Hex;

namespace {
// The map drawn 1:1 with tiles the size of an atlas cell, so each pixel is one texel.
sf::Image DrawOneToOne(TileMap& m) {
    m.tileSize = m.textureTileSize;
    sf::RenderTexture rt;
    if (!rt.create(m.count.x * m.tileSize.x, m.count.y * m.tileSize.y)) return {};
    rt.clear();
    rt.draw(m);
    rt.display();
    return rt.getTexture().copyToImage();
}
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(TileMap, TileIdToTextureCoordinates) {
    sf::Image img;
    img.create(300, 64);
    for (unsigned x = 0; x < 300; ++x)
        for (unsigned y = 0; y < 64; ++y) img.setPixel(x, y, sf::Color(sf::Uint8(x), sf::Uint8(y), sf::Uint8(x / 256)));
    sf::Texture atlas;
    atlas.loadFromImage(img);
    const struct {
        const char* name;
        sf::Vector2u cell, gap;
        std::uint16_t id;
        std::uint16_t perRow;
        sf::Vector2u texel; // where the tile's top left texel comes from
    } cases[] = {
        {"gaps of 2: id 17 is column 1, row 1", {16, 16}, {2, 2}, 17, 16, {18, 18}},
        {"a cell wider than the atlas: one column", {301, 8}, {0, 0}, 3, 1, {0, 24}},
        {"cells of 0 with no gap count as 1 pixel", {0, 0}, {0, 0}, 0, 300, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileMap m(atlas);
        m.count = {1, 1};
        m.ResizeBuffer();
        m.textureTileSize = c.cell;
        m.gap = c.gap;
        m.tiles[0][0] = c.id;
        EXPECT_EQ(m.tilesPerRow(), c.perRow);
        if (c.cell.x == 0) continue; // no texel per pixel to compare
        const sf::Image out = DrawOneToOne(m);
        for (const sf::Vector2u p : {sf::Vector2u(0, 0), sf::Vector2u(7, 7), sf::Vector2u(5, 2)})
            EXPECT_EQ(out.getPixel(p.x, p.y), img.getPixel(c.texel.x + p.x, c.texel.y + p.y)) << p.x << ", " << p.y;
    }
}

TEST(TileMap, ResizeKeepsTheOverlapAndCapsTheCount) {
    TileMap m;
    for (unsigned x = 0; x < 5; ++x)
        for (unsigned y = 0; y < 5; ++y) m.tiles[x][y] = static_cast<std::uint16_t>(x * 10 + y);
    m.count = {2, 3};
    m.ResizeBuffer();
    ASSERT_EQ(m.tiles.size(), 2u);
    EXPECT_EQ(m.tiles[1], (std::vector<std::uint16_t>{10, 11, 12}));
    EXPECT_EQ(m.flags, TileMap::All);

    m.count = {100000, 1};
    m.ResizeBuffer();
    EXPECT_EQ(m.count.x, c_maxTileCount);

    // No columns: nothing to build or draw.
    m.count = {0, 4};
    m.ResizeBuffer();
    sf::RenderTexture rt;
    ASSERT_TRUE(rt.create(8, 8));
    const std::uint64_t builds = rux::TileChunks::stats().builds;
    rt.draw(m);
    EXPECT_EQ(rux::TileChunks::stats().builds, builds);
}

TEST(TileMap, TileFilesExactBytesAndLegacyVariant) {
    TileMap m;
    m.count = {2, 1};
    m.ResizeBuffer();
    m.tiles[0][0] = 1;
    m.tiles[1][0] = 258;
    ASSERT_TRUE(m.saveToFile("map.tlm"));
    EXPECT_EQ(Hex(ReadFile("map.tlm")), "54 4C 4D 30 30 31 02 00 00 00 01 00 00 00 01 00 02 01");
    ASSERT_TRUE(m.saveToFile("map.tmap"));
    EXPECT_EQ(Hex(ReadFile("map.tmap")), "02 00 00 00 01 00 00 00 01 00 02 01");

    TileMap back;
    ASSERT_TRUE(back.loadFromFile("map.tlm"));
    EXPECT_EQ(back.count, sf::Vector2u(2, 1));
    EXPECT_EQ(back.tiles, m.tiles);

    // A ".tmap" that happens to begin with "TLM001" is read as counts.
    Bytes legacy;
    legacy.text("TLM001").u16(0).u16(0);
    {
        std::ofstream("odd.tmap", std::ios::binary) << legacy.s;
    }
    TileMap odd;
    std::string error;
    EXPECT_FALSE(odd.loadFromFile("odd.tmap", &error)); // 0x4D4C54 columns: far too many
    EXPECT_EQ(odd.count, sf::Vector2u(5, 5));
}

TEST(TileMap, ShortOrDamagedImportsLeaveTheMapAsItWas) {
    Bytes good;
    good.text("TLM001").u32(2).u32(2).u16(1).u16(2).u16(3).u16(4);
    TileMap m;
    m.tiles[0][0] = 42;
    for (std::size_t cut = 0; cut < good.s.size(); ++cut) {
        std::string error;
        EXPECT_FALSE(m.loadFromMemory(good.s.substr(0, cut), true, &error)) << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(m.count, sf::Vector2u(5, 5));
        EXPECT_EQ(m.tiles[0][0], 42);
    }
    Bytes wrongMagic;
    wrongMagic.text("TLM009").u32(0).u32(0); // TLM002 is the version with cell flags
    Bytes huge;
    huge.text("TLM001").u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(1);
    for (const auto* bad : {&wrongMagic, &huge}) {
        std::string error;
        EXPECT_FALSE(m.loadFromMemory(bad->s, true, &error));
        EXPECT_EQ(m.count, sf::Vector2u(5, 5));
    }
    ASSERT_TRUE(m.loadFromMemory(good.s, true));
    EXPECT_EQ(m.tiles, (std::vector<std::vector<std::uint16_t>>{{1, 2}, {3, 4}}));
    EXPECT_FALSE(m.loadFromFile("does-not-exist.tlm"));
}

TEST(TileMap, DrawsTilesFromTheAtlas) {
    sf::Image img;
    img.create(32, 16, sf::Color::Red);
    for (unsigned x = 16; x < 32; ++x)
        for (unsigned y = 0; y < 16; ++y) img.setPixel(x, y, sf::Color::Blue);
    sf::Texture atlas;
    atlas.loadFromImage(img);
    TileMap m(atlas);
    m.count = {2, 1};
    m.ResizeBuffer();
    m.tiles[1][0] = 1;
    sf::RenderTexture rt;
    ASSERT_TRUE(rt.create(20, 10));
    rt.clear();
    rt.draw(m);
    rt.display();
    const sf::Image out = rt.getTexture().copyToImage();
    EXPECT_EQ(out.getPixel(5, 5), sf::Color::Red);
    EXPECT_EQ(out.getPixel(15, 5), sf::Color::Blue);
    // Change one tile after the first draw: only that part is refreshed, and it shows.
    m.setTile(0, 0, 1);
    rt.clear();
    rt.draw(m);
    rt.display();
    EXPECT_EQ(rt.getTexture().copyToImage().getPixel(5, 5), sf::Color::Blue);
}

namespace {
// `cell` turned as a cell with `flags` must show it: the diagonal flip (a transpose) first,
// then the horizontal mirror, then the vertical one.
sf::Image Oriented(const sf::Image& cell, std::uint8_t flags) {
    const unsigned n = cell.getSize().x;
    sf::Image out = cell;
    if (flags & TileMap::FlipDiagonal)
        for (unsigned x = 0; x < n; ++x)
            for (unsigned y = 0; y < n; ++y) out.setPixel(x, y, cell.getPixel(y, x));
    if (flags & TileMap::FlipHorizontal) out.flipHorizontally();
    if (flags & TileMap::FlipVertical) out.flipVertically();
    return out;
}
} // namespace

TEST(TileMap, EachOfTheEightOrientationsDrawsPixelExact) {
    // Cell 1 of a two-cell atlas, every texel different, so any wrong corner shows.
    constexpr unsigned n = 8;
    sf::Image img;
    img.create(2 * n, n, sf::Color::Black);
    sf::Image cell;
    cell.create(n, n);
    for (unsigned x = 0; x < n; ++x)
        for (unsigned y = 0; y < n; ++y) {
            cell.setPixel(x, y, sf::Color(sf::Uint8(30 * x + 5), sf::Uint8(30 * y + 5), 200));
            img.setPixel(n + x, y, cell.getPixel(x, y));
        }
    sf::Texture atlas;
    atlas.loadFromImage(img);
    TileMap m(atlas);
    m.count = {8, 1};
    m.textureTileSize = {n, n};
    m.ResizeBuffer();
    for (std::uint8_t f = 0; f < 8; ++f) m.setTile(f, 0, 1, f);
    const sf::Image out = DrawOneToOne(m);
    for (std::uint8_t f = 0; f < 8; ++f) {
        const sf::Image want = Oriented(cell, f);
        for (unsigned x = 0; x < n; ++x)
            for (unsigned y = 0; y < n; ++y)
                ASSERT_EQ(out.getPixel(f * n + x, y), want.getPixel(x, y)) << "flags " << int(f) << " at " << x << ", " << y;
    }
    // Diagonal plus horizontal is a quarter turn clockwise: the top left shows the bottom left.
    EXPECT_EQ(out.getPixel(5 * n, 0), cell.getPixel(0, n - 1));
}

TEST(TileMap, EmptyCellsAndIdsPastTheAtlasDrawNothing) {
    sf::Image img;
    img.create(16, 24, sf::Color::Red); // two cells per row, rows 0..2 (the last cut off)
    sf::Texture atlas;
    atlas.loadFromImage(img);
    TileMap m(atlas);
    m.textureTileSize = {8, 10};
    m.count = {4, 1};
    m.ResizeBuffer();
    EXPECT_EQ(m.atlasCellCount(), 6u);
    m.setTile(0, 0, 5);                  // the last cell, cut off at the bottom: drawn
    m.setTile(1, 0, 6);                  // past the atlas
    m.setTile(2, 0, 0, TileMap::Empty);  // empty whatever its id
    m.setTile(3, 0, 4, TileMap::Empty | TileMap::FlipHorizontal);
    m.tileSize = m.textureTileSize;
    sf::RenderTexture rt;
    ASSERT_TRUE(rt.create(32, 10));
    rt.clear(sf::Color::Green);
    rt.draw(m);
    rt.display();
    const sf::Image out = rt.getTexture().copyToImage();
    EXPECT_EQ(out.getPixel(3, 2), sf::Color::Red);
    for (unsigned x : {8u, 12u, 16u, 20u, 24u, 31u}) EXPECT_EQ(out.getPixel(x, 5), sf::Color::Green) << x;
    // Clearing the flag brings the cell back.
    m.setTile(2, 0, 0);
    rt.clear(sf::Color::Green);
    rt.draw(m);
    rt.display();
    EXPECT_EQ(rt.getTexture().copyToImage().getPixel(20, 5), sf::Color::Red);
}

TEST(TileMap, CellFlagsFollowResizeCopiesAndTileFiles) {
    TileMap m;
    m.count = {2, 1};
    m.ResizeBuffer();
    m.setTile(0, 0, 1, TileMap::FlipDiagonal | TileMap::FlipVertical | 0xF0); // unknown bits dropped
    m.setTile(1, 0, 258, TileMap::Empty);
    EXPECT_EQ(m.getTileFlags(0, 0), TileMap::FlipDiagonal | TileMap::FlipVertical);
    EXPECT_EQ(m.getTileFlags(9, 0), 0);
    const TileMap copy(m);
    EXPECT_EQ(copy.cellFlags, m.cellFlags);

    ASSERT_TRUE(m.saveToFile("flags.tlm"));
    EXPECT_EQ(Hex(ReadFile("flags.tlm")), "54 4C 4D 30 30 32 02 00 00 00 01 00 00 00 01 00 02 01 06 08");
    TileMap back;
    ASSERT_TRUE(back.loadFromFile("flags.tlm"));
    EXPECT_EQ(back.tiles, m.tiles);
    EXPECT_EQ(back.cellFlags, m.cellFlags);
    // The legacy layout has no room for flags: refused rather than silently dropped.
    std::string error;
    EXPECT_FALSE(m.saveToFile("flags.tmap", &error));
    EXPECT_NE(error.find(".tlm"), std::string::npos);
    // A truncated flag block leaves the map as it was.
    std::string bytes = ReadFile("flags.tlm");
    EXPECT_FALSE(back.loadFromMemory(std::string_view(bytes).substr(0, bytes.size() - 1), true, &error));
    EXPECT_EQ(back.getTileFlags(1, 0), TileMap::Empty);

    // The old setTile clears the flags; resizing keeps those both sizes share.
    m.setTile(1, 0, 7);
    EXPECT_EQ(m.getTileFlags(1, 0), 0);
    m.count = {1, 3};
    m.ResizeBuffer();
    EXPECT_EQ(m.cellFlags, (std::vector<std::vector<std::uint8_t>>{{6, 0, 0}}));
    EXPECT_FALSE(TileMap().hasCellFlags());
}
