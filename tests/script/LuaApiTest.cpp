// The level API through real scripts against a small scene, one table per function group.
// Getters are checked by the script itself (assert); setters by looking at the scene.
#include "ScriptFixture.hpp"

#include "editor/ParticleLinks.hpp"
#include "level/World.hpp"

#include <functional>
#include <limits>

using namespace rux_test;

namespace {

// One script run and what it must produce. err is compared exactly with the error stream. runtime
// decides the outcome: null means main must end normally with nothing on the output stream, an
// empty string means main must fail with an empty error, and any other text must occur inside
// main's error. check, when set, then inspects the scene.
struct Case {
    const char* name;
    const char* main;               // body of the script's main
    const char* err = "";           // exactly what the error stream must get
    const char* runtime = nullptr;  // part of main's error; null: main ends normally
    std::function<void(rux::Scene&)> check = {};
};

// Api runs each Case through the ScriptTest fixture; each instantiation below supplies one table
// per function group.
class Api : public ScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Api, Runs) {
    const Case& c = GetParam();
    const ScriptRun run = RunMain(c.main);
    EXPECT_EQ(run.err, c.err);
    if (c.runtime) {
        EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::MainFailed);
        if (*c.runtime) EXPECT_NE(run.result.error.find(c.runtime), std::string::npos) << run.result.error;
        else EXPECT_EQ(run.result.error, ""); // an API failure raises the empty error
        // A failing main also prints its error to the output stream after a Runtime error prefix
        // and a tab, so out is derived from the error instead of being listed in each case.
        EXPECT_EQ(run.out, "Runtime error:\t" + run.result.error + "\n");
    } else {
        EXPECT_TRUE(run.ok()) << run.result.error;
        EXPECT_EQ(run.out, "");
    }
    // check runs last, after the streams and the outcome, so it sees the scene as the script left
    // it.
    if (c.check) c.check(scene);
}

// Each case's name becomes the parameter part of the test name, so names within one instantiation
// must be unique and made of characters gtest accepts.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// at throws std::out_of_range for a missing name, and the object must have a transformable.
sf::Transformable& T(rux::Scene& s, const char* name) { return *s.level.objects.at(name).transformable; }

// General functions. Numbers come back as floats, huge values reach the transform as infinities,
// and numeric strings are converted. A missing object, or a number used as a name, prints Cannot
// find and fails main with the empty error at that call. A wrong argument type fails with Lua's
// own bad argument message. The camera has no transform, so its getter prints a message and
// returns 0, 0 while the script goes on.
const Case c_general[] = {
    {"SetPos", "rux_set_pos('s', 1, 2)\nlocal x, y = rux_get_pos('s')\n"
               "assert(x == 1 and y == 2 and math.type(x) == 'float')",
     "", nullptr, [](rux::Scene& s) { EXPECT_EQ(T(s, "s").getPosition(), sf::Vector2f(1, 2)); }},
    {"SetRot", "rux_set_rot('t', 90.5)\nassert(rux_get_rot('t') == 90.5)", "", nullptr,
     [](rux::Scene& s) { EXPECT_FLOAT_EQ(T(s, "t").getRotation(), 90.5f); }},
    {"SetScl", "rux_set_scl('x', 2, -3)\nlocal a, b = rux_get_scl('x')\nassert(a == 2 and b == -3)", "", nullptr,
     [](rux::Scene& s) { EXPECT_EQ(T(s, "x").getScale(), sf::Vector2f(2, -3)); }},
    {"SetOrg", "rux_set_org('v', 4, 5)\nlocal a, b = rux_get_org('v')\nassert(a == 4 and b == 5)", "", nullptr,
     [](rux::Scene& s) { EXPECT_EQ(T(s, "v").getOrigin(), sf::Vector2f(4, 5)); }},
    {"HugeNumbers", "rux_set_pos('p', 1e300, -1e300)\nrux_set_zor('s', 1e300)\nrux_set_rot('x', 0/0)", "", nullptr,
     [](rux::Scene& s) {
         // 1e300 overflows float, so the stored x becomes +infinity and y becomes −infinity; the
         // NaN rotation and the huge z order only have to leave the run without errors.
         EXPECT_EQ(T(s, "p").getPosition().x, std::numeric_limits<float>::infinity());
         EXPECT_EQ(T(s, "p").getPosition().y, -std::numeric_limits<float>::infinity());
     }},
    {"NumericStringsAccepted", "rux_set_pos('p', '7', '8.5')", "", nullptr,
     [](rux::Scene& s) { EXPECT_EQ(T(s, "p").getPosition(), sf::Vector2f(7, 8.5f)); }},
    {"MissingObject", "rux_set_pos('nope', 1, 2)\nerror('not reached')", "Cannot find nope!\n", ""},
    {"NamesAreCaseSensitive", "rux_get_pos('S')", "Cannot find S!\n", ""},
    {"NumberAsName", "rux_get_pos(5)", "Cannot find 5!\n", ""},
    {"NameMissing", "rux_get_pos()", "", "bad argument #1 to 'rux_get_pos' (string expected, got no value)"},
    {"BadNumber", "rux_set_pos('s', 'x', 1)", "", "bad argument #2 to 'rux_set_pos' (number expected, got string)"},
    {"CameraHasNoTransform", "local x, y = rux_get_pos('[Main Camera]')\nassert(x == 0 and y == 0)\n"
                             "rux_set_rot('[Main Camera]', 5)",
     "Object has no transform!\nObject has no transform!\n"},
    {"Time", "local t = rux_time()\nassert(math.type(t) == 'float' and t >= 0)"},
};
INSTANTIATE_TEST_SUITE_P(General, Api, ::testing::ValuesIn(c_general), CaseName);

// Object setters truncate their numbers and keep only the low bits where the stored type is
// narrow, as the worked checks below show.
const Case c_object[] = {
    {"ZOrderIsFloat", "rux_set_zor('s', -3)\nlocal z = rux_get_zor('s')\nassert(z == -3 and math.type(z) == 'float')"},
    {"ZOrderLowBits", "rux_set_zor('s', 300)\nrux_set_zor('t', 200)\nrux_set_zor('x', -129.9)", "", nullptr,
     [](rux::Scene& s) {
         // 300 keeps its low eight bits read as a signed byte: 300 − 256 = 44; in the same way 200
         // − 256 = −56.
         EXPECT_EQ(s.level.objects.at("s").zOrder, 44);
         EXPECT_EQ(s.level.objects.at("t").zOrder, -56);
         // −129.9 truncates to −129, whose low byte read as signed is −129 + 256 = 127.
         EXPECT_EQ(s.level.objects.at("x").zOrder, 127);
     }},
    {"ColorLowBits", "rux_set_col('s', 256, 0.9, 255, 511)", "", nullptr,
     [](rux::Scene& s) {
         const auto& o = s.level.objects.at("s");
         // Channel 256 keeps its low bits, 0; 0.9 truncates to 0; 255 and 511 both become 255. The
         // stored color is those bytes divided by 255, and the sprite gets the bytes themselves.
         EXPECT_EQ(o.color.x, 0.f);
         EXPECT_EQ(o.color.y, 0.f);
         EXPECT_EQ(o.color.z, 1.f);
         EXPECT_EQ(o.color.w, 1.f);
         EXPECT_EQ(o.sprite->getColor(), sf::Color(0, 0, 255, 255));
     }},
    {"ColorRead", "local r, g, b, a = rux_get_col('t')\nassert(r == 127 and g == 255 and b == 0 and a == 255)"},
    {"Visibility", "assert(rux_get_vis('s') == true)\nrux_set_vis('s', 0.9)\nassert(rux_get_vis('s') == false)\n"
                   "rux_set_vis('t', -2)",
     "", nullptr,
     [](rux::Scene& s) {
         // 0.9 truncates to 0 and hides s, while −2 is nonzero and leaves t visible.
         EXPECT_FALSE(s.level.objects.at("s").visible);
         EXPECT_TRUE(s.level.objects.at("t").visible);
     }},
    {"VisibilityWantsNumber", "rux_set_vis('s', true)", "",
     "bad argument #2 to 'rux_set_vis' (number expected, got boolean)"},
    {"BlendIndex", "rux_set_bld('s', 4)\nrux_set_bld('s', -1)\nassert(rux_get_bld('s') == 2)\n"
                   "rux_set_bld('s', 1.7)\nassert(rux_get_bld('s') == 1)",
     "", nullptr, [](rux::Scene& s) { EXPECT_EQ(s.level.objects.at("s").blendMode, rux::c_blendModes[1]); }},
    {"AssetNames", "assert(rux_get_tex('s') == 'tex.png')\nassert(rux_get_fnt('x') == 'font.ttf')\n"
                   "assert(rux_get_tex('v') == '')\nassert(rux_get_fnt('s') == '')"},
    {"SetTexture", "rux_set_tex('s', 'other.png')\nassert(rux_get_tex('s') == 'other.png')", "", nullptr,
     [](rux::Scene& s) {
         // Setting a texture points both the object's asset and its sprite at the new one, without
         // resizing the texture rectangle.
         const auto& o = s.level.objects.at("s");
         EXPECT_EQ(o.texture, &s.level.assets.at("other.png"));
         EXPECT_EQ(o.sprite->getTexture(), s.level.assets.at("other.png").texture.get());
         EXPECT_EQ(o.sprite->getTextureRect(), sf::IntRect(0, 0, 32, 16)); // the rectangle stays
     }},
    {"SetTextureMissing", "rux_set_tex('s', 'nope.png')", "Cannot find nope.png!\n", ""},
    {"SetTextureNotATexture", "rux_set_tex('s', 'font.ttf')", "Asset font.ttf is not a texture!\n", ""},
    {"SetFont", "rux_set_fnt('x', 'font.ttf')\nrux_set_fnt('x', 'tex.png')", "Asset tex.png is not a font!\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Object, Api, ::testing::ValuesIn(c_object), CaseName);

// A getter or setter used on the wrong kind of object prints one Object not a ... message per
// call. Getters then return zeros or empty strings, with alpha 255 for colors. The script goes on,
// so later calls still take effect.
const Case c_kinds[] = {
    {"SpriteOnTileMap", "local a, b, c, d = rux_spr_gtxr('t')\nassert(a == 0 and d == 0)\nrux_spr_stxr('t', 1, 2, 3, 4)",
     "Object not a sprite!\nObject not a sprite!\n"},
    {"TileMapOnSprite", "local x, y = rux_tmp_gcnt('s')\nassert(x == 0 and y == 0)\nassert(rux_tmp_gtid('s', 0, 0) == 0)\n"
                        "rux_tmp_scnt('s', 1, 1)",
     "Object not a tilemap!\nObject not a tilemap!\nObject not a tilemap!\n"},
    {"TextOnSprite", "assert(rux_txt_gstr('s') == '')\nassert(rux_txt_gchs('s') == 0)\nrux_txt_sstr('s', 'a')",
     "Object not a text object!\nObject not a text object!\nObject not a text object!\n"},
    {"VertexOnSprite", "local r, g, b, a = rux_vxo_gcol('s', 0)\nassert(r == 0 and g == 0 and b == 0 and a == 255)\n"
                       "rux_vxo_push('s')",
     "Object not a vertex object!\nObject not a vertex object!\n"},
    {"MismatchGoesOn", "rux_spr_stxr('t', 1, 2, 3, 4)\nrux_set_pos('t', 3, 3)", "Object not a sprite!\n", nullptr,
     [](rux::Scene& s) { EXPECT_EQ(T(s, "t").getPosition(), sf::Vector2f(3, 3)); }},
};
INSTANTIATE_TEST_SUITE_P(Kinds, Api, ::testing::ValuesIn(c_kinds), CaseName);

// Sprite rectangle values come back as floats. The local bounds ignore the transform, while the
// global bounds apply position 10, 20 and scale 2, 3 to the 32 × 16 rectangle, which gives 64 × 48
// at 10, 20. Setting a rectangle truncates 1.9 to 1 and keeps a negative size.
const Case c_sprite[] = {
    {"Rect", "local l, t, w, h = rux_spr_gtxr('s')\nassert(l == 0 and t == 0 and w == 32 and h == 16 and "
             "math.type(w) == 'float')"},
    {"Bounds", "rux_set_pos('s', 10, 20)\nrux_set_scl('s', 2, 3)\n"
               "local l, t, w, h = rux_spr_glcb('s')\nassert(l == 0 and t == 0 and w == 32 and h == 16)\n"
               "l, t, w, h = rux_spr_ggbb('s')\nassert(l == 10 and t == 20 and w == 64 and h == 48)"},
    {"SetRect", "rux_spr_stxr('s', 1.9, 2, 3, -4)", "", nullptr,
     [](rux::Scene& s) { EXPECT_EQ(s.level.objects.at("s").sprite->getTextureRect(), sf::IntRect(1, 2, 3, -4)); }},
};
INSTANTIATE_TEST_SUITE_P(Sprite, Api, ::testing::ValuesIn(c_sprite), CaseName);

// Returns a copy of t's tile grid, indexed first by column x, then by row y.
std::vector<std::vector<std::uint16_t>> Tiles(rux::Scene& s) { return s.level.objects.at("t").tileMap->tiles; }

// Tile map functions on the fixture's t, 2 columns of 4 rows. Ids keep their low 16 bits (70000 −
// 65536 = 4464). Positions outside the grid, and counts outside 0 to 4096, print a message and
// fail main with the empty error, leaving the map as it was.
const Case c_tileMap[] = {
    {"Read", "local x, y = rux_tmp_gcnt('t')\nassert(x == 2 and y == 4)\nassert(rux_tmp_gtid('t', 1, 3) == 14)\n"
             "x, y = rux_tmp_gtsz('t')\nassert(x == 10 and y == 10)\nx, y = rux_tmp_gtts('t')\nassert(x == 16)\n"
             "x, y = rux_tmp_gtgp('t')\nassert(x == 0 and y == 0)"},
    {"ResizeKeepsIds", "rux_tmp_scnt('t', 3, 2)", "", nullptr,
     [](rux::Scene& s) {
         using Column = std::vector<std::uint16_t>;
         // Resizing from 2 × 4 to 3 × 2 keeps the first two ids of each old column, drops the rest
         // and fills the new column with 0.
         EXPECT_EQ(Tiles(s), (std::vector<Column>{{1, 2}, {11, 12}, {0, 0}}));
         EXPECT_EQ(s.level.objects.at("t").tileMap->count, sf::Vector2u(3, 2));
         EXPECT_EQ(s.level.objects.at("t").tileMap->flags, rux::TileMap::All) << "the geometry is rebuilt";
     }},
    {"EmptyGrid", "rux_tmp_scnt('t', 0, 4)", "", nullptr, [](rux::Scene& s) { EXPECT_TRUE(Tiles(s).empty()); }},
    {"IdLowBits", "rux_tmp_stid('t', 1, 0, 70000)\nassert(rux_tmp_gtid('t', 1, 0) == 4464)"},
    {"GetOutOfRange", "rux_tmp_gtid('t', 2, 0)", "Failed to get tile ID at position: 2 0\n", ""},
    {"SetOutOfRange", "rux_tmp_stid('t', 0, -1, 5)", "Failed to set tile ID at position: 0 -1\n", ""},
    {"NegativeCount", "rux_tmp_scnt('t', -1, 2)", "Invalid tile count: -1 2 (0 to 4096 per axis)\n", ""},
    {"CountOverCap", "rux_tmp_scnt('t', 4097, 1)", "Invalid tile count: 4097 1 (0 to 4096 per axis)\n", "",
     [](rux::Scene& s) { EXPECT_EQ(s.level.objects.at("t").tileMap->count, sf::Vector2u(2, 4)); }},
    {"Sizes", "rux_tmp_stsz('t', 8, 9)\nrux_tmp_stgp('t', 1, 2)\nrux_tmp_stts('t', 4, 5)", "", nullptr,
     [](rux::Scene& s) {
         const rux::TileMap& m = *s.level.objects.at("t").tileMap;
         EXPECT_EQ(m.tileSize, sf::Vector2u(8, 9));
         EXPECT_EQ(m.gap, sf::Vector2u(1, 2));
         EXPECT_EQ(m.textureTileSize, sf::Vector2u(4, 5));
     }},
    {"Flags", "rux_tmp_sflg('t', 1, 2, 5)\nassert(rux_tmp_gflg('t', 1, 2) == 5)\nassert(rux_tmp_gtid('t', 1, 2) == 13)\n"
              "rux_tmp_sflg('t', 0, 0, 8 + 16)\nassert(rux_tmp_gflg('t', 0, 0) == 8)",
     "", nullptr,
     [](rux::Scene& s) {
         const rux::TileMap& m = *s.level.objects.at("t").tileMap;
         // Flags 5 on tile 1, 2 read back as 5, stand for the horizontal and diagonal flips, and
         // leave the tile id 13 untouched.
         EXPECT_EQ(m.getTileFlags(1, 2), rux::TileMap::FlipHorizontal | rux::TileMap::FlipDiagonal);
         // Of 8 + 16 only 8 comes back, and getTileFlags reports it as TileMap::Empty; the terrain
         // case reads the same 8 for a tile erased from blob47.
         EXPECT_EQ(m.getTileFlags(0, 0), rux::TileMap::Empty) << "unknown bits dropped";
     }},
    {"FlagsOutOfRange", "rux_tmp_sflg('t', 2, 0, 1)", "Failed to set tile ID at position: 2 0\n", ""},
    {"Terrain", "rux_tmp_scnt('t', 3, 3)\nfor x = 0, 2 do for y = 0, 2 do rux_tmp_terrain('t', x, y, 'blob47', true) end end\n"
                "assert(rux_tmp_gtid('t', 1, 1) == 46 and rux_tmp_gtid('t', 0, 0) ~= 46)\n"
                "rux_tmp_terrain('t', 1, 1, 'blob47', false)\nassert(rux_tmp_gflg('t', 1, 1) == 8)",
     "", nullptr},
    {"UnknownTerrain", "rux_tmp_terrain('t', 0, 0, 'lava', true)", "Unknown terrain set: lava\n", ""},
};
// In the terrain case, painting all nine tiles of a 3 × 3 map with blob47 gives the centre id 46
// and the corner a different id. Erasing the centre leaves flag 8. An unknown set name prints a
// message and fails main.
INSTANTIATE_TEST_SUITE_P(TileMap, Api, ::testing::ValuesIn(c_tileMap), CaseName);

// Custom properties. Strings, integers, floats and booleans keep their Lua types, an unknown name
// reads as nil, and setting nil removes the property. A value of any other type fails main with
// the listed error text.
const Case c_properties[] = {
    {"Types", "rux_prop_set('s', 'enemy', 'slime')\nrux_prop_set('s', 'hp', 3)\nrux_prop_set('s', 'speed', 1.5)\n"
              "rux_prop_set('s', 'boss', true)\n"
              "assert(rux_prop_get('s', 'enemy') == 'slime' and math.type(rux_prop_get('s', 'hp')) == 'integer')\n"
              "assert(rux_prop_get('s', 'speed') == 1.5 and rux_prop_get('s', 'boss') == true)\n"
              "assert(rux_prop_get('s', 'none') == nil)\nrux_prop_set('s', 'boss', nil)",
     "", nullptr,
     [](rux::Scene& s) {
         const rux::Level::Object& o = s.level.objects.at("s");
         // The 5 are tint and door from PropertyApi, plus enemy, hp and speed; boss was removed by
         // setting it to nil.
         ASSERT_EQ(o.properties.size(), 5u); // with the fixture's tint and door
         // A Lua integer stays Integer, while 1.5 becomes Number.
         EXPECT_EQ(o.findProperty("hp")->type, rux::CustomProperty::Type::Integer);
         EXPECT_EQ(o.findProperty("speed")->type, rux::CustomProperty::Type::Number);
         EXPECT_EQ(o.findProperty("boss"), nullptr);
     }},
    {"KeepsColourAndReference", "rux_prop_set('s', 'tint', 0xff000080)\nrux_prop_set('s', 'door', 't')\n"
                                "local r, g, b, a = rux_prop_get('s', 'tint')\nassert(r == 255 and g == 0 and a == 128)",
     "", nullptr, nullptr},
    {"BadValue", "rux_prop_set('s', 'k', {})", "", "nil, boolean, number or string expected"},
    {"NoObject", "rux_prop_get('nobody', 'k')", "Cannot find nobody!\n", ""},
};

// Api with two extra properties on s, a Colour named tint and an Object named door, so that writes
// from Lua can be checked against those existing types.
class PropertyApi : public Api {
protected:
    void SetUp() override {
        Api::SetUp();
        rux::CustomProperty tint;
        tint.name = "tint";
        tint.type = rux::CustomProperty::Type::Colour;
        rux::CustomProperty door;
        door.name = "door";
        door.type = rux::CustomProperty::Type::Object;
        object("s").setProperty(tint);
        object("s").setProperty(door);
        // Runs after both properties are set, so the reference level receives them as well.
        scene.MirrorAllToReference();
    }
};
// Same as Api::Runs except that the output stream is not checked. Two extra checks are added for
// the case that needs the typed properties.
TEST_P(PropertyApi, Runs) {
    const Case& c = GetParam();
    const ScriptRun run = RunMain(c.main);
    EXPECT_EQ(run.err, c.err);
    if (c.runtime) {
        if (*c.runtime) EXPECT_NE(run.result.error.find(c.runtime), std::string::npos) << run.result.error;
        else EXPECT_EQ(run.result.error, "");
    } else {
        EXPECT_TRUE(run.ok()) << run.result.error;
    }
    if (c.check) c.check(scene);
    // This case is matched by name because its check is null. The colour 0xff000080 must land as
    // 255, 0, 0, 128, and writing 't' to door must keep its Object type.
    if (std::string(c.name) == "KeepsColourAndReference") {
        EXPECT_EQ(object("s").findProperty("tint")->colour, sf::Color(255, 0, 0, 128));
        EXPECT_EQ(object("s").findProperty("door")->type, rux::CustomProperty::Type::Object);
    }
}
INSTANTIATE_TEST_SUITE_P(Properties, PropertyApi, ::testing::ValuesIn(c_properties), CaseName);

// Text functions. The fixture's x reads Text at size 30, style 0 and spacings 1. A string goes in
// and out as UTF-8, and a byte that is not valid UTF-8, such as 0xE9, comes back as that code
// point re-encoded. Sizes truncate, so 12.7 becomes 12, and must lie in 0 to 1000.
const Case c_text[] = {
    {"Read", "assert(rux_txt_gstr('x') == 'Text')\nassert(rux_txt_gchs('x') == 30)\nassert(rux_txt_gsty('x') == 0)\n"
             "assert(rux_txt_glns('x') == 1 and rux_txt_glts('x') == 1)"},
    {"Utf8RoundTrip", "rux_txt_sstr('x', 'Grüße ✓')\nassert(rux_txt_gstr('x') == 'Grüße ✓')", "", nullptr,
     [](rux::Scene& s) { EXPECT_EQ(s.level.objects.at("x").text->getString().getSize(), 7u); }},
    {"Latin1Bytes", "rux_txt_sstr('x', 'a\\xe9')\nassert(rux_txt_gstr('x') == 'a\\u{e9}')"},
    {"Set", "rux_txt_schs('x', 12.7)\nrux_txt_ssty('x', 5)\nrux_txt_slns('x', 1.5)\nrux_txt_slts('x', 2)", "", nullptr,
     [](rux::Scene& s) {
         const sf::Text& t = *s.level.objects.at("x").text;
         EXPECT_EQ(t.getCharacterSize(), 12u);
         EXPECT_EQ(t.getStyle(), 5u);
         EXPECT_EQ(t.getLineSpacing(), 1.5f);
         EXPECT_EQ(t.getLetterSpacing(), 2.f);
     }},
    {"SizeOverCap", "rux_txt_schs('x', 5000)", "Invalid character size: 5000 (0 to 1000)\n", ""},
    {"NegativeSize", "rux_txt_schs('x', -1)", "Invalid character size: -1 (0 to 1000)\n", "",
     [](rux::Scene& s) { EXPECT_EQ(s.level.objects.at("x").text->getCharacterSize(), 30u); }},
};
INSTANTIATE_TEST_SUITE_P(Text, Api, ::testing::ValuesIn(c_text), CaseName);

const sf::VertexArray& Va(rux::Scene& s) { return s.level.objects.at("v").vertexObject->vertices; }

// Vertex functions on the fixture's v, which has 3 vertices and bounds 0, 0, 2, 4. For an index
// outside the array, a getter returns zeros with alpha 255 and a setter changes nothing, with no
// message. Indices truncate, so 1.9 edits vertex 1.
const Case c_vertex[] = {
    {"Read", "assert(rux_vxo_gvxc('v') == 3)\nlocal x, y = rux_vxo_gpos('v', 2)\nassert(x == 2 and y == 4)\n"
             "local r, g, b, a = rux_vxo_gcol('v', 1)\nassert(r == 10 and a == 40)\n"
             "local u, w = rux_vxo_gtex('v', 0)\nassert(u == 5 and w == 6)\n"
             "local l, t, wd, h = rux_vxo_gbnd('v')\nassert(l == 0 and t == 0 and wd == 2 and h == 4)"},
    {"InvalidIndexDefaults", "local r, g, b, a = rux_vxo_gcol('v', 10)\nassert(r == 0 and g == 0 and b == 0 and a == 255)\n"
                             "local x, y = rux_vxo_gpos('v', -1)\nassert(x == 0 and y == 0)\n"
                             "rux_vxo_spos('v', -1, 5, 5)\nrux_vxo_scol('v', 3, 1, 1, 1, 1)",
     "", nullptr, [](rux::Scene& s) { EXPECT_EQ(Va(s)[0].position, sf::Vector2f(0, 0)); }},
    {"Edit", "rux_vxo_spos('v', 1.9, 7, 8)\nrux_vxo_scol('v', 0, 256, 1, 2, 3)\nrux_vxo_stex('v', 2, 9, 10)", "", nullptr,
     [](rux::Scene& s) {
         EXPECT_EQ(Va(s)[1].position, sf::Vector2f(7, 8));
         // Red 256 keeps its low byte, 0; green, blue and alpha are stored as given.
         EXPECT_EQ(Va(s)[0].color, sf::Color(0, 1, 2, 3));
         EXPECT_EQ(Va(s)[2].texCoords, sf::Vector2f(9, 10));
     }},
    {"PushResizeClear", "rux_vxo_push('v')\nassert(rux_vxo_gvxc('v') == 4)\nlocal r, g, b, a = rux_vxo_gcol('v', 3)\n"
                        "assert(r == 255 and a == 255)\nrux_vxo_resz('v', 6)\nassert(rux_vxo_gvxc('v') == 6)\n"
                        "rux_vxo_clr('v')\nrux_vxo_resz('v', 2)",
     "", nullptr,
     [](rux::Scene& s) {
         // After push, resize to 6, clear and resize to 2, two vertices remain, and the re-created
         // ones are white.
         ASSERT_EQ(Va(s).getVertexCount(), 2u);
         EXPECT_EQ(Va(s)[1].color, sf::Color::White);
     }},
    {"ResizeOverCap", "rux_vxo_resz('v', 1000001)", "Invalid vertex count: 1000001 (0 to 1000000)\n", "",
     [](rux::Scene& s) { EXPECT_EQ(Va(s).getVertexCount(), 3u); }},
    {"ResizeNegative", "rux_vxo_resz('v', -1)", "Invalid vertex count: -1 (0 to 1000000)\n", ""},
    {"PrimitiveAndBuffer", "rux_vxo_sprt('v', RUX_Lines)\nassert(rux_vxo_gprt('v') == 1)\nrux_vxo_sbuf('v', 1)\n"
                           "assert(rux_vxo_gbuf('v') == 1)\nrux_vxo_upd('v')\nrux_vxo_sbuf('v', 0)\n"
                           "assert(rux_vxo_gbuf('v') == 0)",
     "", nullptr, [](rux::Scene& s) { EXPECT_EQ(Va(s).getPrimitiveType(), sf::Lines); }},
    {"BufferWantsNumber", "rux_vxo_sbuf('v', true)", "", "bad argument #2 to 'rux_vxo_sbuf'"},
};
// Counts outside 0 to 1000000 print a message, fail main and keep the array's size; RUX_Lines
// reads back as 1 and sets sf::Lines.
INSTANTIATE_TEST_SUITE_P(Vertex, Api, ::testing::ValuesIn(c_vertex), CaseName);

// Creating objects. rux_add returns true on success. A vertex object may have no texture, while a
// sprite needs its texture and a text object a font. A duplicate or empty name, a kind outside the
// list, or a kind with a fraction fails main.
const Case c_addDelete[] = {
    {"VertexObjectWithoutAsset", "assert(rux_add('n', 'nope.png', RUX_VertexObject) == true)", "", nullptr,
     [](rux::Scene& s) {
         const auto& o = s.level.objects.at("n");
         // A missing asset leaves the vertex object untextured instead of failing the call.
         EXPECT_TRUE(o.vertexObject);
         EXPECT_EQ(o.texture, nullptr);
         // The new object is also mirrored into the reference level and recorded as a CreateObject
         // undo step.
         EXPECT_TRUE(s.referenceLevel.objects.count("n"));
         EXPECT_EQ(s.undo.getSteps().back().first, rux::UndoStepType::CreateObject);
     }},
    {"SpriteOnTexture", "assert(rux_add('n', 'other.png', RUX_Sprite))\nlocal l, t, w, h = rux_spr_gtxr('n')\n"
                        "assert(w == 8 and h == 8)",
     "", nullptr,
     [](rux::Scene& s) {
         const auto& o = s.level.objects.at("n");
         EXPECT_EQ(o.texture, &s.level.assets.at("other.png"));
         EXPECT_EQ(o.sprite->getTexture(), s.level.assets.at("other.png").texture.get());
     }},
    {"Kinds", "assert(rux_add('a', 'tex.png', RUX_Tilemap))\nassert(rux_add('b', 'font.ttf', RUX_Text))\n"
              "assert(rux_add('c', 'tex.png', RUX_ParticleSystem))\nassert(rux_add('d', 'tex.png', RUX_VertexObject))",
     "", nullptr,
     [](rux::Scene& s) {
         EXPECT_TRUE(s.level.objects.at("a").tileMap);
         EXPECT_EQ(s.level.objects.at("b").font, &s.level.assets.at("font.ttf"));
         EXPECT_TRUE(s.level.objects.at("c").particleSystem);
         EXPECT_EQ(s.level.objects.at("d").texture, &s.level.assets.at("tex.png"));
         // A vertex object keeps the asset on the object and the raw texture on its vertex data.
         EXPECT_EQ(s.level.objects.at("d").vertexObject->texture, s.level.assets.at("tex.png").texture.get());
     }},
    {"SpriteNeedsAsset", "rux_add('n', 'nope.png', RUX_Sprite)", "Cannot find nope.png!\n", "",
     [](rux::Scene& s) { EXPECT_FALSE(s.level.objects.count("n")); }},
    {"WrongAssetKind", "rux_add('n', 'tex.png', RUX_Text)", "Asset tex.png is not a font!\n", ""},
    {"Exists", "rux_add('s', 'tex.png', RUX_Sprite)", "Object s already exists!\n", ""},
    {"InvalidKind", "rux_add('n', 'tex.png', 3)", "Invalid RUX type 3\n", ""},
    {"KindMustBeInteger", "rux_add('n', 'tex.png', 2.5)", "", "number has no integer representation"},
    {"EmptyName", "rux_add('', 'tex.png', 2)", "Object name is empty!\n", ""},
    {"Delete", "rux_del('p')\nrux_del('nope')\nrux_del('[Main Camera]')", "", nullptr,
     [](rux::Scene& s) {
         // Deleting p removes it from both levels. Deleting a missing name or the main camera
         // changes nothing and prints nothing, and the selection ends up empty.
         EXPECT_FALSE(s.level.objects.count("p"));
         EXPECT_FALSE(s.referenceLevel.objects.count("p"));
         EXPECT_TRUE(s.level.objects.count(rux::c_mainCameraName));
         EXPECT_TRUE(s.state.selection.empty());
     }},
};
INSTANTIATE_TEST_SUITE_P(AddDelete, Api, ::testing::ValuesIn(c_addDelete), CaseName);

// q's particle system points at p through eventTargets in both levels; deleting p must clear both
// pointers so that none is left dangling.
TEST_F(ScriptTest, DeleteRemovesParticleLinksToTheObject) {
    ASSERT_TRUE(scene.AddObjectNoTextures("q", rux::ObjectType::ParticleSystem));
    scene.MirrorToReference("q");
    rux::ParticleSystem* target = object("p").particleSystem.get();
    // Links q's first event target to p in the live level, then makes the same link between the
    // reference copies.
    object("q").particleSystem->eventTargets[0] = target;
    scene.referenceLevel.objects.at("q").particleSystem->eventTargets[0] =
        scene.referenceLevel.objects.at("p").particleSystem.get();
    const ScriptRun run = RunMain("rux_del('p')");
    EXPECT_TRUE(run.ok());
    EXPECT_EQ(object("q").particleSystem->eventTargets[0], nullptr);
    EXPECT_EQ(scene.referenceLevel.objects.at("q").particleSystem->eventTargets[0], nullptr);
}

// Every global whose name starts with rux_ must be a function, and there must be 79 of them, the
// same count as the documentation.
TEST_F(ScriptTest, AllFunctionsAreRegistered) {
    const ScriptRun run = RunMain(
        "local n = 0\nfor name, value in pairs(_G) do\n"
        "  if type(name) == 'string' and name:sub(1, 4) == 'rux_' then assert(type(value) == 'function') n = n + 1 end\n"
        "end\nassert(n == 79, n)");
    EXPECT_TRUE(run.ok()) << run.result.error;
}

} // namespace

namespace {

// World functions answer only while a world is handed to the script host. Levels are listed in
// order, neighbours report the side they touch, and moving a level changes that side.
TEST_F(ScriptTest, WorldLevelsTheirPlacesAndNeighboursAndMovingOne) {
    EXPECT_EQ(RunMain("rux_wld_list()").err, "No world is open!\n");
    rux::World world;
    // Hall spans x 0 to 100, so Cave at x 100 touches its right edge; moved to x −40 with width
    // 40, Cave ends at 0 and touches Hall's left edge.
    world.levels = {{"Hall", "P.rux", {0, 0}, {100, 50}}, {"Cave", "P/levels/Cave.rux", {100, 10}, {40, 40}}};
    rux::LuaScript::GetWorld(&world);
    const ScriptRun run = RunMain(
        "local l = rux_wld_list()\nassert(#l == 2 and l[1] == 'Hall' and l[2] == 'Cave')\n"
        "local x, y, w, h = rux_wld_gpos('Cave')\nassert(x == 100 and y == 10 and w == 40 and h == 40)\n"
        "local n = rux_wld_nbrs('Hall')\nassert(#n == 1 and n[1].name == 'Cave' and n[1].side == 'right')\n"
        "rux_wld_move('Cave', -40, 0)\nassert(rux_wld_nbrs('Hall')[1].side == 'left')\n"
        "rux_wld_gpos('Nowhere')");
    // The local world is detached right after the run, before the test leaves its scope.
    rux::LuaScript::ClearWorld(&world);
    EXPECT_EQ(run.err, "Cannot find Nowhere!\n");
    EXPECT_EQ(world.levels[1].position, sf::Vector2i(-40, 0));
}

} // namespace
