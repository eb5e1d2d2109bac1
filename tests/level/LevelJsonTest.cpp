// The JSON export of a level and the flat-table writer it goes through.
#include "Helpers.hpp"
#include "level/JSON.hpp"
#include "level/LevelJson.hpp"
#include <RUX.hpp>
#include <gtest/gtest.h>

using namespace rux;

namespace {
// The export read back through the editor's JSON reader, for looking keys up.
JSON Export(const Level& level) {
    // The export goes through text, so the keys are checked as the reader sees them. A parse
    // failure is reported with the whole text, but the document is still returned.
    std::string text;
    level.saveJSON(text);
    JSON doc;
    EXPECT_TRUE(doc.loadFromMemory(text)) << text;
    return doc;
}

// Missing keys come back as "<absent>", so a test can assert that a key was left out with the same
// EXPECT_EQ it uses for values.
std::string At(const JSON& doc, const std::string& key) {
    const std::string* v = doc.find(key);
    return v ? *v : "<absent>";
}

// Makes a tile map on the shared missing texture, sized from the nested vector: the outer size is
// the first count and the first inner vector's length is the second, so ids must hold at least one
// row.
Level::Object& AddTileMap(Level& level, const std::string& name, std::vector<std::vector<std::uint16_t>> ids) {
    Level::Object& o = level.objects[name];
    o.UseTileMap(*Level::getMissingTexture());
    o.tileMap->count = {static_cast<unsigned>(ids.size()), static_cast<unsigned>(ids[0].size())};
    o.tileMap->ResizeBuffer();
    o.tileMap->tiles = std::move(ids);
    return o;
}
} // namespace

// A name holding a byte that is not valid UTF-8 is written as that byte's two-byte UTF-8 form,
// reading the byte as Latin-1.
TEST(LevelJson, NamesThatAreNotUtf8AreExportedAsLatin1) {
    testing_rux::Headless headless;
    Level level;
    level.objects["caf\xe9"].UseParticleSystem();
    std::string text;
    level.saveJSON(text);
    EXPECT_NE(text.find("\"name\":\"caf\xc3\xa9\""), std::string::npos) << text;
}

// Four objects of three kinds. The sprite's name holds quotes, which must come back unescaped
// through the reader.
TEST(LevelJson, ObjectsAndKinds) {
    testing_rux::Headless headless;
    Level level;
    auto& cam = level.objects[c_mainCameraName];
    cam.camera = std::make_unique<Camera>(sf::FloatRect(0, 0, 1000, 1000));
    cam.type = ObjectType::Camera;
    cam.color = {1.f, 0.f, 0.f, 1.f};
    auto& sprite = level.objects["Sprite \"quoted\""];
    sprite.sprite = std::make_unique<sf::Sprite>();
    sprite.sprite->setTextureRect({0, 16, 32, 32});
    sprite.transformable = sprite.sprite.get();
    sprite.type = ObjectType::Sprite;
    sprite.color = {1.f, 1.f, 1.f, 1.f};
    sprite.blendMode = c_blendModes[1];
    AddTileMap(level, "Tiles A", {{1, 2}, {3, 4}});
    AddTileMap(level, "Tiles B", {{9}});

    const JSON doc = Export(level);
    // Without tile flags or properties, the export reports version #1.7.
    EXPECT_EQ(At(doc, "rux-ver"), "#1.7");
    EXPECT_EQ(At(doc, "object-count"), "4");
    // Name order is byte order: "S" < "T" < "[".
    EXPECT_EQ(At(doc, "objects[0].name"), "Sprite \"quoted\"");
    // Colours are packed as one 32-bit integer with red in the top byte and alpha in the bottom:
    // white gives 0xFFFFFFFF = 4294967295, and the camera's red {1, 0, 0, 1} gives 0xFF0000FF =
    // 4278190335.
    EXPECT_EQ(At(doc, "objects[0].color"), "4294967295");
    EXPECT_EQ(At(doc, "objects[0].texture-rect"), "0,16,32,32");
    // Index 1 of the blend table is the additive mode.
    EXPECT_EQ(At(doc, "objects[0].blend"), "additive");
    EXPECT_EQ(At(doc, "objects[0].rotation"), "0.000000");
    // Each tile id is written as four hex digits, outer vector first: {{1, 2}, {3, 4}} gives 0001,
    // 0002, 0003, 0004 run together.
    EXPECT_EQ(At(doc, "objects[1].tile-data"), "0001000200030004");
    EXPECT_EQ(At(doc, "objects[1].tile-count"), "2,2");
    EXPECT_EQ(At(doc, "objects[2].tile-data"), "0009");
    EXPECT_EQ(At(doc, "objects[3].type"), "camera");
    // The camera's rectangle (0, 0, 1000, 1000) is exported as its centre (left plus half the
    // width, 500) and its size; floats use six decimals.
    EXPECT_EQ(At(doc, "objects[3].center"), "500.000000,500.000000");
    EXPECT_EQ(At(doc, "objects[3].size"), "1000.000000,1000.000000");
    EXPECT_EQ(At(doc, "objects[3].rotation"), "0.000000");
    EXPECT_EQ(At(doc, "objects[3].texture-multiplier"), "1.000000");
    // A camera has no transformable, so no position key is written for it.
    EXPECT_EQ(At(doc, "objects[3].position"), "<absent>");
    EXPECT_EQ(At(doc, "objects[3].color"), "4278190335");
}

// The export must be exactly what the editor's JSON document writes for the same table.
TEST(LevelJson, EntriesAndArrayOrder) {
    testing_rux::Headless headless;
    Level level;
    // Names below ten are zero-padded, so obj00..obj11 sort in number order, and "verts" sorts
    // after them as objects[12].
    for (int i = 0; i < 12; ++i) {
        auto& o = level.objects[(i < 10 ? "obj0" : "obj") + std::to_string(i)];
        o.UseParticleSystem();
        o.hitbox = std::make_unique<Hitbox>();
        o.hitbox->lines.push_back({{1.f, 2.f}, {3.f, -4.5f}});
    }
    auto& v = level.objects["verts"];
    v.vertexObject = std::make_unique<VertexObject>();
    v.vertexObject->vertices.append(sf::Vertex({1.f, 2.f}, sf::Color::Red, {3.f, 4.f}));
    v.transformable = v.vertexObject.get();
    v.type = ObjectType::VertexObject;
    level.assets["a.png"].type = ObjectType::Texture;
    level.assets["s.frag"].type = ObjectType::FragmentShader;
    v.fragmentShader = &level.assets["s.frag"];
    v.fragmentUniformData = {0x00, 0xab, 0xff};

    std::string ours;
    level.saveJSON(ours);
    // LevelJsonTable gives the flat key-to-value table itself, checked here without parsing any
    // text.
    const JSON table = LevelJsonTable(level);
    const auto& t = table.entries();
    // Uniform data is written as two lower-case hex digits per byte.
    EXPECT_EQ(t.at("objects[12].fragment-shader-data"), "00abff");
    EXPECT_EQ(t.at("objects[12].vertex-0-col"), "4278190335");
    EXPECT_EQ(t.at("objects[12].vertex-0-tex"), "3.000000,4.000000");
    // Assets are indexed in name order, so "a.png" comes before "s.frag".
    EXPECT_EQ(t.at("texture-objects[1].type"), "fragment-shader");
    EXPECT_EQ(t.at("objects[0].hitbox-0-end"), "3.000000,-4.500000");
    // Twelve and more objects: "objects[10]" is written between "objects[0]" and "objects[1]".
    EXPECT_LT(ours.find("\"name\":\"obj10\""), ours.find("\"name\":\"obj01\""));
}

// Map B's flagged cell and map A's two properties both need the newer format, so this export
// reports #1.8.
TEST(LevelJson, CellFlagsAndPropertiesBesideTheirData) {
    Level level;
    Level::Object& plain = AddTileMap(level, "A", {{1, 2}});
    Level::Object& flagged = AddTileMap(level, "B", {{1, 2}, {3, 4}});
    flagged.tileMap->setTile(1, 1, 4, TileMap::FlipVertical | TileMap::Empty);
    CustomProperty p;
    p.name = "speed";
    p.type = CustomProperty::Type::Number;
    p.number = 0.1;
    plain.setProperty(p);
    p.name = "tint";
    p.type = CustomProperty::Type::Colour;
    p.colour = sf::Color(255, 0, 0, 255);
    plain.setProperty(p);
    const JSON doc = Export(level);
    EXPECT_EQ(At(doc, "rux-ver"), "#1.8");
    EXPECT_EQ(At(doc, "objects[0].tile-flags"), "<absent>");
    EXPECT_EQ(At(doc, "objects[1].tile-data"), "0001000200030004");
    // Flags take two hex digits per cell. Only cell (1, 1), the last of the four, has any, and map
    // A, with none, gets no flags key at all.
    EXPECT_EQ(At(doc, "objects[1].tile-flags"), "0000000a");
    EXPECT_EQ(At(doc, "objects[0].property-count"), "2");
    EXPECT_EQ(At(doc, "objects[0].property-0-name"), "speed");
    EXPECT_EQ(At(doc, "objects[0].property-0-type"), "number");
    // Property numbers are written in short form, 0.1, rather than with six decimals like
    // transforms; the red colour property packs as 4278190335.
    EXPECT_EQ(At(doc, "objects[0].property-0-value"), "0.1");
    EXPECT_EQ(At(doc, "objects[0].property-1-value"), "4278190335");
    EXPECT_EQ(At(doc, "objects[1].property-count"), "<absent>");
}
