// Vertex objects, lights, hitboxes and the picking test.
#include "Helpers.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

using namespace rux;

// getLightTexture(4) is sampled at fixed texels. The point light's corner is fully transparent,
// and the directional light is a 4 x 1 strip whose alpha falls from 255 at x = 0 to 34 at x = 3.
TEST(Lights, GradientTexturesAndSharing) {
    const sf::Image point = PointLight::getLightTexture(4).copyToImage();
    EXPECT_EQ(point.getPixel(0, 0).a, 0);
    EXPECT_EQ(point.getPixel(1, 1).a, 103);
    const sf::Image dir = DirectionalLight::getLightTexture(4).copyToImage();
    ASSERT_EQ(dir.getSize(), sf::Vector2u(4, 1));
    const int expected[] = {255, 127, 74, 34};
    for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(dir.getPixel(x, 0).a, expected[x]) << x;

    // The shared cache is cleared first, so the counts below count only these lights. a and b
    // share the default resolution and add one texture; c's resolution of 64 adds a second.
    PointLight::LightTextures().clear();
    PointLight a, b, c;
    c.resolution = 64;
    sf::RenderTexture rt;
    ASSERT_TRUE(rt.create(8, 8));
    rt.draw(a);
    rt.draw(b);
    EXPECT_EQ(PointLight::LightTextures().size(), 1u);
    rt.draw(c);
    EXPECT_EQ(PointLight::LightTextures().size(), 2u);
}

TEST(Lights, ResolutionIsAPowerOfTwoWithinLimits) {
    // Each input becomes a power of two: 0 and 1 give 1, 3 rounds down to 2, 600 rounds down to
    // 512, and large values are capped at 4096.
    const std::pair<unsigned, unsigned> cases[] = {{0, 1}, {1, 1}, {3, 2}, {512, 512}, {600, 512}, {65535, 4096}};
    for (auto [in, out] : cases) EXPECT_EQ(ClampLightResolution(in), out) << in;
}

TEST(VertexObject, PrimitiveCodes) {
    VertexObject v;
    v.setPrimitiveCode(6);
    EXPECT_EQ(v.vertices.getPrimitiveType(), sf::Triangles); // unknown codes draw as triangles
    EXPECT_EQ(v.getPrimitiveCode(), 6);                       // and are kept for saving
    // After the array's type is set directly, the code reports that type, so Lines reads back as
    // 1.
    v.vertices.setPrimitiveType(sf::Lines);
    EXPECT_EQ(v.getPrimitiveCode(), 1);
}

// With useGpuBuffer off the vertices are drawn from the array itself. No Update() call is made
// first, so the green pixel can only come from the array.
TEST(VertexObject, DrawsFromItsArrayWithoutTheBuffer) {
    VertexObject v;
    v.useGpuBuffer = false;
    v.setPrimitiveCode(3);
    v.vertices.append(sf::Vertex({0.f, 0.f}, sf::Color::Green));
    v.vertices.append(sf::Vertex({8.f, 0.f}, sf::Color::Green));
    v.vertices.append(sf::Vertex({0.f, 8.f}, sf::Color::Green));
    sf::RenderTexture rt;
    ASSERT_TRUE(rt.create(8, 8));
    rt.clear();
    rt.draw(v);
    rt.display();
    EXPECT_EQ(rt.getTexture().copyToImage().getPixel(1, 1), sf::Color::Green);
}

// The rectangle includes its left and top edges at -1 but not its right edge x = 1 or its bottom
// edge y = 1. Rotated 45 degrees about the origin, the square's edges cross the diagonal at
// distance 1, so the corner point (1, 1) falls outside.
TEST(Collision, TransformedRectanglePoint) {
    const sf::FloatRect r(-1.f, -1.f, 2.f, 2.f);
    EXPECT_TRUE(Collision::TransformedRectangle_Point(r, sf::Transform::Identity, {-1.f, -1.f}));
    EXPECT_TRUE(Collision::TransformedRectangle_Point(r, sf::Transform::Identity, {0.99f, 0.5f}));
    EXPECT_FALSE(Collision::TransformedRectangle_Point(r, sf::Transform::Identity, {1.f, 0.f}));
    EXPECT_FALSE(Collision::TransformedRectangle_Point(r, sf::Transform::Identity, {0.f, 1.f}));
    sf::Transform rot;
    rot.rotate(45.f);
    EXPECT_TRUE(Collision::TransformedRectangle_Point(r, rot, {0.f, 0.f}));
    EXPECT_FALSE(Collision::TransformedRectangle_Point(r, rot, {1.f, 1.f}));
}
