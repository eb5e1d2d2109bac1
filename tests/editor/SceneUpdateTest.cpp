// The per-frame scene update: tile painting and the panel's tile requests, vertex editing,
// the selected vertex's life, Ctrl-drag and box selection, edit-mode camera and particle events.
#include "SceneFixture.hpp"

#include "editor/VertexHandles.hpp"
#include "editor/ObjectProperty.hpp"
#include "editor/TileEdit.hpp"
#include "editor/VertexEdit.hpp"
#include "platform/InputEvent.hpp"
#include "level/TileChunks.hpp"
#include "support/TileMapImage.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using rux::InputEvent;

using rux::ObjectType;
using rux::UndoAction;
using rux_test::ErrCapture;
using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {

// Adds frame-driving helpers to SceneTest. The global InputEvent singleton is reset before and
// after each test, so held keys or buttons cannot leak between tests.
class SceneUpdateTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InputEvent::Get() = InputEvent();
    }
    void TearDown() override { InputEvent::Get() = InputEvent(); }

    // One frame over a focused, hovered view whose pixels are world units. `held` is the left
    // button; `key` a modifier held during the frame.
    void Frame(sf::Vector2f world, bool held, sf::Keyboard::Key key = sf::Keyboard::Unknown) {
        InputEvent& in = InputEvent::Get();
        // Edges are cleared first. The release edge is then derived from the change in the held
        // state: a button held last frame and not now sets mouseReleased. So Frame(p, true)
        // followed by Frame(p, false) forms one click.
        in.ClearEdges();
        if (in.mouseHeld[sf::Mouse::Left] && !held) in.mouseReleased[sf::Mouse::Left] = true;
        in.mouseHeld[sf::Mouse::Left] = held;
        // Keys are cleared every frame, so a modifier lasts only for the frame it is passed to.
        in.keyHeld.fill(false);
        if (key != sf::Keyboard::Unknown) in.keyHeld[key] = true;
        rux::SceneInput input;
        input.events = &in;
        input.viewFocused = input.viewHovered = true;
        // The view rect covers every coordinate these tests use. mousePixel is the world point
        // rounded, since one pixel is one world unit here.
        input.viewRect = {-1000, -1000, 3000, 3000};
        input.mouse = world;
        input.mousePixel = {static_cast<int>(std::lround(world.x)), static_cast<int>(std::lround(world.y))};
        // A 10 × 10 grid is what Shift snapping rounds to in the vertex tests.
        input.grid = {10, 10};
        input.frameTime = sf::milliseconds(16);
        scene.Update(input);
    }
    void Click(sf::Vector2f world, sf::Keyboard::Key key = sf::Keyboard::Unknown) {
        Frame(world, true, key);
        Frame(world, false, key);
    }

    // A 10 × 2 map of 10 × 10 cells, selected, in edit mode.
    rux::TileMap& EditedMap() {
        // Ten columns and two rows of 10 × 10 cells span 100 × 20 world units, whose centre (50,
        // 10) is where edit mode puts the camera.
        EXPECT_TRUE(scene.AddObjectNoTextures("Map", ObjectType::TileMap));
        rux::TileMap& map = *scene.level.objects.at("Map").tileMap;
        map.count = {10, 2};
        map.tileSize = {10, 10};
        // The buffer is resized after changing the count so the tiles match 10 × 2. The twin is
        // mirrored afterwards, so it starts with the same size before any edit is recorded.
        map.ResizeBuffer();
        scene.MirrorToReference("Map");
        scene.SelectObject("Map");
        scene.state.editModeFlag = true;
        return map;
    }

    // Vertices at `points`, selected, in edit mode.
    rux::VertexObject& EditedVertices(const std::vector<sf::Vector2f>& points) {
        EXPECT_TRUE(scene.AddObjectNoTextures("V", ObjectType::VertexObject));
        rux::VertexObject& vo = *scene.level.objects.at("V").vertexObject;
        vo.vertices.resize(points.size());
        // Positions are set directly and then mirrored, so the twin begins identical and only
        // later edits become undo steps.
        for (std::size_t i = 0; i < points.size(); ++i) vo.vertices[i].position = points[i];
        scene.MirrorToReference("V");
        scene.SelectObject("V");
        scene.state.editModeFlag = true;
        return vo;
    }

    int Steps() const { return undo.getUndoStepCount(); }
    // Edit mode moves the main camera, which the level saves; leaving gives the centre back.
    void LeaveEditMode() {
        // A frame outside edit mode lets Update restore the camera centre it moved. Without it,
        // UndoExact comparisons would see the shifted camera.
        scene.state.editModeFlag = false;
        Frame({5000, 5000}, false);
    }
};

// The cell is local / tileSize truncated toward zero. For example, (-5, -10) over 10 × 20 tiles
// gives (-0.5, -0.5), which truncates to (0, 0) and is a hit. (-10, 0) gives column -1 and misses,
// and (50, 0) gives column 5, equal to the count, and misses too. (49.9, 79.9) gives (4.99,
// 3.995), which is cell (4, 3). Huge values and NaN miss, as does a zero tile width.
TEST(TileEditTest, CellUnderThePointTruncatesTowardZero) {
    rux::TileMap map;
    map.count = {5, 4};
    map.tileSize = {10, 20};
    map.ResizeBuffer();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        sf::Vector2f local;
        bool hit;
        sf::Vector2u cell;
    } cases[] = {
        {{0, 0}, true, {0, 0}},        {{49.9f, 79.9f}, true, {4, 3}}, {{-5, -10}, true, {0, 0}},
        {{-10, 0}, false, {}},         {{0, -20}, false, {}},          {{50, 0}, false, {}},
        {{0, 80}, false, {}},          {{1e30f, 0}, false, {}},        {{-1e30f, 0}, false, {}},
        {{nan, 0}, false, {}},         {{25, 45}, true, {2, 2}},
    };
    for (const Case& c : cases) {
        const auto cell = rux::TileCellAt(map, c.local);
        EXPECT_EQ(cell.has_value(), c.hit) << c.local.x << "," << c.local.y;
        if (cell && c.hit) {
            EXPECT_EQ(*cell, c.cell) << c.local.x << "," << c.local.y;
        }
    }
    map.tileSize = {0, 20};
    EXPECT_FALSE(rux::TileCellAt(map, {1, 1}));
}

// Tiles are indexed [column][row] on a 3 × 2 map. Directions 1 to 4 move the content one cell, and
// the line left empty is zeroed. Direction 5 returns false and leaves the tiles as they were.
TEST(TileEditTest, ShiftMovesContentOneCellAndClearsTheVacatedLine) {
    using Tiles = std::vector<std::vector<std::uint16_t>>; // column by column
    const Tiles start{{1, 2}, {3, 4}, {5, 6}};
    const struct {
        int direction;
        Tiles expected;
    } cases[] = {
        {1, {{3, 4}, {5, 6}, {0, 0}}}, // left
        {2, {{0, 0}, {1, 2}, {3, 4}}}, // right
        {3, {{2, 0}, {4, 0}, {6, 0}}}, // up
        {4, {{0, 1}, {0, 3}, {0, 5}}}, // down
        {5, start},
    };
    for (const auto& c : cases) {
        rux::TileMap map;
        map.count = {3, 2};
        map.ResizeBuffer();
        map.tiles = start;
        EXPECT_EQ(rux::ShiftTiles(map, c.direction), c.direction <= 4);
        EXPECT_EQ(map.tiles, c.expected) << "direction " << c.direction;
    }
}

// The TileChunks statistics are global counters. Each Counts records them when it is built, so
// each case measures only its own changes.
TEST(TileEditTest, EditsRefreshOnlyTheChunksTheyChangeAndOnlyWhenDrawn) {
    using rux::TileChunks;
    testing_rux::TileTarget target;
    ASSERT_TRUE(target.ok);
    const sf::Texture atlas = testing_rux::PatternAtlas();
    struct Counts {
        std::int64_t live = TileChunks::stats().live;
        std::uint64_t builds = TileChunks::stats().builds, refreshed = TileChunks::stats().tileRefreshes;
    };
    // The check requires the output to match a reference render, with no new chunk built, the live
    // chunk count unchanged and at most c_side² tile refreshes.
    const auto check = [&](const rux::TileMap& map, const sf::View& view, const Counts& before) {
        testing_rux::ExpectSamePixels(target.render(view, map), target.renderReference(view, map));
        EXPECT_EQ(TileChunks::stats().builds, before.builds);
        EXPECT_EQ(TileChunks::stats().live, before.live);
        EXPECT_LE(TileChunks::stats().tileRefreshes - before.refreshed, TileChunks::c_side * TileChunks::c_side)
            << "one chunk's tiles at most";
    };

    rux::TileMap map = testing_rux::PatternMap(atlas, {128, 100}); // 2 x 2 chunks, all in view
    map.tileSize = {1, 1};
    // The map is all 0 except one 5. So replacing 5 with 6 changes one cell, and after the shift
    // the later fill with 0 also changes only that one cell.
    rux::FillTiles(map, 0);
    map.setTile(3, 3, 5);
    const sf::View all({0.f, 0.f, 160.f, 120.f});
    // The first render builds the chunks before any Counts is taken, so the cases measure edits,
    // not the first build.
    target.render(all, map);
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"replace", [&] { EXPECT_EQ(rux::ReplaceTiles(map, 5, 6), 1u); }},
        {"shift right", [&] { EXPECT_TRUE(rux::ShiftTiles(map, 2)); }},
        {"fill with the id nearly all cells hold", [&] { EXPECT_EQ(rux::FillTiles(map, 0), 1u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts before;
        c.edit();
        check(map, all, before);
    }

    // Filling a map mostly out of view changes every cell, yet only the chunk in view is
    // refreshed; the others are built when they come into view.
    rux::Level::Object o;
    o.tileMap = std::make_unique<rux::TileMap>(testing_rux::PatternMap(atlas, {256, 256}));
    rux::TileMap& big = *o.tileMap;
    big.tileSize = {1, 1};
    const sf::View corner({0.f, 0.f, 50.f, 50.f});
    target.render(corner, big);
    // TileBytes captures the tiles in the form a Tiles undo step stores.
    const rux::PropertyBytes beforeFill = rux::TileBytes(big);
    {
        const Counts before;
        // The map holds 256 × 256 = 65536 cells, and the fill must change more than 60000 of them.
        EXPECT_GT(rux::FillTiles(big, 7), 60000u);
        check(big, corner, before);
    }
    // Undoing it writes back only the cells that differ, again refreshing the chunk in view.
    const Counts before;
    // Writing back the earlier bytes as undo would must change cells without building chunks
    // outside the corner view.
    ASSERT_TRUE(rux::WriteProperty(o, UndoAction::Tiles, beforeFill));
    check(big, corner, before);
    EXPECT_EQ(rux::TileBytes(big), beforeFill);
}

TEST(VertexEditTest, ClicksCycleThroughStackedVerticesAndToggleASingleOne) {
    sf::VertexArray v(sf::Points, 4);
    // The click radius is shared by the three stacked vertices, so one press position can reach
    // any of them.
    v[3].position = {10, 0}; // 0, 1 and 2 stacked at the origin
    const struct {
        sf::Vector2f click;
        std::int32_t current, expected;
    } cases[] = {
        {{0, 0}, -1, 0}, {{0, 0}, 0, 1}, {{0, 0}, 1, 2}, {{0, 0}, 2, 0}, {{1, 1}, 3, 0},
        {{11, 0}, -1, 3}, {{11, 0}, 3, -1}, {{12.8f, 0}, 0, 3}, {{12.9f, 0}, 3, -1}, {{5, 5}, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rux::NextSelectedVertex(v, c.click, c.current), c.expected)
            << c.click.x << "," << c.click.y << " from " << c.current;
    EXPECT_EQ(rux::NextSelectedVertex(sf::VertexArray(), {0, 0}, -1), -1);
}

// Each axis rounds to the nearest grid multiple, with halves going away from zero. On a 10 grid,
// 15 becomes 20 and 14.9 becomes 10. On a 4 grid, 26 is 6.5 steps and rounds to 7, giving 28. With
// grid axes 0 and -3, both count as 1, so 2.5 and -2.5 round to 3 and -3.
TEST(VertexEditTest, SnapRoundsHalvesAwayFromZero) {
    const struct {
        sf::Vector2f point;
        sf::Vector2i grid;
        sf::Vector2f expected;
    } cases[] = {
        {{14.9f, -5}, {10, 10}, {10, -10}},
        {{15, 5}, {10, 10}, {20, 10}},
        {{-14.9f, 26}, {10, 4}, {-10, 28}},
        {{2.5f, -2.5f}, {0, -3}, {3, -3}}, // a grid axis below 1 counts as 1
    };
    for (const auto& c : cases) EXPECT_EQ(rux::SnapToGrid(c.point, c.grid), c.expected);
}

TEST_F(SceneUpdateTest, APaintStrokeIsOneUndoStepAndAClickOnTheSameIdToo) {
    rux::TileMap& map = EditedMap();
    scene.state.paintTileId = 3;
    UndoExact exact(scene);
    const int base = Steps();
    // Ten held frames paint across row 0, but nothing is recorded until the release.
    for (int x = 0; x < 10; ++x) Frame({x * 10.f + 5.f, 5.f}, true);
    EXPECT_EQ(Steps(), base);
    Frame({95, 5}, false);
    EXPECT_EQ(Steps(), base + 1);
    for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(map.tiles[x][0], 3) << x;
    EXPECT_EQ(map.tiles[0][1], 0);

    // -4 / 10 = -0.4 truncates to column 0, so the press paints cell (0, 1).
    Click({-4.f, 15.f}); // less than a tile left of the map: the first column
    EXPECT_EQ(map.tiles[0][1], 3);
    EXPECT_EQ(Steps(), base + 2);
    // Even though it changes no cell, a click still records a step.
    Click({5.f, 5.f}); // already 3
    EXPECT_EQ(Steps(), base + 3);
    // -15 / 10 = -1.5 truncates to -1, which lies outside the map.
    Click({-15.f, 5.f}); // outside: nothing painted, nothing recorded
    EXPECT_EQ(Steps(), base + 3);

    scene.state.editModeFlag = false;
    Click({45.f, 15.f});
    EXPECT_EQ(map.tiles[4][1], 0) << "no painting outside edit mode";
    scene.state.editModeFlag = true;
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(SceneUpdateTest, TileEditingIsEditModeOnATileMap) {
    EXPECT_FALSE(scene.EditingTiles());
    EditedMap();
    EXPECT_TRUE(scene.EditingTiles()) << "the main view leaves the wheel to the tile picker";
    scene.state.editModeFlag = false;
    EXPECT_FALSE(scene.EditingTiles());
    ASSERT_TRUE(scene.AddObjectNoTextures("Shape", ObjectType::VertexObject));
    scene.SelectObject("Shape");
    scene.state.editModeFlag = true;
    EXPECT_FALSE(scene.EditingTiles()) << "vertex editing keeps the wheel zooming";
    LeaveEditMode();
}

// The scene consumes each panel request on the next Update and then clears it. With the
// hand-recorded edit there are four steps: fill, edit, replace and shift.
TEST_F(SceneUpdateTest, TileRequestsOfThePanelAreEachOneUndoStep) {
    rux::TileMap& map = EditedMap();
    UndoExact exact(scene);
    const int base = Steps();
    scene.state.paintTileId = 7;
    scene.state.requests.fillTiles = true;
    Frame({500, 500}, false);
    EXPECT_FALSE(scene.state.requests.fillTiles);
    EXPECT_EQ(map.tiles[9][1], 7);
    // A direct write to the tiles followed by AddTilemapUndoStep records it the way a stroke
    // would.
    map.tiles[2][0] = 1; // as a paint stroke would, recorded:
    scene.AddTilemapUndoStep();
    scene.state.paintTileId = 9;
    scene.state.requests.replaceTileId = 7;
    scene.state.requests.replaceState = 2;
    Frame({500, 500}, false);
    EXPECT_EQ(scene.state.requests.replaceState, 0);
    // Only cells holding 7 change to 9, so cell (2, 0), which holds 1, keeps its value.
    EXPECT_EQ(map.tiles[9][1], 9);
    EXPECT_EQ(map.tiles[2][0], 1);
    scene.state.requests.shiftTiles = 1;
    Frame({500, 500}, false);
    EXPECT_EQ(scene.state.requests.shiftTiles, 0);
    // Direction 1 moves the content left: the 1 moves from column 2 to column 1, and the last
    // column is cleared.
    EXPECT_EQ(map.tiles[1][0], 1);
    EXPECT_EQ(map.tiles[9][0], 0);
    EXPECT_EQ(Steps(), base + 4);
    LeaveEditMode();
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// A stroke's step holds the cells the stroke noted as it painted; whatever the tool, and with a
// whole-map edit recorded in the middle of a stroke, undo and redo give back every cell.
TEST_F(SceneUpdateTest, StrokesOfEveryToolUndoAndRedoToTheCell) {
    rux::TileMap& map = EditedMap();
    UndoExact exact(scene);
    const int base = Steps();
    using Tool = rux::TileBrush::Tool;
    // Maps a cell to the world point at its centre, since cells are 10 units wide.
    const auto at = [](unsigned x, unsigned y) { return sf::Vector2f(x * 10.f + 5.f, y * 10.f + 5.f); };
    const auto stroke = [&](std::vector<sf::Vector2u> cells, sf::Keyboard::Key key = sf::Keyboard::Unknown) {
        // One press frame per cell and a release on the last cell make one stroke. Afterwards the
        // twin's tiles and cell flags must already match.
        for (const sf::Vector2u c : cells) Frame(at(c.x, c.y), true, key);
        Frame(at(cells.back().x, cells.back().y), false, key);
        // Edit mode moves the camera unrecorded, so only the map's twin is compared here.
        const rux::TileMap& twin = *reference.objects.at("Map").tileMap;
        EXPECT_EQ(twin.tiles, map.tiles);
        EXPECT_EQ(twin.cellFlags, map.cellFlags);
    };
    scene.state.paintTileId = 3;
    stroke({{0, 0}, {1, 0}, {1, 1}});
    stroke({{0, 0}, {1, 1}}, sf::Keyboard::LControl); // picks a 2 x 2 stamp
    scene.state.tileBrush.turnClockwise();
    stroke({{5, 0}});
    // With the 2 × 2 stamp turned clockwise, painting at (5, 0) also sets (6, 0), with flags
    // turned clockwise from 0.
    EXPECT_EQ(map.getTileFlags(6, 0), rux::TurnFlagsClockwise(0));
    scene.state.tileBrush.tool = Tool::Erase;
    stroke({{0, 0}, {5, 1}});
    scene.state.tileBrush.tool = Tool::Rectangle;
    stroke({{2, 0}, {4, 1}});
    scene.state.tileBrush.tool = Tool::Terrain;
    scene.state.tileBrush.terrain = "corner16";
    stroke({{7, 0}, {8, 0}, {8, 1}, {9, 1}});
    stroke({{8, 0}}, sf::Keyboard::LShift);
    // A fill recorded while the button is still down, then more of the same stroke.
    scene.state.tileBrush.tool = Tool::Stamp;
    scene.state.paintTileId = 5;
    Frame(at(0, 1), true);
    scene.state.paintTileId = 6;
    scene.state.requests.fillTiles = true;
    // The fill is requested and applied while the button is still down, so it overwrites the cell
    // the open stroke has just painted.
    Frame(at(9, 0), true);
    EXPECT_EQ(map.tiles[0][1], 6);
    scene.state.paintTileId = 7;
    // The same press goes on to paint with 7, and the stroke's step is recorded only at this
    // release.
    stroke({{3, 1}});
    EXPECT_EQ(map.tiles[3][1], 7);
    EXPECT_EQ(Steps(), base + 8);
    LeaveEditMode();
    // Undo and redo must each reproduce the recorded cells exactly, including across the
    // mid-stroke fill.
    EXPECT_TRUE(exact.UndoRedoAndCompare());
}

TEST_F(SceneUpdateTest, DraggingAVertexIsOneStepAndSnappingIsRecordedToo) {
    rux::VertexObject& vo = EditedVertices({{0, 0}, {20, 0}});
    UndoExact exact(scene);
    const int base = Steps();
    // (21, 1) is within reach of vertex 1 at (20, 0), so the click selects it.
    Click({21, 1});
    ASSERT_EQ(scene.state.selectedVertex, 1);
    Frame({21, 1}, true);  // grabs
    // The drag adds the mouse delta (5, 3) to the vertex, taking it from (20, 0) to (25, 3).
    Frame({26, 4}, true);  // moves by (5, 3)
    EXPECT_EQ(vo.vertices[1].position, sf::Vector2f(25, 3));
    Frame({26, 4}, false);
    EXPECT_EQ(Steps(), base + 1);
    EXPECT_EQ(scene.state.selectedVertex, 1) << "the release that ends a drag is no click";
    EXPECT_EQ(reference.objects.at("V").vertexObject->vertices[1].position, sf::Vector2f(25, 3));

    Frame({25, 3}, true, sf::Keyboard::LShift);
    Frame({33, 7}, true, sf::Keyboard::LShift);
    // With Shift, (25, 3) plus the delta (8, 4) gives (33, 7), which snaps on the 10 grid to (30,
    // 10).
    EXPECT_EQ(vo.vertices[1].position, sf::Vector2f(30, 10));
    Frame({33, 7}, false, sf::Keyboard::LShift);
    EXPECT_EQ(Steps(), base + 2);

    Frame({30, 10}, true, sf::Keyboard::LAlt); // other modifiers move nothing
    Frame({40, 10}, true, sf::Keyboard::LAlt);
    Frame({40, 10}, false, sf::Keyboard::LAlt);
    EXPECT_EQ(vo.vertices[1].position, sf::Vector2f(30, 10));
    EXPECT_EQ(Steps(), base + 2);

    Frame({100, 100}, true); // a press away from the selected vertex does not grab it
    Frame({110, 100}, true);
    EXPECT_EQ(vo.vertices[1].position, sf::Vector2f(30, 10));
    Frame({110, 100}, false);
    EXPECT_EQ(scene.state.selectedVertex, -1) << "a click on nothing clears the vertex selection";
    LeaveEditMode();
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(SceneUpdateTest, CtrlClickAppendsAVertexToTheObjectAndItsTwin) {
    rux::VertexObject& vo = EditedVertices({{0, 0}, {20, 0}});
    UndoExact exact(scene);
    // Ctrl-click appends a vertex at the click point and selects it, and the twin gets the same
    // vertex at once.
    Click({7, 8}, sf::Keyboard::LControl);
    ASSERT_EQ(vo.vertices.getVertexCount(), 3u);
    EXPECT_EQ(vo.vertices[2].position, sf::Vector2f(7, 8));
    // Three vertices give 18 handle vertices, six per vertex.
    EXPECT_EQ(rux::VertexHandleIcons(vo, scene.state.selectedVertex).getVertexCount(), 18u);
    EXPECT_EQ(scene.state.selectedVertex, 2);
    const rux::VertexObject& twin = *reference.objects.at("V").vertexObject;
    ASSERT_EQ(twin.vertices.getVertexCount(), 3u);
    EXPECT_EQ(twin.vertices[2].position, sf::Vector2f(7, 8));
    Frame({7, 8}, true); // dragging it afterwards undoes to where it was added
    Frame({9, 8}, true);
    Frame({9, 8}, false);
    // Undo reports one step undone, the drag, and the vertex goes back to where it was appended.
    EXPECT_EQ(undo.Undo(scene), 1);
    EXPECT_EQ(vo.vertices[2].position, sf::Vector2f(7, 8));
    EXPECT_EQ(scene.state.selectedVertex, -1) << "undo lets go of the vertex";
    LeaveEditMode();
    // Undoing everything also removes the appended vertex, leaving two.
    EXPECT_TRUE(exact.UndoAllAndCompare());
    EXPECT_EQ(vo.vertices.getVertexCount(), 2u);
}

TEST_F(SceneUpdateTest, TheSelectedVertexIsLetGoWheneverItMightNoLongerExist) {
    rux::VertexObject& vo = EditedVertices({{0, 0}, {20, 0}, {40, 0}});
    AddSprite("S", {500, 500});
    scene.SelectObject("V");
    // Each action must drop the vertex selection to -1.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"selecting another object", [&] { scene.SelectObject("S"); }},
        {"adding to the selection", [&] { scene.SelectObjectMulti("S"); }},
        {"selecting an asset", [&] { scene.SelectAsset("tex.png"); }},
        {"deselecting", [&] { scene.DeselectAll(); }},
        {"leaving edit mode", [&] { scene.state.editModeFlag = false; Frame({500, 500}, false); }},
        {"an undo", [&] { undo.addMOP(UndoAction::ZOrder, "S", std::int8_t{0}); undo.Undo(scene); }},
        {"losing vertices", [&] { vo.vertices.resize(2); Frame({500, 500}, false); }},
    };
    // Each round restores three vertices and reselects V in edit mode. A settling frame runs
    // before vertex 2 is selected.
    for (const auto& [what, action] : cases) {
        vo.vertices.resize(3);
        scene.DeselectAll();
        scene.SelectObject("V");
        scene.state.editModeFlag = true;
        Frame({500, 500}, false);
        scene.SelectVertex(2);
        ASSERT_EQ(scene.state.selectedVertex, 2) << what;
        action();
        EXPECT_EQ(scene.state.selectedVertex, -1) << what;
    }
    // Index 3 equals the vertex count, so nothing is selected.
    scene.SelectVertex(3);
    EXPECT_EQ(scene.state.selectedVertex, -1) << "past the end selects nothing";
}

TEST_F(SceneUpdateTest, OutOfRangeIndicesInUndoStepsAreSkippedWithALine) {
    EditedVertices({{0, 0}, {20, 0}});
    rux::Level::Object& o = scene.level.objects.at("V");
    o.hitbox = std::make_unique<rux::Hitbox>();
    o.hitbox->lines.push_back({{0, 0}, {5, 5}});
    scene.MirrorToReference("V");
    UndoExact exact(scene);
    // A payload starts with a 4-byte index followed by `rest` zero bytes.
    auto bytes = [](std::int32_t index, std::size_t rest) {
        std::vector<std::uint8_t> b(4 + rest);
        std::memcpy(b.data(), &index, 4);
        return b;
    };
    const struct {
        UndoAction action;
        std::int32_t index;
        std::size_t rest;
    } cases[] = {
        {UndoAction::Vertex, 2, 20},        {UndoAction::Vertex, -1, 20},      {UndoAction::VertexRemoved, 3, 20},
        {UndoAction::HitLineStart, 1, 8},   {UndoAction::HitLineEnd, -5, 8},   {UndoAction::HitLineRemoved, 2, 16},
    };
    for (const auto& c : cases) {
        undo.addModify(rux::UndoStepType::ModifyObject, c.action, "V", bytes(c.index, c.rest));
        ErrCapture err;
        // A step with a bad index still counts as undone. It only logs "out of range", and the
        // object keeps its two vertices and one line.
        EXPECT_EQ(undo.Undo(scene), 1);
        EXPECT_NE(err.text().find("out of range"), std::string::npos) << static_cast<int>(c.action) << " " << c.index;
        EXPECT_EQ(o.vertexObject->vertices.getVertexCount(), 2u);
        EXPECT_EQ(o.hitbox->lines.size(), 1u);
    }
    LeaveEditMode();
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(SceneUpdateTest, CtrlDragMovesTheSelectionOnlyWhenItStartsOnIt) {
    // The 32 × 16 sprite at (100, 100) covers x 100 to 132 and y 100 to 116, so (110, 105) lies on
    // it.
    rux::Level::Object& a = AddSprite("A", {100, 100}); // 32 × 16
    scene.SelectObject("A");
    UndoExact exact(scene);
    const int base = Steps();
    // Ctrl is already held in the frame before the press, as a user pressing Ctrl first would.
    Frame({110, 105}, false, sf::Keyboard::LControl);
    Frame({110, 105}, true, sf::Keyboard::LControl);
    Frame({130, 115}, true, sf::Keyboard::LControl);
    // A drag of (20, 10) moves A from (100, 100) to (120, 110).
    EXPECT_EQ(a.transformable->getPosition(), sf::Vector2f(120, 110));
    EXPECT_TRUE(scene.state.draggingSelection);
    Frame({130, 115}, false, sf::Keyboard::LControl);
    EXPECT_FALSE(scene.state.draggingSelection);
    EXPECT_EQ(Steps(), base + 1);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"A"}) << "the release of a drag is no click";

    // (0, 0) lies outside A, so this press starts a box selection instead of a drag.
    Frame({0, 0}, false, sf::Keyboard::LControl); // outside A: a box instead
    Frame({0, 0}, true, sf::Keyboard::LControl);
    Frame({50, 50}, true, sf::Keyboard::LControl);
    EXPECT_TRUE(scene.state.boxSelecting);
    EXPECT_EQ(a.transformable->getPosition(), sf::Vector2f(120, 110));
    Frame({300, 300}, true, sf::Keyboard::LControl);
    // The box from (0, 0) to (300, 300) now covers A, which is at (120, 110).
    EXPECT_TRUE(scene.IsHovered(a));
    Frame({300, 300}, false, sf::Keyboard::LControl);
    EXPECT_FALSE(scene.state.boxSelecting);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"A"}) << "Ctrl keeps A; the box found nothing new";
    EXPECT_EQ(Steps(), base + 1);
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(SceneUpdateTest, EditModeCentresTheCameraOnTheMapAndGivesItBack) {
    EditedMap();
    scene.state.editModeFlag = false;
    // A frame outside edit mode comes before the camera is moved, so the (123, 45) centre is the
    // one edit mode saves.
    Frame({0, 0}, false);
    rux::Camera& camera = *scene.getMainCamera();
    camera.setCenter(123, 45);
    scene.state.editModeFlag = true;
    Frame({0, 0}, false);
    // Edit mode centres the camera on the 100 × 20 map.
    EXPECT_EQ(camera.getCenter(), sf::Vector2f(50, 10));
    scene.state.editModeFlag = false;
    Frame({0, 0}, false);
    EXPECT_EQ(camera.getCenter(), sf::Vector2f(123, 45));
}

TEST_F(SceneUpdateTest, ParticleEventsChainAndLeaveTheTargetsSettingsExact) {
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(scene.AddObjectNoTextures(name, ObjectType::ParticleSystem));
    rux::ParticleSystem& a = *scene.level.objects.at("A").particleSystem;
    rux::ParticleSystem& b = *scene.level.objects.at("B").particleSystem;
    rux::ParticleSystem& c = *scene.level.objects.at("C").particleSystem;
    a.eventFlags = 4; // creation events
    a.eventTargets[0] = &b;
    a.inheritPosition[0] = a.inheritColor[0] = a.inheritLifetime[0] = true;
    a.startColor = {0.2f, 0.4f, 0.6f, 1.f};
    b.eventFlags = 4;
    b.eventTargets[0] = &c;
    const sf::Glsl::Vec4 bColor{0.3f, 0.3f, 0.3f, 0.3f}; // no byte value times 1/255
    b.startColor = bColor;
    b.spawnPosition = {100, 100};
    b.lifetime = 0.123f;
    for (rux::ParticleSystem* s : {&b, &c}) s->continuousEmission = false; // only events spawn

    Frame({0, 0}, false);
    EXPECT_GT(a.activeParticles, 0);
    // Each of A's particles spawns spawnCount particles in B, and B's do the same for C, all
    // within one frame.
    EXPECT_EQ(b.activeParticles, a.activeParticles * b.spawnCount);
    EXPECT_EQ(c.activeParticles, b.activeParticles * c.spawnCount) << "B comes after A in the same frame";
    // Inheriting A's position, colour and lifetime must not change B's stored settings.
    EXPECT_TRUE(rux_test::SameColor(b.startColor, bColor));
    EXPECT_EQ(b.spawnPosition, sf::Vector2f(100, 100));
    EXPECT_EQ(b.lifetime, 0.123f);

    const int before = b.activeParticles;
    // With updateParticles off, the systems do not advance and B's count stays the same.
    scene.state.updateParticles = false;
    Frame({0, 0}, false);
    EXPECT_EQ(b.activeParticles, before);
    scene.state.updateParticles = true;
    scene.level.objects.at("A").visible = false;
    Frame({0, 0}, false);
    EXPECT_EQ(b.activeParticles, before) << "hidden systems rest";

    scene.level.objects.at("A").visible = true;
    // A system that targets itself must still end its frame. Over five frames its count stays
    // within maxParticles.
    a.eventTargets[0] = &a; // a system that feeds itself still ends its frame
    for (int i = 0; i < 5; ++i) Frame({0, 0}, false);
    EXPECT_LE(a.activeParticles, a.maxParticles);
}

} // namespace
