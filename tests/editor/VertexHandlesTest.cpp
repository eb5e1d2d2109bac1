/*
 * Checks the handle icons that VertexHandleIcons builds over a vertex object. Each point gets six
 * triangle vertices, so two points give 12, placed offset from the point. The icons are black,
 * except the one at the selected index, which is white. An index of -1 selects none, and an empty
 * object gives no vertices.
 */
#include "editor/VertexHandles.hpp"

#include <gtest/gtest.h>

TEST(VertexHandles, OneSquarePerVertexAndTheSelectedOneWhite) {
    rux::VertexObject v;
    v.vertices.append(sf::Vertex({10.f, 20.f}));
    v.vertices.append(sf::Vertex({30.f, 40.f}));
    sf::VertexArray icons = rux::VertexHandleIcons(v, -1);
    ASSERT_EQ(icons.getVertexCount(), 12u);
    EXPECT_EQ(icons.getPrimitiveType(), sf::Triangles);
    EXPECT_NEAR(icons[0].position.x, 10.f - 2.82842f, 1e-4);
    EXPECT_NEAR(icons[6].position.y, 40.f - 2.82842f, 1e-4);
    EXPECT_EQ(icons[2].texCoords, sf::Vector2f(64, 64));
    EXPECT_EQ(icons[6].color, sf::Color::Black);
    icons = rux::VertexHandleIcons(v, 1);
    EXPECT_EQ(icons[0].color, sf::Color::Black);
    EXPECT_EQ(icons[6].color, sf::Color::White);
    EXPECT_EQ(rux::VertexHandleIcons(rux::VertexObject(), 0).getVertexCount(), 0u);
}
