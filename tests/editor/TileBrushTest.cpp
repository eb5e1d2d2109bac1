// The tile brush (turns, flips, stamps, rectangles, the eraser) and the terrain brush.
#include "editor/PropertyEdit.hpp"
#include "editor/Terrain.hpp"
#include "editor/TileBrush.hpp"
#include "SceneFixture.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

using rux::TerrainSet;
using rux::TileBrush;
using rux::TileMap;
using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {

// An empty map of w×h cells. ResizeBuffer sizes the tile storage to count, which the tests index
// as tiles[x][y].
TileMap Blank(unsigned w, unsigned h) {
    TileMap m;
    m.count = {w, h};
    m.ResizeBuffer();
    return m;
}

TEST(TileBrush, TurnsAndFlipsComposeLikeTheDrawing) {
    // A quarter turn clockwise is the diagonal flip plus the horizontal one, as drawn.
    EXPECT_EQ(rux::TurnFlagsClockwise(0), TileMap::FlipDiagonal | TileMap::FlipHorizontal);
    EXPECT_EQ(rux::TurnFlagsCounterClockwise(0), TileMap::FlipDiagonal | TileMap::FlipVertical);
    std::set<std::uint8_t> seen;
    // Runs over all 16 flag values. Four clockwise turns return to the start, and a
    // counter-clockwise turn undoes a clockwise one. A horizontal flip is its own inverse, and the
    // Empty bit passes through a turn unchanged.
    for (std::uint8_t f = 0; f < 16; ++f) {
        std::uint8_t g = f;
        for (int i = 0; i < 4; ++i) g = rux::TurnFlagsClockwise(g);
        EXPECT_EQ(g, f) << int(f);
        EXPECT_EQ(rux::TurnFlagsCounterClockwise(rux::TurnFlagsClockwise(f)), f) << int(f);
        EXPECT_EQ(rux::FlipFlagsHorizontally(rux::FlipFlagsHorizontally(f)), f) << int(f);
        // Two mirrors make a half turn.
        EXPECT_EQ(rux::FlipFlagsVertically(rux::FlipFlagsHorizontally(f)),
                  rux::TurnFlagsClockwise(rux::TurnFlagsClockwise(f))) << int(f);
        EXPECT_EQ(rux::TurnFlagsClockwise(f) & TileMap::Empty, f & TileMap::Empty);
        // The 8 values below 8, each flipped vertically and then turned, give 8 different results,
        // so no two orientations collapse into one.
        if (f < 8) seen.insert(rux::TurnFlagsClockwise(rux::FlipFlagsVertically(f)));
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(TileBrush, StampsArePickedTurnedAndLaidDown) {
    TileMap map = Blank(6, 4);
    map.setTile(0, 0, 1);
    map.setTile(1, 0, 2, TileMap::FlipVertical);
    TileBrush brush;
    brush.pick(map, {1, 0}, {0, 0}); // corners in any order
    ASSERT_EQ(brush.size, sf::Vector2u(2, 1));
    brush.turnClockwise(); // [1 2] becomes 1 above 2
    ASSERT_EQ(brush.size, sf::Vector2u(1, 2));
    EXPECT_EQ(brush.idAt(0, 0), 1);
    EXPECT_EQ(brush.idAt(0, 1), 2);
    // The turned tile's own flags turn with it.
    EXPECT_EQ(brush.flagsAt(0, 1), rux::TurnFlagsClockwise(TileMap::FlipVertical));
    brush.turnCounterClockwise();
    brush.flipHorizontally(); // [2 1], each mirrored
    EXPECT_EQ(brush.idAt(0, 0), 2);
    EXPECT_EQ(brush.flagsAt(0, 0), TileMap::FlipVertical | TileMap::FlipHorizontal);
    // Painting the 2×1 stamp at {4, 3} writes 2 at x 4 and 1 at x 5. The result counts changed
    // cells.
    EXPECT_EQ(brush.paint(map, {4, 3}), 2u);
    EXPECT_EQ(map.tiles[4][3], 2);
    EXPECT_EQ(map.tiles[5][3], 1);
    // At {5, 3} only the stamp's first cell fits inside the 6-wide map.
    EXPECT_EQ(brush.paint(map, {5, 3}), 1u) << "cut at the map's edge";
    EXPECT_EQ(brush.paint(map, {5, 3}), 0u) << "nothing changes twice";

    // A rectangle repeats the stamp from its top-left corner; the eraser empties.
    EXPECT_EQ(brush.fill(map, {3, 2}, {0, 1}), 8u);
    EXPECT_EQ(map.tiles[0][1], 2);
    EXPECT_EQ(map.tiles[1][1], 1);
    EXPECT_EQ(map.tiles[2][2], 2);
    brush.tool = TileBrush::Tool::Erase;
    EXPECT_EQ(brush.paint(map, {0, 1}), 1u);
    EXPECT_EQ(map.getTileFlags(0, 1), TileMap::Empty);

    // Atlas cells 5..6 and 9..10 of an atlas 4 cells wide.
    brush.pickAtlas(4, {1, 1}, {2, 2});
    EXPECT_EQ(brush.size, sf::Vector2u(2, 2));
    EXPECT_EQ(brush.idAt(0, 0), 5);
    EXPECT_EQ(brush.idAt(1, 0), 6);
    EXPECT_EQ(brush.idAt(0, 1), 9);
}

TEST(Terrain, PatternsOfBothLayouts) {
    using L = TerrainSet::Layout;
    std::set<unsigned> blob, corner;
    // All 256 mask bytes must reach exactly 47 patterns numbered 0..46 for Blob47, and 16 for
    // Corner16, with the full mask at the last index.
    for (int m = 0; m < 256; ++m) {
        blob.insert(TerrainSet::PatternIndex(L::Blob47, std::uint8_t(m)));
        corner.insert(TerrainSet::PatternIndex(L::Corner16, std::uint8_t(m)));
    }
    EXPECT_EQ(blob.size(), 47u);
    EXPECT_EQ(*blob.rbegin(), 46u);
    EXPECT_EQ(corner.size(), 16u);
    EXPECT_EQ(TerrainSet::PatternIndex(L::Blob47, 0), 0u);
    EXPECT_EQ(TerrainSet::PatternIndex(L::Blob47, 255), 46u);
    EXPECT_EQ(TerrainSet::PatternIndex(L::Corner16, 255), 15u);
    // A corner without both its sides does not count.
    EXPECT_EQ(TerrainSet::PatternIndex(L::Blob47, 2), TerrainSet::PatternIndex(L::Blob47, 0));
    // A preset's cells start from the given first id.
    EXPECT_EQ(TerrainSet::Preset(L::Corner16, 10).cells.front(), 10);
    rux::TerrainSets sets;
    // A default TerrainSets holds a set named blob47, and find returns null for an unknown name.
    EXPECT_NE(sets.find("blob47"), nullptr);
    EXPECT_EQ(sets.find("lava"), nullptr);
}

TEST(Terrain, TheSameShapeInAnyStrokeOrderGivesTheSameMap) {
    // A blob with a hole, a spur and diagonal contacts, painted then partly erased.
    std::vector<sf::Vector2u> paint, erase;
    // Cells where (7x + 3y) mod 5 is 0 are left out, which makes holes. For example, (5, 5) gives
    // 35 + 15 = 50 and is skipped. The diagonal run from (12, 12) adds the spur.
    for (unsigned x = 2; x < 12; ++x)
        for (unsigned y = 3; y < 9; ++y)
            if ((x * 7 + y * 3) % 5 != 0) paint.push_back({x, y});
    for (unsigned i = 0; i < 6; ++i) paint.push_back({12 + i, 12 + i});
    erase = {paint[5], paint[17], paint[30], {14, 14}};
    for (const auto layout : {TerrainSet::Layout::Blob47, TerrainSet::Layout::Corner16}) {
        const TerrainSet set = TerrainSet::Preset(layout, 3);
        // A fixed seed makes the 100 orders the same on every run.
        std::mt19937 random(7);
        std::vector<std::vector<std::uint16_t>> first;
        std::vector<std::vector<std::uint8_t>> firstFlags;
        for (int order = 0; order < 100; ++order) {
            TileMap map = Blank(20, 20);
            // Strokes in any order: paints and erases interleaved, an erased cell painted
            // first (and again) in some orders, so only the final shape is shared.
            struct Stroke { sf::Vector2u cell; bool paint; };
            std::vector<Stroke> strokes;
            for (const auto c : paint) strokes.push_back({c, true});
            std::shuffle(strokes.begin(), strokes.end(), random);
            for (const auto c : erase) {
                // Each erase goes at a random place but never before the paint of its cell, so
                // every erased cell ends empty.
                const auto at = strokes.begin() + static_cast<long>(random() % strokes.size());
                const auto after = std::find_if(strokes.begin(), strokes.end(),
                                                [&](const Stroke& s) { return s.cell == c && s.paint; });
                strokes.insert(std::max(at, after + 1), {c, false});
            }
            for (const Stroke& s : strokes) rux::PaintTerrain(map, set, s.cell, s.paint);
            // The first order is the reference, and each later order must give identical tile ids
            // and cell flags.
            if (order == 0) {
                first = map.tiles;
                firstFlags = map.cellFlags;
                EXPECT_EQ(map.getTileFlags(paint[5].x, paint[5].y), TileMap::Empty);
                continue;
            }
            ASSERT_EQ(map.tiles, first) << "order " << order;
            ASSERT_EQ(map.cellFlags, firstFlags) << "order " << order;
        }
    }
}

TEST_F(SceneTest, TerrainSetsAreKeptInTheProjectFolder) {
    rux::TerrainSets sets;
    TerrainSet grass = TerrainSet::Preset(TerrainSet::Layout::Corner16, 4);
    grass.name = "grass";
    grass.atlas = "tex.png";
    grass.cells[15] = 99;
    sets.sets.push_back(grass);
    ASSERT_TRUE(sets.save(scene.state.projectFolder));
    rux::TerrainSets back;
    ASSERT_TRUE(back.load(scene.state.projectFolder));
    ASSERT_EQ(back.sets.size(), 1u);
    EXPECT_EQ(back.sets[0].cells, grass.cells);
    EXPECT_EQ(back.sets[0].atlas, "tex.png");
    // A full cells list of 0..15, so that each damaged text below fails for one reason only.
    const std::string cells = "\"cells\":\"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\"";
    const struct {
        std::string text, error;
    } damaged[] = {
        {"{\"count\":\"1\",\"sets\":[{\"name\":\"x\"}]}", "incomplete"},
        // Written without its name, an unnamed set would not read back.
        {"{\"count\":1,\"sets\":[{\"name\":\"\",\"layout\":\"corner16\"," + cells + "}]}", "has no name"},
        {"{\"count\":1,\"sets\":[{\"name\":\"x\",\"layout\":\"corner16\"," + cells, "not a complete JSON"},
    };
    // Each damaged file makes load fail with an error naming the file and the problem. The set
    // already loaded stays in place.
    for (const auto& d : damaged) {
        rux_test::WriteText(scene.state.projectFolder / rux::TerrainSets::c_fileName, d.text);
        std::string error;
        EXPECT_FALSE(back.load(scene.state.projectFolder, &error)) << d.text;
        EXPECT_NE(error.find(d.error), std::string::npos) << error;
        EXPECT_NE(error.find(rux::TerrainSets::c_fileName), std::string::npos) << error;
        EXPECT_EQ(back.sets.size(), 1u);
    }
    // The next save keeps the damaged file beside the new one.
    ASSERT_TRUE(back.save(scene.state.projectFolder));
    std::ifstream kept(scene.state.projectFolder / (std::string(rux::TerrainSets::c_fileName) + ".damaged"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged[2].text);
    ASSERT_TRUE(back.load(scene.state.projectFolder));
    EXPECT_EQ(back.sets.size(), 1u);
}

// Checks that a pasted copy named Spawn2 and a duplicate both carry the committed "enemy"
// property, and that the steps undo and redo exactly.
TEST_F(SceneTest, PropertiesSurviveCopyPasteDuplicateAndUndo) {
    AddSprite("Spawn");
    UndoExact exact(scene);
    rux::CustomProperty p;
    p.name = "enemy";
    p.text = "bat";
    scene.level.objects.at("Spawn").setProperty(p);
    // CommitEdit records the property change on Spawn as one undo step of kind CustomProperties.
    ASSERT_TRUE(rux::PropertyEdit::CommitEdit(scene, "Spawn", rux::UndoAction::CustomProperties));
    scene.SelectObject("Spawn");
    scene.CopySelectedObjectsToClipboard();
    scene.PasteObjectsFromClipboardAndSelect();
    std::vector<std::string> made;
    ASSERT_TRUE(scene.DuplicateSelectedObjects(made));
    for (const std::string& name : std::vector<std::string>{"Spawn2", made.front()}) {
        ASSERT_TRUE(scene.level.objects.count(name)) << name;
        ASSERT_NE(scene.level.objects.at(name).findProperty("enemy"), nullptr) << name;
        EXPECT_EQ(scene.level.objects.at(name).findProperty("enemy")->text, "bat");
    }
    EXPECT_TRUE(rux_test::ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoRedoAndCompare());
    EXPECT_TRUE(scene.level.objects.at("Spawn").properties.empty()) << "undone to the start";
}

} // namespace
