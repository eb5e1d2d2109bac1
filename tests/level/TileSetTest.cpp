// Tile data of atlases: the tile sets in level files (and damaged ones), animations as the
// level's clock shows them, outlines of filled squares, collision of tile maps and the JSON export.
#include "Helpers.hpp"
#include "level/Binary.hpp"
#include "level/JSON.hpp"
#include "level/LevelJson.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <gtest/gtest.h>

using namespace rux;

namespace {

// Thin wrappers over the shared helpers, so the tests read Save and Load.
std::string Save(const Level& level) { return testing_rux::SaveLevel(level); }
bool Load(Level& level, const std::string& bytes) { return testing_rux::LoadLevel(level, bytes); }

// A level with one 4 x 2 tile map on the asset "atlas.png" (a texture of `atlas`).
Level& MapLevel(Level& level, const sf::Texture& atlas) {
    Level::AssetObject& a = level.assets["atlas.png"];
    a.path = "atlas.png";
    a.type = ObjectType::Texture;
    Level::Object& o = level.objects["map"];
    // UseTileMap gets the asset record; the texture pointer is then set directly because no atlas
    // file is on disk.
    o.UseTileMap(a);
    o.tileMap->texture = &atlas;
    o.tileMap->count = {4, 2};
    o.tileMap->textureTileSize = {10, 10};
    o.tileMap->ResizeBuffer();
    o.color = {1, 1, 1, 1};
    return level;
}

// Tile 1 is animated over 100 + 250 + 50 = 400 ms and carries one integer property. Tile 5 has one
// shape of each kind, and only the full-cell rectangle and the point are named.
TileSet SampleSet() {
    TileSet set;
    set.cellSize = {10, 10};
    TileData& water = set.tiles[1];
    water.type = "water";
    water.animation = {{1, 100}, {2, 250}, {3, 50}};
    CustomProperty p;
    p.name = "depth";
    p.type = CustomProperty::Type::Integer;
    p.integer = 3;
    water.properties.push_back(p);
    TileData& wall = set.tiles[5];
    wall.shapes.push_back({TileShape::Kind::Rectangle, {0, 0, 10, 10}, {}, "solid"});
    wall.shapes.push_back({TileShape::Kind::Ellipse, {2, 2, 4, 6}, {}, ""});
    wall.shapes.push_back({TileShape::Kind::Polygon, {}, {{0, 0}, {10, 0}, {5, 8}}, ""});
    wall.shapes.push_back({TileShape::Kind::Point, {5, 5, 0, 0}, {}, "spawn"});
    return set;
}

} // namespace

// The version tag at bytes 4..7 is "#1.7" without tile data and "#1.10" (one byte longer) with it.
// A set of default TileData counts as none, so the bytes match the plain save.
TEST(TileSetFile, TileDataComesBackAndLevelsWithoutKeepTheirBytes) {
    testing_rux::Headless headless;
    Level level;
    MapLevel(level, testing_rux::WhiteTexture<40, 10>());
    const std::string plain = Save(level);
    EXPECT_EQ(plain.substr(4, 4), "#1.7");
    // A tile set holding only empty cells is no tile data.
    level.tileSets["atlas.png"].tiles[3] = TileData{};
    EXPECT_EQ(Save(level), plain);

    level.tileSets["atlas.png"] = SampleSet();
    const std::string withData = Save(level);
    EXPECT_EQ(withData.substr(4, 5), "#1.10");
    Level back;
    ASSERT_TRUE(Load(back, withData)) << back.getLoadError();
    ASSERT_EQ(back.tileSets.count("atlas.png"), 1u);
    EXPECT_TRUE(back.tileSets.at("atlas.png") == level.tileSets.at("atlas.png"));
    // The atlas file is missing here, so the map's record differs; the tile sets end both files alike.
    std::string sets;
    // Encodes the tile sets alone, for comparing them with the tail of both saved files.
    PutTileSets(sets, level.tileSets);
    const std::string again = Save(back);
    ASSERT_GT(again.size(), sets.size());
    EXPECT_EQ(again.substr(again.size() - sets.size()), sets);
    EXPECT_EQ(withData.substr(withData.size() - sets.size()), sets);
    // The layers saved before the tile sets read back too.
    level.layers.byZ[2].name = "Ground";
    ASSERT_TRUE(Load(back, Save(level)));
    EXPECT_EQ(back.layers.displayName(2), "Ground");
}

TEST(TileSetFile, DamagedTileSetsAreRefusedWithAMessage) {
    testing_rux::Headless headless;
    Level level;
    MapLevel(level, testing_rux::WhiteTexture<40, 10>());
    level.tileSets["atlas.png"] = SampleSet();
    const std::string good = Save(level);
    // Every cut of the tile set records fails cleanly, never reading past the end.
    const std::size_t tableStart = good.size() - 200;
    for (std::size_t cut = tableStart; cut < good.size(); cut += 7) {
        Level l;
        testing_rux::ErrCapture err;
        EXPECT_FALSE(Load(l, good.substr(0, cut))) << cut;
        EXPECT_FALSE(l.getLoadError().empty());
    }
    std::string unknownKind = good;
    // The byte five before the name "solid" is the one the loader reports as the shape's kind, as
    // the expected message "unknown kind 9" shows.
    const std::size_t kind = unknownKind.find("solid") - 5;
    unknownKind[kind] = 9;
    Level l;
    testing_rux::ErrCapture err;
    EXPECT_FALSE(Load(l, unknownKind));
    EXPECT_NE(l.getLoadError().find("unknown kind 9"), std::string::npos) << l.getLoadError();
}

// RepairTileSet gets 8 atlas cells here and must report one repair per case. A frame id of 8 is
// past cells 0..7, and durations of 0 or less become 1 ms. Bad shapes are dropped.
TEST(TileSetRepair, BadValuesAreSetRightOrDroppedWithALine) {
    struct Case {
        const char* what;
        TileData tile;
        std::size_t frames, shapes;
        const char* line;
    };
    auto shape = [](TileShape::Kind k, sf::FloatRect r, std::vector<sf::Vector2f> p = {}) {
        return TileShape{k, r, std::move(p), ""};
    };
    const Case cases[] = {
        {"frame past the atlas", {{{3, 100}, {8, 100}}, {}, "t", {}}, 1, 0, "past the atlas's 8 cells"},
        {"zero duration", {{{3, 0}}, {}, "t", {}}, 1, 0, "0 ms set to 1 ms"},
        {"negative duration", {{{3, -5}}, {}, "t", {}}, 1, 0, "-5 ms set to 1 ms"},
        {"two-point polygon", {{}, {shape(TileShape::Kind::Polygon, {}, {{0, 0}, {4, 4}})}, "t", {}}, 0, 0,
         "fewer than 3 points"},
        {"crossing polygon", {{}, {shape(TileShape::Kind::Polygon, {}, {{0, 0}, {8, 8}, {8, 0}, {0, 8}})}, "t", {}}, 0,
         0, "edges cross"},
        {"far outside", {{}, {shape(TileShape::Kind::Rectangle, {30, 0, 4, 4})}, "t", {}}, 0, 0, "outside its cell"},
        {"not a number", {{}, {shape(TileShape::Kind::Point, {NAN, 0, 0, 0})}, "t", {}}, 0, 0, "not a number"},
    };
    for (const Case& c : cases) {
        TileSet set;
        set.cellSize = {10, 10};
        set.tiles[0] = c.tile;
        testing_rux::ErrCapture err;
        EXPECT_EQ(RepairTileSet(set, 8, "Tiles"), 1u) << c.what;
        EXPECT_EQ(set.tiles[0].animation.size(), c.frames) << c.what;
        EXPECT_EQ(set.tiles[0].shapes.size(), c.shapes) << c.what;
        EXPECT_NE(err.text().find(c.line), std::string::npos) << c.what << ": " << err.text();
        if (c.frames) EXPECT_GE(set.tiles[0].animation[0].duration, 1);
    }
    // A box of negative size is turned round, and a polygon that stays inside is kept.
    TileSet set;
    set.cellSize = {10, 10};
    set.tiles[0].shapes = {shape(TileShape::Kind::Rectangle, {8, 8, -4, -6}),
                           shape(TileShape::Kind::Polygon, {}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}})};
    // With no animation frames, the atlas cell count of 0 is not checked, and neither shape needs
    // a line: the box is turned round in place.
    EXPECT_EQ(RepairTileSet(set, 0, "Tiles"), 0u);
    // {8, 8, -4, -6} spans x 4..8 and y 2..8, so left 4, top 2, size 4 x 6.
    EXPECT_EQ(set.tiles[0].shapes[0].rect, sf::FloatRect(4, 2, 4, 6));
    EXPECT_EQ(set.tiles[0].shapes.size(), 2u);
}

// Frames end at 100, 350 and 400 ms, and each time is inclusive, so 401 is frame 0 of the next
// round. A nonzero multiple of 400, such as 400000, shows the last frame.
TEST(TileAnimation, FramesFollowTheLevelClockAsTiledCountsThem) {
    TileData t;
    t.animation = {{1, 100}, {2, 250}, {3, 50}};
    // A frame shows through the millisecond its time ends; the round is 400 ms.
    const std::pair<std::uint64_t, std::size_t> at[] = {{0, 0},   {100, 0},  {101, 1},  {350, 1}, {351, 2},
                                                         {400, 2}, {401, 0},  {500, 0},  {501, 1}, {400000, 2},
                                                         {400001, 0}};
    for (const auto& [ms, frame] : at) EXPECT_EQ(t.frameAt(ms), frame) << ms;

    Level level;
    level.tileSets["a.png"].tiles[1] = t;
    // At 0 the next change is at 101, 101 ms away. After 100 ms it is 1 ms away, and the 1.5 ms
    // step crosses it, so advanceAnimations reports a change and the time reads 101. Frame 1 then
    // shows until 350, so the next change is at 351, 250 ms away. At 400 it is 1 ms away.
    EXPECT_EQ(level.untilNextFrame(), 101u);
    EXPECT_FALSE(level.advanceAnimations(sf::milliseconds(100)));
    EXPECT_EQ(level.untilNextFrame(), 1u);
    EXPECT_TRUE(level.advanceAnimations(sf::microseconds(1500)));
    EXPECT_EQ(level.animationTime(), 101u);
    EXPECT_EQ(level.untilNextFrame(), 250u);
    level.setAnimationTime(400);
    EXPECT_EQ(level.untilNextFrame(), 1u);
}

// Tile 0 is animated 1, 2 (green then blue). Cells (0, 0) and (3, 1) both show tile 0, and cell
// (1, 0) shows unanimated tile 3 (white) as the control.
TEST(TileAnimation, EveryCellShowingTheTileChangesTogether) {
    // Atlas of four 10 x 10 cells: red, green, blue, white.
    sf::Image img;
    img.create(40, 10);
    const sf::Color colours[] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::White};
    for (unsigned x = 0; x < 40; ++x)
        for (unsigned y = 0; y < 10; ++y) img.setPixel(x, y, colours[x / 10]);
    sf::Texture atlas;
    ASSERT_TRUE(atlas.loadFromImage(img));
    Level level;
    MapLevel(level, atlas);
    TileMap& map = *level.objects["map"].tileMap;
    map.setTile(0, 0, 0);
    map.setTile(3, 1, 0);
    map.setTile(1, 0, 3);
    level.tileSets["atlas.png"].tiles[0].animation = {{1, 100}, {2, 100}};
    auto shot = [&] {
        sf::RenderTexture rt;
        EXPECT_TRUE(rt.create(40, 20));
        rt.setView(sf::View(sf::FloatRect(0, 0, 40, 20)));
        rt.clear(sf::Color::Black);
        rt.draw(level);
        rt.display();
        return rt.getTexture().copyToImage();
    };
    sf::Image a = shot();
    EXPECT_EQ(a.getPixel(5, 5), sf::Color::Green);
    EXPECT_EQ(a.getPixel(35, 15), sf::Color::Green);
    EXPECT_EQ(a.getPixel(15, 5), sf::Color::White);
    // 150 ms is past the 100 ms of frame 0, so frame 1 (cell 2, blue) shows.
    level.advanceAnimations(sf::milliseconds(150));
    a = shot();
    EXPECT_EQ(a.getPixel(5, 5), sf::Color::Blue);
    EXPECT_EQ(a.getPixel(35, 15), sf::Color::Blue);
    EXPECT_EQ(a.getPixel(15, 5), sf::Color::White);
    // Without the tile set the cells show their own tile again.
    level.tileSets.clear();
    a = shot();
    EXPECT_EQ(a.getPixel(5, 5), sf::Color::Red);
}

// Cells are row-major, so {1, 0, 1, 1} is an L. Straight runs merge into one edge, so a row of
// three still has 4 points. A ring's outer loop takes in its hole's area, 9, and each hole loop
// has negative area.
TEST(Outlines, SquaresBecomeIslandsWithHoles) {
    struct Case {
        const char* what;
        unsigned w, h;
        std::vector<std::uint8_t> cells;
        std::size_t islands, holes, outerPoints;
        double area;
    };
    const Case cases[] = {
        {"one square", 1, 1, {1}, 1, 0, 4, 1},
        {"a row merges", 3, 1, {1, 1, 1}, 1, 0, 4, 3},
        {"an L", 2, 2, {1, 0, 1, 1}, 1, 0, 6, 3},
        {"corner-touching squares stay apart", 2, 2, {1, 0, 0, 1}, 2, 0, 4, 1},
        {"a ring", 3, 3, {1, 1, 1, 1, 0, 1, 1, 1, 1}, 1, 1, 4, 9},
        {"nothing", 2, 2, {0, 0, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Outline> o = TraceGrid(c.cells, c.w, c.h);
        ASSERT_EQ(o.size(), c.islands) << c.what;
        if (o.empty()) continue;
        EXPECT_EQ(o[0].holes.size(), c.holes) << c.what;
        EXPECT_EQ(o[0].outer.size(), c.outerPoints) << c.what;
        EXPECT_DOUBLE_EQ(LoopArea(o[0].outer), c.area) << c.what;
        for (const auto& hole : o[0].holes) EXPECT_LT(LoopArea(hole), 0) << c.what;
    }
}

// Tiles are 20 units from cells of 10, so a scale of 2. Three full cells merge into one L of 3 *
// 400 units whose first point is the map's position.
TEST(TileCollision, FullCellsMergeAndOtherShapesArePlacedWithFlipsAndTransform) {
    testing_rux::Headless headless;
    TileMap map;
    map.count = {3, 2};
    map.tileSize = {20, 20};
    map.textureTileSize = {10, 10};
    map.ResizeBuffer();
    TileSet set;
    set.cellSize = {10, 10};
    set.tiles[1].shapes = {{TileShape::Kind::Rectangle, {0, 0, 10, 10}, {}, ""}};
    set.tiles[2].shapes = {{TileShape::Kind::Polygon, {}, {{0, 0}, {4, 0}, {0, 2}}, "slope"}};
    map.setTile(0, 0, 1);
    map.setTile(1, 0, 1);
    map.setTile(1, 1, 1);
    map.setTile(2, 1, 2, TileMap::FlipHorizontal);
    map.setPosition(100, 50);
    const TileMapCollision c = CollisionOf(map, set);
    ASSERT_EQ(c.outlines.size(), 1u);
    EXPECT_EQ(c.outlines[0].outer.size(), 6u); // an L of three cells
    EXPECT_EQ(c.outlines[0].outer[0], sf::Vector2f(100, 50));
    EXPECT_DOUBLE_EQ(LoopArea(c.outlines[0].outer), 3 * 400.0);
    ASSERT_EQ(c.shapes.size(), 1u);
    EXPECT_EQ(c.shapes[0].name, "slope");
    EXPECT_EQ(c.shapes[0].cell, sf::Vector2u(2, 1));
    // Mirrored in its cell: (0, 0) of the atlas cell is the cell's right edge.
    const std::vector<sf::Vector2f> want{{100 + 60, 50 + 20}, {100 + 52, 50 + 20}, {100 + 60, 50 + 24}};
    EXPECT_EQ(c.shapes[0].points, want);
    // An empty cell has no shapes.
    map.setTile(2, 1, 2, TileMap::Empty);
    EXPECT_TRUE(CellShapes(map, set, 2, 1).empty());
}

// Tile 5 at (0, 0) gives the wall's shapes. Its full rectangle becomes the 10 x 10 outline, and
// the other three become collision shapes, so index 2 is the point "spawn". In the export tiles[0]
// is tile 1 and tiles[1] is tile 5, whose shape 2 is the polygon.
TEST(TileSetJson, ExportCarriesTheDataAndTheCollision) {
    testing_rux::Headless headless;
    Level level;
    MapLevel(level, testing_rux::WhiteTexture<40, 10>());
    level.objects["map"].tileMap->setTile(0, 0, 5);
    level.tileSets["atlas.png"] = SampleSet();
    const JSON doc = LevelJsonTable(level);
    auto at = [&](const std::string& key) {
        const std::string* v = doc.find(key);
        return v ? *v : "<absent>";
    };
    EXPECT_EQ(at("rux-ver"), "#1.10");
    EXPECT_EQ(at("tile-set-count"), "1");
    EXPECT_EQ(at("tile-sets[0].atlas"), "atlas.png");
    EXPECT_EQ(at("tile-sets[0].tiles[0].animation"), "1,100;2,250;3,50");
    EXPECT_EQ(at("tile-sets[0].tiles[0].type"), "water");
    EXPECT_EQ(at("tile-sets[0].tiles[1].shape-2-kind"), "polygon");
    EXPECT_EQ(at("objects[0].collision-outline-count"), "1");
    EXPECT_EQ(at("objects[0].collision-outline-0-outer"),
              "0.000000,0.000000;10.000000,0.000000;10.000000,10.000000;0.000000,10.000000");
    EXPECT_EQ(at("objects[0].collision-shape-count"), "3");
    EXPECT_EQ(at("objects[0].collision-shape-2-name"), "spawn");
    // A level without tile data has none of these keys.
    level.tileSets.clear();
    // The outline key is absent, not zero, once the level has no tile sets.
    EXPECT_EQ(LevelJsonTable(level).find("objects[0].collision-outline-count"), nullptr);
}
