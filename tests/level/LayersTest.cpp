// Named layers: the table in level files (and damaged tables), drawing with a layer's
// settings and its groups', and the JSON export.
#include "Helpers.hpp"
#include "level/Binary.hpp"
#include "level/JSON.hpp"
#include "level/LevelJson.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace rux;

namespace {

// One 20 x 20 white texture shared by every sprite in this file.
const sf::Texture& White() { return testing_rux::WhiteTexture<20, 20>(); }

// Adds or replaces a sprite object at `at` whose transformable points at the sprite it owns. Its
// colour is left at full strength, so any tint in a picture comes from the layer settings.
Level::Object& AddSprite(Level& level, const std::string& name, sf::Vector2f at, std::int8_t z) {
    Level::Object& o = level.objects[name];
    o.sprite = std::make_unique<sf::Sprite>(White());
    o.sprite->setPosition(at);
    o.transformable = o.sprite.get();
    o.type = ObjectType::Sprite;
    o.color = {1, 1, 1, 1};
    o.zOrder = z;
    return o;
}

// A vertex object with primitive code 4 and the four corners of a 20 x 20 square, so layer
// settings can be checked on a kind of object other than a sprite.
Level::Object& AddVertices(Level& level, const std::string& name, sf::Vector2f at, std::int8_t z) {
    Level::Object& o = level.objects[name];
    o.vertexObject = std::make_unique<VertexObject>();
    VertexObject& v = *o.vertexObject;
    v.setPrimitiveCode(4);
    for (const sf::Vector2f p : {sf::Vector2f(0, 0), sf::Vector2f(20, 0), sf::Vector2f(0, 20), sf::Vector2f(20, 20)})
        v.vertices.append(sf::Vertex(p, sf::Color::White));
    v.setPosition(at);
    o.transformable = o.vertexObject.get();
    o.type = ObjectType::VertexObject;
    o.color = {1, 1, 1, 1};
    o.zOrder = z;
    return o;
}

// Draws onto a 100 x 100 black target; the default view maps one unit to one pixel.
sf::Image Render(const Level& level, sf::View view = sf::View(sf::FloatRect(0, 0, 100, 100))) {
    sf::RenderTexture rt;
    EXPECT_TRUE(rt.create(100, 100));
    rt.setView(view);
    rt.clear(sf::Color::Black);
    rt.draw(level);
    rt.display();
    return rt.getTexture().copyToImage();
}

// Returns "<absent>" for a missing key, so a test can tell a missing key from an empty value.
std::string At(const JSON& doc, const std::string& key) {
    const std::string* v = doc.find(key);
    return v ? *v : "<absent>";
}

std::string Save(const Level& level) { return testing_rux::SaveLevel(level); }
bool Load(Level& level, const std::string& bytes) { return testing_rux::LoadLevel(level, bytes); }

// Two groups, the second inside the first, and two layers: Ground at z -3 in group 1, and Sky at z
// 40, hidden and in no group.
LayerTable SampleTable() {
    LayerTable t;
    LayerSettings world;
    world.name = "World";
    world.opacity = 0.5f;
    world.offset = {3, 4};
    t.groups.push_back(world);
    LayerSettings inner = world;
    inner.name = "Inner";
    inner.locked = true;
    inner.group = 0;
    t.groups.push_back(inner);
    LayerSettings ground;
    ground.name = "Ground";
    ground.tint = sf::Color(255, 128, 0, 200);
    ground.parallax = {0.5f, 0.25f};
    ground.group = 1;
    t.byZ[-3] = ground;
    LayerSettings sky;
    sky.name = "Sky";
    sky.visible = false;
    t.byZ[40] = sky;
    t.parallaxOrigin = {10, -20};
    return t;
}

} // namespace

// The version tag sits in bytes 4 to 7, after the four-byte length that PutStr writes in front of
// it, as the hand-built files in the next test show.
TEST(LayerFile, TheTableComesBackAndOnlyLevelsWithOneChangeTag) {
    Level level;
    AddSprite(level, "a", {0, 0}, -3);
    const std::string plain = Save(level);
    EXPECT_EQ(plain.substr(4, 4), "#1.7");

    // A default entry without a name is no layer: the file stays as it was.
    level.layers.byZ[5] = LayerSettings{};
    EXPECT_EQ(Save(level).substr(4, 4), "#1.9");
    level.layers = {};
    EXPECT_EQ(Save(level), plain);

    // With the sample table the file is tagged "#1.9". Loading it into a level that already holds
    // a layer at z 7 must replace the whole table, and saving the loaded level must give the same
    // bytes.
    level.layers = SampleTable();
    const std::string layered = Save(level);
    EXPECT_EQ(layered.substr(4, 4), "#1.9");
    Level back;
    back.layers.byZ[7].name = "replaced by the file's table";
    ASSERT_TRUE(Load(back, layered)) << back.getLoadError();
    EXPECT_TRUE(back.layers == level.layers);
    EXPECT_EQ(Save(back), layered);
    // A file without a table leaves the layers a level holds.
    ASSERT_TRUE(Load(back, plain));
    EXPECT_TRUE(back.layers == level.layers);
}

// Builds "#1.9" files by hand: the tag, the object records cut from a saved level, a byte 1, two
// zero floats, the group count with the group entries, then the layer count with each layer's z
// and entry.
TEST(LayerFile, DamagedTablesAreRefusedOrSetRight) {
    Level level;
    // A property makes the records those of "#1.8", which "#1.9" shares.
    CustomProperty p;
    p.name = "p";
    AddSprite(level, "a", {0, 0}, 0).setProperty(p);
    const std::string objects = Save(level).substr(8);
    // One entry in file order: the name, a byte 1, the opacity, four tint bytes of 255, two zero
    // floats, the parallax, 1, and the group index, where -1 means none.
    auto entry = [](std::string& out, const std::string& name, float opacity, std::int32_t group, float parallax = 1) {
        PutStr(out, name);
        PutU8(out, 1);
        PutF32(out, opacity);
        for (int i = 0; i < 4; ++i) PutU8(out, 255);
        PutF32(out, 0), PutF32(out, 0), PutF32(out, parallax), PutF32(out, 1);
        PutI32(out, group);
    };
    // Group g is written with parent g - 1, so each group sits inside the one before it and the
    // first has none.
    auto file = [&](std::uint32_t groups, const std::vector<std::pair<std::int32_t, std::string>>& layers) {
        std::string out;
        PutStr(out, "#1.9");
        out += objects;
        PutU8(out, 1);
        PutF32(out, 0), PutF32(out, 0);
        PutU32(out, groups);
        for (std::uint32_t g = 0; g < groups; ++g) entry(out, "g", 1, std::int32_t(g) - 1);
        PutU32(out, std::uint32_t(layers.size()));
        for (const auto& [z, bytes] : layers) {
            PutI32(out, z);
            out += bytes;
        }
        return out;
    };
    auto layer = [&](const std::string& name, float opacity = 1, std::int32_t group = -1, float parallax = 1) {
        std::string out;
        entry(out, name, opacity, group, parallax);
        return out;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* error; // null: loads
    };
    // Rows with an error text must fail to load with that text in getLoadError(). The last two
    // rows must load, with the bad opacity and parallax corrected.
    const Case cases[] = {
        {"two layers on one z", file(0, {{2, layer("a")}, {2, layer("b")}}), "two layers on z order 2"},
        {"name too long", file(0, {{1, layer(std::string(300, 'n'))}}), "name longer than 256"},
        {"unknown group", file(1, {{1, layer("a", 1, 1)}}), "group 1 does not exist"},
        {"z out of range", file(0, {{200, layer("a")}}), "outside -128..127"},
        {"truncated", file(0, {{1, layer("a")}}).substr(0, file(0, {{1, layer("a")}}).size() - 3), "exceeds the data left"},
        {"opacity above one", file(2, {{1, layer("a", 7.f, 1)}}), nullptr},
        {"parallax not a number", file(0, {{1, layer("a", 1, -1, std::nanf(""))}}), nullptr},
    };
    // sf::err() writes to a local buffer during the load and gets std::cerr's buffer back
    // afterwards, so the log can be searched for the correction message.
    for (const Case& c : cases) {
        std::stringstream log;
        sf::err().rdbuf(log.rdbuf());
        Level l;
        const bool ok = Load(l, c.bytes);
        sf::err().rdbuf(std::cerr.rdbuf());
        if (c.error) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(l.getLoadError().find(c.error), std::string::npos) << c.what << ": " << l.getLoadError();
            continue;
        }
        ASSERT_TRUE(ok) << c.what << ": " << l.getLoadError();
        // Both loadable rows put their layer at z 1. An opacity of 7 and a NaN parallax must read
        // back as 1 and (1, 1).
        const LayerSettings& s = l.layers.byZ.at(1);
        EXPECT_EQ(s.opacity, 1.f) << c.what;
        EXPECT_EQ(s.parallax, sf::Vector2f(1, 1)) << c.what;
        EXPECT_NE(log.str().find("set to"), std::string::npos) << c.what << ": a line says what was set right";
    }
}

TEST(LayerDraw, VisibilityColourAndOffsetComeFromTheLayerAndItsGroups) {
    Level level;
    AddSprite(level, "sprite", {0, 0}, 1);
    AddVertices(level, "vertices", {40, 0}, 1);
    AddSprite(level, "other", {0, 50}, 2);
    // Nothing named: the picture of today.
    const sf::Image before = Render(level);
    EXPECT_EQ(before.getPixel(5, 5), sf::Color::White);

    // A group without a name still applies its opacity and offset to the layers inside it.
    LayerSettings group;
    group.opacity = 0.5f;
    group.offset = {10, 0};
    level.layers.groups.push_back(group);
    LayerSettings tinted;
    tinted.name = "tinted";
    tinted.tint = sf::Color(255, 0, 0);
    tinted.offset = {0, 20};
    tinted.group = 0;
    level.layers.byZ[1] = tinted;
    // Layer 1 is tinted red, takes opacity 0.5 from its group and is moved by (10, 0) + (0, 20).
    // The sprite from (0, 0) therefore lands at (10, 20) and the vertices from (40, 0) at (50,
    // 20), which is why the samples are taken at (15, 25) and (55, 25).
    const sf::Image after = Render(level);
    // Red at half strength, moved by both offsets: sprites (batched) and other kinds alike.
    EXPECT_EQ(after.getPixel(5, 5), sf::Color::Black);
    for (const sf::Vector2u p : {sf::Vector2u(15, 25), sf::Vector2u(55, 25)}) {
        const sf::Color c = after.getPixel(p.x, p.y);
        EXPECT_NEAR(c.r, 128, 2) << p.x;
        EXPECT_EQ(c.g, 0) << p.x;
    }
    EXPECT_EQ(after.getPixel(5, 55), sf::Color::White); // layer 2 has no settings

    // Hiding the group hides layer 1 inside it, but not layer 2, which has no settings.
    level.layers.groups[0].visible = false;
    EXPECT_EQ(Render(level).getPixel(15, 25), sf::Color::Black);
    EXPECT_EQ(Render(level).getPixel(5, 55), sf::Color::White);
}

// Only parallax is set, on an unnamed layer 0, and the parallax origin is left at (0, 0). The 20 x
// 20 sprite therefore moves by (25, 50) and covers pixel (30, 55) but not (5, 5).
TEST(LayerDraw, ParallaxFollowsTheViewByItsFactor) {
    Level level;
    AddSprite(level, "far", {0, 0}, 0);
    level.layers.byZ[0].parallax = {0.5f, 0.f};
    // The view's centre 50 right of and 50 below the origin: the layer moves half along in x
    // and all the way in y, so it stays where the camera put it.
    EXPECT_EQ(Render(level).getPixel(30, 55), sf::Color::White);
    EXPECT_EQ(Render(level).getPixel(5, 5), sf::Color::Black);
    // With the origin at the view's centre the parallax shift is zero, and the sprite is back at
    // (0, 0).
    level.layers.parallaxOrigin = {50, 50};
    EXPECT_EQ(Render(level).getPixel(5, 5), sf::Color::White);
}

// With no layers there is no layer-count key. With the sample table, layers are listed by
// ascending z, so Ground at -3 is layers[0] and Sky is layers[1]. Vectors are written as "x,y"
// with six decimals.
TEST(LayerJson, LayersGoOutOnlyWhenThereAreAny) {
    Level level;
    AddSprite(level, "a", {0, 0}, -3);
    JSON plain = LevelJsonTable(level);
    EXPECT_EQ(At(plain, "layer-count"), "<absent>");
    level.layers = SampleTable();
    const JSON doc = LevelJsonTable(level);
    EXPECT_EQ(At(doc, "rux-ver"), "#1.9");
    EXPECT_EQ(At(doc, "layer-count"), "2");
    EXPECT_EQ(At(doc, "layers[0].z-order"), "-3");
    EXPECT_EQ(At(doc, "layers[0].name"), "Ground");
    EXPECT_EQ(At(doc, "layers[0].parallax"), "0.500000,0.250000");
    EXPECT_EQ(At(doc, "layers[0].group"), "1");
    EXPECT_EQ(At(doc, "layers[1].visible"), "0");
    EXPECT_EQ(At(doc, "layer-groups[1].locked"), "1");
    EXPECT_EQ(At(doc, "layer-groups[0].offset"), "3.000000,4.000000");
}
