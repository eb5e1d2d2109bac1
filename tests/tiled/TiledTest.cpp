// Tiled maps in and out: the readers on good and bad files, the level an import builds, and a
// map written by the exporter read back. Pictures against Tiled itself are in compare.sh.
#include "tiled/TiledExport.hpp"
#include "tiled/TiledImport.hpp"
#include "tiled/TiledProject.hpp"
#include "tiled/TiledReader.hpp"
#include "tiled/TileData.hpp"
#include <RUX.hpp>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

// The generated test maps, made once for the whole run.
const fs::path& Maps() {
    // The lambda runs only on the first call, so every test shares one set of maps. The folder
    // sits under the working directory and is cleared before the generator runs, so files left by
    // an earlier run never mix in. A failing script only records a non-fatal failure and the path
    // is still returned, so the loads that follow report the missing files.
    static const fs::path dir = [] {
        const fs::path d = fs::absolute("tiled-maps");
        fs::remove_all(d);
        // RUX_SOURCE_DIR is pasted between the two literals, so the script is found in the source
        // tree from whatever folder the test runs in.
        const std::string command = "python3 " RUX_SOURCE_DIR "/tests/tiled/make_maps.py " + d.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return d;
    }();
    return dir;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Missing parent folders are made first. The stream is a temporary that is closed at the end
    // of the statement, so the file is complete before the caller reads it. Binary mode keeps the
    // text byte for byte.
    std::ofstream(file, std::ios::binary) << text;
}

// Depth-first search: each layer is checked before the layers nested in it, and the first match in
// that order wins. It returns nullptr when no layer at any depth has the name.
const tiled::Layer* FindLayer(const std::vector<tiled::Layer>& layers, const std::string& name) {
    for (const tiled::Layer& l : layers) {
        if (l.name == name) return &l;
        if (const tiled::Layer* inner = FindLayer(l.layers, name)) return inner;
    }
    return nullptr;
}

std::string MapHead(const std::string& attrs = "") {
    // Opening tag of a 2 x 2 orthogonal map with 16-pixel tiles, left open so callers append
    // layers and the closing tag. attrs is pasted straight before the bracket, so it must begin
    // with a space.
    return "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"" + attrs + ">";
}

class Tiled : public ::testing::Test {
protected:
    // Runs before each test, so every load and import below works with graphics set headless.
    void SetUp() override { rux::Graphics::setHeadless(true); }
};

TEST_F(Tiled, EveryEncodingGivesTheSameCells) {
    // The top three bits of a gid carry Tiled's flip flags. These four cells hold no flag, one
    // flag, another single flag and two flags. The CSV case spells the same numbers in decimal;
    // for example 0x80000002 is 2147483650.
    const std::vector<std::uint32_t> gids = {1, 0x80000002u, 0x40000003u, 0x20000004u | 0x80000000u};
    std::string raw;
    for (std::uint32_t g : gids)
        for (int b = 0; b < 4; ++b) raw.push_back(char(g >> (8 * b)));
    // The buffer starts at zlib's worst-case size. compress writes the real length back into
    // zsize, and the string is cut to that length.
    std::string zlibbed(compressBound(uLong(raw.size())), '\0');
    uLongf zsize = uLongf(zlibbed.size());
    compress(reinterpret_cast<Bytef*>(zlibbed.data()), &zsize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    zlibbed.resize(zsize);
    struct Case { const char* encoding; const char* compression; std::string text; };
    const std::vector<Case> cases = {
        {"csv", "", "1,2147483650,\n1073741827,2684354564\n"},
        {"base64", "", tiled::EncodeBase64(raw)},
        {"base64", "zlib", tiled::EncodeBase64(zlibbed)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> out;
        std::string error;
        // 4 is the number of cells the decoder must fill. The compression name is streamed with
        // the error, so a failure shows which case broke.
        ASSERT_TRUE(tiled::DecodeTileData(c.text, c.encoding, c.compression, 4, out, error)) << c.compression << error;
        EXPECT_EQ(out, gids) << c.encoding << " " << c.compression;
    }
}

TEST_F(Tiled, GeneratedMapsReadInBothFormatsAlike) {
    // The JSON forms come from Tiled itself.
    // Tiled keeps its settings and run-time files in this process's folder, not the user's.
    const std::string convert = "mkdir -p -m 700 tiled-home && cd " + Maps().string() +
        " && for m in layers objects shapes infinite; do QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=../tiled-home"
        " XDG_CONFIG_HOME=../tiled-home tiled --export-map json $m.tmx $m.tmj 2>/dev/null; done";
    // Maps() was called while the command was built, so the .tmx files exist before Tiled runs.
    // mkdir runs in the starting folder but the exports run after the cd, which is why the
    // environment names ../tiled-home. A nonzero status, for example when Tiled is not installed,
    // stops the test here.
    ASSERT_EQ(std::system(convert.c_str()), 0);
    // Each map is read once from its TMX and once from Tiled's own JSON export, and the two
    // readings must agree layer by layer.
    for (const char* name : {"layers", "objects", "shapes", "infinite"}) {
        tiled::Map xml, json;
        std::string error;
        ASSERT_TRUE(tiled::LoadMap(Maps() / (std::string(name) + ".tmx"), xml, error)) << error;
        ASSERT_TRUE(tiled::LoadMap(Maps() / (std::string(name) + ".tmj"), json, error)) << error;
        ASSERT_EQ(xml.layers.size(), json.layers.size()) << name;
        // Not every map has every one of these names. A name missing from both readings is
        // skipped, but a name found in only one reading fails.
        for (const char* layer : {"ground", "deco", "top", "big", "chunks"}) {
            const tiled::Layer* a = FindLayer(xml.layers, layer);
            const tiled::Layer* b = FindLayer(json.layers, layer);
            ASSERT_EQ(a == nullptr, b == nullptr) << name << " " << layer;
            if (!a) continue;
            EXPECT_EQ(a->gids, b->gids) << name << " " << layer;
            EXPECT_EQ(a->origin, b->origin);
            EXPECT_FLOAT_EQ(a->opacity, b->opacity);
        }
    }
    tiled::Map infinite;
    std::string error;
    ASSERT_TRUE(tiled::LoadMap(Maps() / "infinite.tmx", infinite, error));
    // Spot checks on the infinite map, whose chunks the reader merges into one layer grid.
    const tiled::Layer& chunks = infinite.layers.at(0);
    // The grid starts at tile (-16, -16) and is 32 tiles wide, so map tile (x, y) sits at index (y
    // + 16) * 32 + (x + 16).
    EXPECT_EQ(chunks.origin, sf::Vector2i(-16, -16));
    EXPECT_EQ(chunks.size, sf::Vector2u(32, 32));
    EXPECT_EQ(chunks.gids[0], 1u);
    // Index 16 * 32 + 16 + 1 is row 16, column 17 of the grid, which is map tile (1, 0). It holds
    // gid 3 with the flip flag kept inside the value.
    EXPECT_EQ(chunks.gids[16 * 32 + 16 + 1], 3u | tiled::c_flipHorizontal);
    EXPECT_EQ(chunks.gids[20 * 32 + 3], 0u); // between the chunks
}

TEST_F(Tiled, BadFilesNameTheFileAndTheProblem) {
    // Each case is written under bad/maps, so "../t.png" resolves to the real file written here in
    // bad. Those cases therefore fail for leaving the map's folder, not for a missing file.
    const fs::path dir = fs::absolute("bad");
    fs::remove_all(dir);
    Write(dir / "t.png", "not really a picture");
    struct Case { const char* name; std::string text; const char* expected; };
    // Four CSV cells, enough for a 2 x 2 layer. The huge and nogid cases reuse them.
    const std::string data = "<data encoding=\"csv\">1,1,1,1</data>";
    // Each case pairs a file with text its error must contain. In raw.tmx, 16 bytes is 4 cells of
    // 4 bytes each. huge.tmx asks for 60000 x 60000 cells, 3.6 billion, while holding four ids. A
    // null expectation marks the one file that loads but must fail at import.
    const std::vector<Case> cases = {
        {"unclosed.tmx", MapHead() + "<layer name=\"a\">", "malformed XML"},
        {"unclosed.tmj", "{\"type\":\"map\", \"layers\": [", "malformed JSON"},
        {"wrongtype.tmj", "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":\"2\"}", "\"width\" is not a whole number"},
        {"iso.tmx", "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"8\"/>", "only orthogonal maps"},
        {"hex.tmj", "{\"type\":\"map\",\"orientation\":\"hexagonal\"}", "only orthogonal maps"},
        {"encoding.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base32\">AA</data></layer></map>", "unknown tile data encoding"},
        {"compression.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"lzma\">AAAA</data></layer></map>", "unknown tile data compression"},
        {"short.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1</data></layer></map>", "3 ids where the layer's size asks for 4"},
        {"long.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1,1</data></layer></map>", "more than the 4 ids"},
        {"raw.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\">AAAAAA==</data></layer></map>", "holds 4 bytes where the layer's size asks for 16"},
        {"zlib.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">AAAAAA==</data></layer></map>", "zlib tile data is damaged"},
        {"huge.tmx", "<map orientation=\"orthogonal\" width=\"60000\" height=\"60000\" tilewidth=\"16\" tileheight=\"16\"><layer name=\"a\">" + data + "</layer></map>", "more than can be read"},
        {"wide.tmx", "<map orientation=\"orthogonal\" width=\"4000000000\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"/>", "width 4000000000 is outside"},
        {"outside.tmx", MapHead() + "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image source=\"../t.png\"/></tileset></map>", "outside the map's folder"},
        {"absolute.tmx", MapHead() + "<imagelayer name=\"i\"><image source=\"/etc/passwd\"/></imagelayer></map>", "outside the map's folder"},
        {"tileset.tmx", MapHead() + "<tileset firstgid=\"1\" source=\"../../x.tsx\"/></map>", "outside the map's folder"},
        {"missingset.tmx", MapHead() + "<tileset firstgid=\"1\" source=\"none.tsx\"/></map>", "cannot read \"none.tsx\""},
        {"template.tmj", "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":1,\"height\":1,\"tilewidth\":8,\"tileheight\":8,"
                         "\"layers\":[{\"type\":\"objectgroup\",\"name\":\"o\",\"objects\":[{\"template\":\"../a.tj\"}]}]}", "outside the map's folder"},
        {"nogid.tmx", MapHead() + "<layer name=\"a\" width=\"2\" height=\"2\">" + data + "</layer></map>", nullptr},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "maps" / c.name;
        Write(file, c.text);
        tiled::Map map;
        std::string error;
        const bool read = tiled::LoadMap(file, map, error);
        if (!c.expected) {
            // Reads, but names tiles no tileset holds: the import refuses it.
            ASSERT_TRUE(read) << error;
            rux::Level level;
            tiled::ImportFiles files;
            // The options are empty and the file declares no tileset at all, so gid 1 has nowhere
            // to come from.
            EXPECT_FALSE(tiled::ImportMap(map, {}, level, files, error));
            EXPECT_NE(error.find("which no tileset holds"), std::string::npos) << error;
            continue;
        }
        EXPECT_FALSE(read) << c.name;
        // Both checks are substring searches, so the message may carry other words around the file
        // name and the problem.
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(Tiled, AFailedImportLeavesNoProject) {
    const fs::path dir = fs::absolute("noproject");
    fs::remove_all(dir);
    // The side-file callback returns the same fixed string for any level; none of these tests
    // inspect it.
    const auto side = [](const rux::Level&) { return std::string("#1.0"); };
    std::vector<std::string> report;
    std::string error;
    // The atlas is missing: the error names it and nothing is written.
    Write(dir / "map" / "m.tmx", MapHead() + "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\" columns=\"1\">"
                                 "<image source=\"gone.png\" width=\"16\" height=\"16\"/></tileset>"
                                 "<layer name=\"a\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>");
    // A successful import would create both the folder L/N and the file L/N.rux beside it; the
    // checks below rule out both.
    EXPECT_FALSE(tiled::ImportProject(dir / "map" / "m.tmx", dir / "L" / "N", "", side, report, error));
    EXPECT_NE(error.find("gone.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "L" / "N"));
    EXPECT_FALSE(fs::exists(dir / "L" / "N.rux"));
    // The parent L may have been made, but only if it is left empty.
    if (fs::exists(dir / "L")) EXPECT_TRUE(fs::is_empty(dir / "L"));
    // An existing project is never written over.
    fs::create_directories(dir / "L" / "Old");
    // The target folder exists, even though it is empty, and that alone makes the import refuse.
    EXPECT_FALSE(tiled::ImportProject(Maps() / "layers.tmx", dir / "L" / "Old", "", side, report, error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir / "L" / "Old"));
}

TEST_F(Tiled, ImportBuildsTheLevel) {
    const fs::path dir = fs::absolute("import");
    fs::remove_all(dir);
    const auto side = [](const rux::Level&) { return std::string("#1.0"); };
    std::vector<std::string> report;
    std::string error;
    // A successful import writes the folder layers, plus layers.rux and layers.led, side by side
    // under import.
    ASSERT_TRUE(tiled::ImportProject(Maps() / "layers.tmx", dir / "layers", "", side, report, error)) << error;
    rux::Level level;
    ASSERT_TRUE(level.loadFromFile(dir / "layers.rux")) << level.getLoadError();
    // The atlas with a margin comes cut free of it; every layer keeps its order and flags.
    EXPECT_TRUE(fs::exists(dir / "layers" / "images" / "terrain-tiles.png"));
    EXPECT_TRUE(fs::exists(dir / "layers.led"));
    // Objects are looked up by the names the import gives them. at() throws when a name is absent,
    // which fails the test.
    const rux::Level::Object& deco = level.objects.at("0001 deco [terrain]");
    ASSERT_TRUE(deco.tileMap);
    // Each Tiled layer is a layer of the level, with its name and settings.
    EXPECT_EQ(level.layers.displayName(deco.zOrder), "deco");
    // Opacity becomes the alpha of the layer's modulate colour: 0.6 * 255 = 153.
    EXPECT_EQ(level.layers.effect(deco.zOrder).modulate.a, 153); // opacity 0.6
    const rux::TileMap& m = *deco.tileMap;
    // The atlas is cut into 12 x 10 tiles, and the 2 pixels between tiles are kept as the gap.
    EXPECT_EQ(m.count, sf::Vector2u(12, 10));
    EXPECT_EQ(m.gap, sf::Vector2u(2, 2));
    EXPECT_EQ(m.getTileFlags(1, 0), rux::TileMap::Empty);
    // Tiles are indexed [x][y]. The cell holds the tile's atlas index, 3 for gid 4, while the flip
    // is moved out into the tile's flags.
    EXPECT_EQ(m.tiles[3][0], 3); // gid 4 with the horizontal flip
    EXPECT_EQ(m.getTileFlags(3, 0), rux::TileMap::FlipHorizontal);
    EXPECT_EQ(m.getTileFlags(9, 0), rux::TileMap::FlipDiagonal);
    const rux::Level::Object& top = level.objects.at("0002 top [terrain]");
    const rux::LayerEffect inGroup = level.layers.effect(top.zOrder);
    // The group's offset is kept in the layer effect, not in the tile map's position, so only the
    // sum gives where the map is drawn.
    EXPECT_EQ(top.tileMap->getPosition() + inGroup.offset, sf::Vector2f(5, 3)); // the group's offset
    // Tint and the group's opacity combine into one colour: alpha 255 * 0.8 = 204, and the tint's
    // channels 255, 128 and 128.
    EXPECT_EQ(inGroup.modulate, sf::Color(255, 128, 128, 204)); // tint #ff8080, the group's opacity 0.8
    ASSERT_EQ(level.layers.groups.size(), 1u);
    EXPECT_EQ(level.layers.groups[0].name, "group");
    // byZ maps a z order to its layer entry; group 0 is the one group checked above.
    EXPECT_EQ(level.layers.byZ.at(top.zOrder).group, 0);
    const std::int8_t hidden = level.objects.at("0003 hidden [terrain]").zOrder;
    EXPECT_FALSE(level.layers.effect(hidden).visible);
    // The Tiled layer order becomes rising z order: deco, then top, then hidden.
    EXPECT_LT(deco.zOrder, top.zOrder);
    EXPECT_LT(top.zOrder, hidden);
    const rux::Camera& camera = *level.objects.at(rux::c_mainCameraName).camera;
    EXPECT_EQ(camera.getCenter(), sf::Vector2f(96, 80));
}

TEST_F(Tiled, RepeatedImageLayersCoverTheMapInStepWithTheirOffset) {
    // The map goes into the shared maps folder so that images/gem.png resolves against the
    // generated maps.
    Write(Maps() / "repeat.tmx", "<map orientation=\"orthogonal\" width=\"6\" height=\"5\" tilewidth=\"16\" tileheight=\"16\">"
                                 "<imagelayer id=\"1\" name=\"row\" offsetx=\"5\" offsety=\"40\" repeatx=\"1\">"
                                 "<image source=\"images/gem.png\" width=\"16\" height=\"16\"/></imagelayer>"
                                 "<imagelayer id=\"2\" name=\"all\" offsetx=\"-3\" offsety=\"7\" repeatx=\"1\" repeaty=\"1\">"
                                 "<image source=\"images/gem.png\" width=\"16\" height=\"16\"/></imagelayer></map>");
    tiled::Map map;
    std::string error;
    ASSERT_TRUE(tiled::LoadMap(Maps() / "repeat.tmx", map, error)) << error;
    rux::Level level;
    tiled::ImportFiles files;
    // ImportMap builds the level in memory only; no project files are written.
    ASSERT_TRUE(tiled::ImportMap(map, tiled::ImportOptions{}, level, files, error)) << error;
    // The map is 96 x 80: copies of the 16-pixel image from x = -11 up to 101 in one row; from
    // (-3, -9) over everything in the other.
    // The layers' offsets move the sprites when drawn.
    auto shown = [&](const std::string& name) {
        const rux::Level::Object& o = level.objects.at(name);
        // The offset is kept in the layer effect, so the drawn place is the sprite's position plus
        // that offset.
        return o.sprite->getPosition() + level.layers.effect(o.zOrder).offset;
    };
    const sf::Sprite& row = *level.objects.at("0000 row").sprite;
    // Horizontal repeat: the offset 5 is stepped back by one 16-pixel image to x = -11 so the left
    // edge is covered. Then 112 pixels, seven copies, reach 101, past the 96-pixel width. y stays
    // at the offset 40 and the height is one image.
    EXPECT_EQ(shown("0000 row"), sf::Vector2f(-11, 40));
    EXPECT_EQ(row.getTextureRect(), sf::IntRect(0, 0, 112, 16));
    const sf::Sprite& all = *level.objects.at("0001 all").sprite;
    // Both axes repeat. x = -3 already covers the left edge, while y = 7 steps back by one image
    // to -9. A rectangle of 112 x 96 then covers the 96 x 80 map in whole images.
    EXPECT_EQ(shown("0001 all"), sf::Vector2f(-3, -9));
    EXPECT_EQ(all.getTextureRect(), sf::IntRect(0, 0, 112, 96));
    // The texture rectangle is larger than the 16-pixel picture, so the texture must repeat to
    // fill it with copies.
    EXPECT_TRUE(level.objects.at("0000 row").texture->isRepeated());
}

TEST_F(Tiled, ShapesTextsAndPropertiesComeIn) {
    tiled::Map map;
    std::string error;
    ASSERT_TRUE(tiled::LoadMap(Maps() / "shapes.tmx", map, error)) << error;
    // The layer draws top-down: objects are ranked by their y.
    rux::Level level;
    tiled::ImportFiles files;
    tiled::ImportOptions options;
    // A system font file is needed for the text object, so the test relies on that file being
    // installed.
    options.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(tiled::ImportMap(map, options, level, files, error)) << error;
    // A name joins the layer's number with the object's rank in drawing order, so the door is the
    // third object by y.
    const rux::Level::Object& door = level.objects.at("0000.00002 door");
    ASSERT_TRUE(door.vertexObject && door.hitbox);
    EXPECT_EQ(door.hitbox->lines.size(), 4u);
    EXPECT_EQ(door.vertexObject->getPosition(), sf::Vector2f(10, 20));
    ASSERT_TRUE(door.findProperty("target"));
    // An object-typed property refers to the other object by its imported name.
    EXPECT_EQ(door.findProperty("target")->type, rux::CustomProperty::Type::Object);
    EXPECT_EQ(door.findProperty("target")->text, "0000.00003 spot");
    EXPECT_DOUBLE_EQ(door.findProperty("speed")->number, 2.5);
    EXPECT_EQ(door.findProperty("tint")->colour, sf::Color(0x10, 0x20, 0x30, 0xff));
    // The object's class arrives as a property named class.
    EXPECT_EQ(door.findProperty("class")->text, "Door");
    EXPECT_EQ(level.objects.at("0000.00003 spot").hitbox->lines.size(), 32u);
    EXPECT_EQ(level.objects.at("0000.00004 area").hitbox->lines.size(), 3u);
    EXPECT_EQ(level.objects.at("0000.00000 path").hitbox->lines.size(), 2u);
    EXPECT_FALSE(level.objects.at("0000.00001 spawn").hitbox);
    const rux::Level::Object& label = level.objects.at("0000.00005 label");
    ASSERT_TRUE(label.text && label.font);
    EXPECT_EQ(label.text->getString().toAnsiString(), "Hello");
    EXPECT_EQ(label.text->getCharacterSize(), 12u);
    EXPECT_EQ(label.text->getStyle(), sf::Text::Bold);
    bool musicReported = false;
    // Any report line that contains "music" in quotes counts.
    for (const std::string& line : files.report) musicReported |= line.find("\"music\"") != std::string::npos;
    EXPECT_TRUE(musicReported);
}

TEST_F(Tiled, ExportReadsBackWithTheSameCells) {
    const fs::path dir = fs::absolute("roundtrip");
    fs::remove_all(dir);
    const auto side = [](const rux::Level&) { return std::string("#1.0"); };
    std::vector<std::string> report;
    std::string error;
    // The project is imported first so there is a level to export. The source map is also read
    // directly, to compare against.
    ASSERT_TRUE(tiled::ImportProject(Maps() / "objects.tmx", dir / "P" / "objects", "", side, report, error)) << error;
    tiled::Map original;
    ASSERT_TRUE(tiled::LoadMap(Maps() / "objects.tmx", original, error));
    for (const char* form : {"out.tmx", "out.tmj"}) {
        // Beside the project, so that the images the map names lie below it.
        ASSERT_TRUE(tiled::ExportProject(dir / "P" / "objects.rux", dir / "P" / form, report, error)) << error;
        tiled::Map back;
        // Each written form is read back by the same reader as any Tiled map.
        ASSERT_TRUE(tiled::LoadMap(dir / "P" / form, back, error)) << error;
        EXPECT_EQ(back.tileSize, original.tileSize);
        EXPECT_EQ(back.size, original.size) << form;
        // The level's layers go out under their names.
        const tiled::Layer* ground = FindLayer(back.layers, "ground");
        ASSERT_TRUE(ground) << form;
        // The animated tile (gid 7) goes out as itself, its tileset keeping the animation.
        EXPECT_EQ(ground->gids, FindLayer(original.layers, "ground")->gids) << form;
        const tiled::Tileset* terrain = nullptr;
        for (const tiled::Tileset& t : back.tilesets)
            if (t.firstGid <= 7 && (!terrain || t.firstGid > terrain->firstGid)) terrain = &t;
        ASSERT_TRUE(terrain) << form;
        // Tiles are keyed by local id, which is the gid minus the tileset's first gid.
        const auto animated = terrain->tiles.find(7 - terrain->firstGid);
        ASSERT_NE(animated, terrain->tiles.end()) << form;
        ASSERT_EQ(animated->second.animation.size(), 2u) << form;
        // Frames name local tile ids, and the first frame must be tile 9.
        EXPECT_EQ(animated->second.animation[0].tileId, 9u) << form;
        // The level keeps opacity as a colour alpha from 0 to 255 (0.6 became 153 above), so the
        // value is compared within 0.01.
        EXPECT_NEAR(ground->opacity, 0.7f, 0.01f);
        // Tile objects keep their flips and rotation; the template's properties came along.
        std::size_t withValue = 0;
        const tiled::Object *hero = nullptr, *turned = nullptr;
        for (const tiled::Layer& l : back.layers)
            for (const tiled::Object& o : l.objects) {
                // Objects are found by their imported names, which the export writes out
                // unchanged.
                if (o.name == "0003.00001 object 2") hero = &o;
                if (o.name == "0003.00005 gem") turned = &o;
                for (const tiled::Property& p : o.properties) withValue += p.name == "value" && p.value == "10";
            }
        EXPECT_EQ(withValue, 2u) << form;
        ASSERT_TRUE(hero) << form;
        EXPECT_TRUE(hero->gid & tiled::c_flipHorizontal);
        EXPECT_FALSE(hero->gid & tiled::c_flipVertical);
        EXPECT_FLOAT_EQ(hero->x, 60);
        EXPECT_FLOAT_EQ(hero->y, 110);
        EXPECT_FLOAT_EQ(hero->width, 36);
        EXPECT_FLOAT_EQ(hero->height, 60);
        // The hair the import leans sprites by to meet Tiled's rounding goes out again.
        ASSERT_TRUE(turned) << form;
        EXPECT_FLOAT_EQ(turned->x, 170);
        EXPECT_FLOAT_EQ(turned->y, 150);
        EXPECT_FLOAT_EQ(turned->rotation, 315);
    }
    // Each tileset is written beside the map, in a file named out- followed by the tileset's name.
    EXPECT_TRUE(fs::exists(dir / "P" / "out-terrain-tiles.tsx"));
    EXPECT_TRUE(fs::exists(dir / "P" / "out-sprites.tsx"));
}

} // namespace

TEST_F(Tiled, TileDataImportsAndReadsBackThroughTiled) {
    const fs::path dir = fs::absolute("tiledata");
    fs::remove_all(dir);
    const auto side = [](const rux::Level&) { return std::string("#1.0"); };
    std::vector<std::string> report;
    std::string error;
    // Importing the animated map must not produce any report line that mentions "first frame".
    ASSERT_TRUE(tiled::ImportProject(Maps() / "animated.tmx", dir / "P" / "sea", "", side, report, error)) << error;
    for (const std::string& line : report) EXPECT_EQ(line.find("first frame"), std::string::npos) << line;
    rux::Level level;
    ASSERT_TRUE(level.loadFromFile(dir / "P" / "sea.rux")) << level.getLoadError();
    // A single tileset is expected. Its four tiles with data include ids 0, 1 and 4, so the ids
    // are not contiguous.
    ASSERT_EQ(level.tileSets.size(), 1u);
    const rux::TileSet& set = level.tileSets.begin()->second;
    ASSERT_EQ(set.tiles.size(), 4u);
    EXPECT_EQ(set.tiles.at(0).type, "water");
    // Each frame keeps its tile and its own duration: 100, 250 and 50.
    EXPECT_EQ(set.tiles.at(0).animation, (std::vector<rux::TileFrame>{{1, 100}, {2, 250}, {3, 50}}));
    const std::vector<rux::TileShape>& slope = set.tiles.at(1).shapes;
    ASSERT_EQ(slope.size(), 3u);
    EXPECT_EQ(slope[0].kind, rux::TileShape::Kind::Polygon);
    EXPECT_EQ(slope[0].points, (std::vector<sf::Vector2f>{{0, 16}, {16, 0}, {16, 16}}));
    EXPECT_EQ(slope[1].kind, rux::TileShape::Kind::Ellipse);
    EXPECT_EQ(slope[1].rect, sf::FloatRect(4, 2, 6, 5));
    EXPECT_EQ(slope[2].kind, rux::TileShape::Kind::Point);
    EXPECT_EQ(slope[2].name, "spawn");
    ASSERT_EQ(set.tiles.at(4).properties.size(), 2u);
    // Properties keep their order, and the second one is the number 1.5.
    EXPECT_EQ(set.tiles.at(4).properties[1].number, 1.5);

    // RUX's export, read by Tiled itself, holds the same data.
    ASSERT_TRUE(tiled::ExportProject(dir / "P" / "sea.rux", dir / "P" / "out.tmx", report, error)) << error;
    fs::path tsx;
    // The export writes its tilesets as .tsx files beside the map. The last one the listing yields
    // is taken, and at least one must exist.
    for (const auto& e : fs::directory_iterator(dir / "P"))
        if (e.path().extension() == ".tsx") tsx = e.path();
    ASSERT_FALSE(tsx.empty());
    const std::string convert = "mkdir -p -m 700 tiled-home && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=tiled-home"
                                " XDG_CONFIG_HOME=tiled-home tiled --export-tileset json " + tsx.string() + " " +
                                (dir / "back.tsj").string() + " 2>/dev/null";
    // Tiled converts that tileset into back.tsj in the test folder, and the conversion must
    // succeed.
    ASSERT_EQ(std::system(convert.c_str()), 0);
    // A lambda lets original be const. It uses EXPECT rather than ASSERT because gtest's fatal
    // assertions only work in functions that return void.
    const tiled::Map original = [&] {
        tiled::Map m;
        EXPECT_TRUE(tiled::LoadMap(Maps() / "animated.tmx", m, error)) << error;
        return m;
    }();
    // Read through a map that names it, as games would.
    Write(dir / "back.tmj", R"({"type": "map", "orientation": "orthogonal", "renderorder": "right-down", "width": 1,
        "height": 1, "tilewidth": 16, "tileheight": 16, "infinite": false, "layers": [],
        "tilesets": [{"firstgid": 1, "source": "back.tsj"}]})");
    tiled::Map read;
    // The map names back.tsj relative to itself, and both files sit in the tiledata folder.
    ASSERT_TRUE(tiled::LoadMap(dir / "back.tmj", read, error)) << error;
    ASSERT_EQ(read.tilesets.size(), 1u);
    const tiled::Tileset& back = read.tilesets[0];
    const tiled::Tileset& want = original.tilesets.at(0);
    // Every tile that has data in the source tileset must come back under the same id.
    ASSERT_EQ(back.tiles.size(), want.tiles.size());
    for (const auto& [id, tile] : want.tiles) {
        const tiled::Tile& got = back.tiles.at(id);
        EXPECT_EQ(got.type, tile.type) << id;
        ASSERT_EQ(got.animation.size(), tile.animation.size()) << id;
        for (std::size_t i = 0; i < tile.animation.size(); ++i) {
            EXPECT_EQ(got.animation[i].tileId, tile.animation[i].tileId) << id;
            EXPECT_EQ(got.animation[i].duration, tile.animation[i].duration) << id;
        }
        // Tiled lists properties by name.
        auto byName = [](tiled::Properties p) {
            // p is taken by value, so the sort reorders a copy and leaves both tilesets unchanged.
            std::sort(p.begin(), p.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
            std::vector<std::string> out;
            // Numbers are compared as numbers: JSON readers spell them their own way.
            for (const auto& x : p)
                out.push_back(x.name + ":" + x.type + "=" + (x.type == "float" ? std::to_string(std::stod(x.value)) : x.value));
            return out;
        };
        EXPECT_EQ(byName(got.properties), byName(tile.properties)) << id;
        ASSERT_EQ(got.shapes.size(), tile.shapes.size()) << id;
        for (std::size_t i = 0; i < tile.shapes.size(); ++i) {
            // Shapes are matched by position in the list, so their order must survive the round
            // trip.
            const tiled::Object &a = got.shapes[i], &b = tile.shapes[i];
            EXPECT_EQ(a.shape, b.shape) << id;
            EXPECT_EQ(a.name, b.name) << id;
            // A polygon may be placed at another point; its corners are where they were.
            std::vector<sf::Vector2f> pa, pb;
            // Corners are made absolute by adding the shape's position. A corner at (16, 0) of a
            // shape placed at (0, 0) then equals a corner at (0, 0) of one placed at (16, 0).
            for (const sf::Vector2f& p : a.points) pa.push_back({a.x + p.x, a.y + p.y});
            for (const sf::Vector2f& p : b.points) pb.push_back({b.x + p.x, b.y + p.y});
            EXPECT_EQ(pa, pb) << id;
            // A shape without points is compared by its position and size instead.
            if (b.points.empty()) EXPECT_EQ(sf::FloatRect(a.x, a.y, a.width, a.height), sf::FloatRect(b.x, b.y, b.width, b.height)) << id;
        }
    }
}
