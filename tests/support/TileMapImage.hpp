#pragma once
// Tile map pictures for tests: a patterned atlas, a map that shows many of its cells, and a
// small render target that draws either the map itself or a plain vertex array built here
// from the tile rules (six vertices per tile, every tile of the map, one draw call), the
// reference the map's own drawing must match pixel for pixel.
#include "level/TileMap.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace testing_rux {

// 45 x 23 texels of 4 x 4 cells with a gap of 1: nine cells a row, four rows and a part row.
// Every texel differs from its neighbours, some are partly transparent.
inline sf::Texture PatternAtlas() {
    sf::Image img;
    img.create(45, 23);
    for (unsigned x = 0; x < 45; ++x)
        for (unsigned y = 0; y < 23; ++y)
            img.setPixel(x, y, sf::Color(sf::Uint8(x * 5), sf::Uint8(y * 11), sf::Uint8(x * y), sf::Uint8(255 - (x + y) % 3 * 60)));
    sf::Texture t;
    t.loadFromImage(img);
    return t;
}

// A map of `count` tiles of 3 x 2 units over PatternAtlas, ids running through 40 cells.
inline rux::TileMap PatternMap(const sf::Texture& atlas, sf::Vector2u count) {
    rux::TileMap m(atlas);
    m.count = count;
    m.ResizeBuffer();
    m.textureTileSize = {4, 4};
    m.gap = {1, 1};
    m.tileSize = {3, 2};
    m.color = sf::Color(255, 230, 200, 240);
    for (unsigned x = 0; x < count.x; ++x)
        for (unsigned y = 0; y < count.y; ++y) m.tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 40);
    return m;
}

// The whole map as one triangle list, straight from the tile rules.
inline sf::VertexArray ReferenceVertices(const rux::TileMap& m) {
    sf::VertexArray v(sf::Triangles);
    std::uint32_t perRow = 65535;
    if (m.texture) {
        perRow = (m.texture->getSize().x / std::max(1u, m.textureTileSize.x + m.gap.x)) & 0xFFFF;
        if (perRow == 0) perRow = 1;
    }
    for (std::uint64_t x = 0; x < m.count.x; ++x)
        for (std::uint64_t y = 0; y < m.count.y; ++y) {
            const std::uint16_t id = m.tiles[x][y];
            const float X = float(x * m.tileSize.x), Y = float(y * m.tileSize.y);
            const float W = float(m.tileSize.x), H = float(m.tileSize.y);
            const float U = float(std::uint64_t(m.textureTileSize.x + m.gap.x) * (id % perRow));
            const float V = float(std::uint64_t(m.textureTileSize.y + m.gap.y) * (id / perRow));
            const float TW = float(m.textureTileSize.x), TH = float(m.textureTileSize.y);
            const sf::Vector2f p[6] = {{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}, {X, Y}, {X + W, Y + H}};
            const sf::Vector2f t[6] = {{U, V}, {U + TW, V}, {U + TW, V + TH}, {U, V + TH}, {U, V}, {U + TW, V + TH}};
            for (int i = 0; i < 6; ++i) v.append(sf::Vertex(p[i], m.color, t[i]));
        }
    return v;
}

struct TileTarget {
    sf::RenderTexture rt;
    bool ok = rt.create(160, 120);

    sf::Image render(const sf::View& view, const sf::Drawable& drawable) {
        begin(view);
        rt.draw(drawable);
        return end();
    }
    sf::Image renderReference(const sf::View& view, const rux::TileMap& map) {
        sf::RenderStates states;
        states.transform = map.getTransform();
        states.texture = map.texture;
        begin(view);
        rt.draw(ReferenceVertices(map), states);
        return end();
    }

private:
    void begin(const sf::View& view) {
        rt.setView(view);
        rt.clear(sf::Color(30, 60, 90));
    }
    sf::Image end() {
        rt.display();
        return rt.getTexture().copyToImage();
    }
};

inline void ExpectSamePixels(const sf::Image& drawn, const sf::Image& reference) {
    ASSERT_EQ(drawn.getSize(), reference.getSize());
    const sf::Vector2u size = drawn.getSize();
    unsigned differing = 0;
    sf::Vector2u first;
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            if (drawn.getPixel(x, y) != reference.getPixel(x, y) && differing++ == 0) first = {x, y};
    EXPECT_EQ(differing, 0u) << "first at (" << first.x << ", " << first.y << ")";
}

} // namespace testing_rux
