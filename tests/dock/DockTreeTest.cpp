/*
 * Tests a docking layout kept as a tree of nodes. A split node has an axis and a ratio, and a
 * leaf, with axis None, holds one or more panel tabs and the index of the active one.
 * TreeFromRects turns a tiling of rectangles into such a tree. Place turns the tree, an area, a
 * minimum size and a test of which panels are shown into rects and splitters, indexed like the
 * nodes. Insert, Remove, MoveSplitter and ResetSplitter edit the tree, and WriteSection and
 * ReadSection store a layout with its floating panels as a [Dock] section of an ini text.
 */
#include "dock/DockFile.hpp"
#include "dock/DockGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

using namespace rux::dock;

namespace {

// Smallest width and height a panel is placed at. The limits in the border test come from it:
// Properties, 260 wide, can give up only 110, and History, 200 high, only 125.
const Size c_min{150, 75};

// The five panels as the default layout tiles a 1280 x 720 window below its 40 px menu bar.
const std::vector<std::pair<std::string, Rect>> c_default{
    {"###Main", {260, 40, 760, 680}},       {"###Scene", {0, 40, 260, 340}},      {"###Files", {0, 380, 260, 340}},
    {"###Properties", {1020, 40, 260, 480}}, {"###History", {1020, 520, 260, 200}}};

// EXPECT rather than ASSERT, because ASSERT only works in functions returning void. On failure the
// tests go on with an empty tree.
Tree DefaultTree() {
    std::optional<Tree> tree = TreeFromRects(c_default);
    EXPECT_TRUE(tree);
    return tree.value_or(Tree{});
}

// Placement rects are indexed like tree.nodes, so a panel's rect is the rect of its leaf. A panel
// not in the tree gives an empty Rect.
Rect RectOf(const Tree& tree, const Placement& p, const std::string& panel) {
    const int leaf = FindLeaf(tree, panel);
    return leaf < 0 ? Rect{} : p.rects[static_cast<std::size_t>(leaf)];
}

// The shown leaves cover `area` exactly: inside it, no two overlap, and their areas add up.
::testing::AssertionResult Tiles(const Tree& tree, const Placement& p, const Rect& area) {
    // Areas are compared exactly, which holds because every leaf must sit on whole pixels. For the
    // default panels, 516800 for Main plus 176800 for each side column add up to 1280 x 680 =
    // 870400.
    float covered = 0;
    std::vector<Rect> leaves;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].axis == Axis::None && p.shown[i])
            leaves.push_back(p.rects[i]);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const Rect& a = leaves[i];
        if (a.x < area.x || a.y < area.y || a.x + a.w > area.x + area.w || a.y + a.h > area.y + area.h || a.w <= 0 ||
            a.h <= 0)
            return ::testing::AssertionFailure() << "leaf " << i << " leaves the area or is empty";
        if (a.x != std::round(a.x) || a.w != std::round(a.w) || a.y != std::round(a.y) || a.h != std::round(a.h))
            return ::testing::AssertionFailure() << "leaf " << i << " is not on whole pixels";
        covered += a.w * a.h;
        for (std::size_t k = i + 1; k < leaves.size(); ++k) {
            const Rect& b = leaves[k];
            // Edges that only touch do not count as overlap, since the comparisons are strict.
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                return ::testing::AssertionFailure() << "leaves " << i << " and " << k << " overlap";
        }
    }
    if (covered != area.w * area.h)
        return ::testing::AssertionFailure() << "covered " << covered << " of " << area.w * area.h;
    return ::testing::AssertionSuccess();
}

// The set is copied into the lambda, so the returned function outlives the argument.
ShownFn AllBut(std::set<std::string> closed) {
    return [closed](const std::string& id) { return !closed.count(id); };
}

} // namespace

TEST(DockTree, TheDefaultTilingBecomesATreeThatTilesEveryWindowSizeAndEveryChoiceOfPanels) {
    const Tree tree = DefaultTree();
    EXPECT_EQ(Panels(tree).size(), 5u);
    // Placed in the area the rects came from, the tree gives each panel back its own rect.
    const Placement same = Place(tree, {0, 40, 1280, 680}, c_min, AllBut({}));
    for (const auto& [id, rect] : c_default)
        EXPECT_EQ(RectOf(tree, same, id), rect) << id;
    // Odd sizes such as 1001 x 639 make the shares fractional, testing that Place still lands on
    // whole pixels with no gap.
    for (const Rect area : {Rect{0, 40, 1280, 680}, Rect{0, 50, 1920, 1030}, Rect{0, 38, 1001, 639}, Rect{0, 33, 800, 567}})
        for (const auto& closed : std::vector<std::set<std::string>>{
                 {}, {"###History"}, {"###Files"}, {"###Scene", "###Files"}, {"###Properties", "###History", "###Main"}}) {
            SCOPED_TRACE(std::to_string(area.w) + " x " + std::to_string(area.h) + ", closed " + std::to_string(closed.size()));
            EXPECT_TRUE(Tiles(tree, Place(tree, area, c_min, AllBut(closed)), area));
        }
    // Nothing shown: nothing placed, nothing to split.
    const Placement none = Place(tree, {0, 40, 1280, 680}, c_min, [](const std::string&) { return false; });
    EXPECT_TRUE(none.splitters.empty());
}

// Place takes the tree as const, so closing a panel only changes where the others go. Properties
// takes History's 200 rows for a full 680, Main keeps its rect, and placing with all panels shown
// again gives the first rects.
TEST(DockTree, AClosedPanelsRoomGoesToItsSiblingAndComesBackWhenItReopens) {
    const Tree tree = DefaultTree();
    const Rect area{0, 40, 1280, 680};
    const Placement all = Place(tree, area, c_min, AllBut({}));
    const Placement closed = Place(tree, area, c_min, AllBut({"###History"}));
    EXPECT_EQ(RectOf(tree, closed, "###Properties"), (Rect{1020, 40, 260, 680}));
    EXPECT_EQ(RectOf(tree, closed, "###Main"), RectOf(tree, all, "###Main"));
    EXPECT_EQ(Place(tree, area, c_min, AllBut({})).rects, all.rects);
}

// Inserting beside Main splits its 760 x 680 in halves on the chosen side: Left gives 380 wide at
// x 260, and Right gives the other half at 640. Centre adds a tab, and the rect stays Main's.
// Removing the new panel must give back a tree equal to the one before.
TEST(DockTree, InsertAndRemoveGiveTheRoomAndTakeItBack) {
    const Tree before = DefaultTree();
    const Rect area{0, 40, 1280, 680};
    struct Case {
        Side side;
        Rect added;  // where a new panel goes beside the main view
    };
    for (const Case& c : {Case{Side::Left, {260, 40, 380, 680}}, Case{Side::Right, {640, 40, 380, 680}},
                          Case{Side::Top, {260, 40, 760, 340}}, Case{Side::Bottom, {260, 380, 760, 340}},
                          Case{Side::Centre, {260, 40, 760, 680}}}) {
        SCOPED_TRACE(static_cast<int>(c.side));
        Tree tree = before;
        ASSERT_TRUE(Insert(tree, "###Code1", FindLeaf(tree, "###Main"), c.side));
        const Placement p = Place(tree, area, c_min, AllBut({}));
        EXPECT_EQ(RectOf(tree, p, "###Code1"), c.added);
        EXPECT_TRUE(Tiles(tree, p, area));
        ASSERT_TRUE(Remove(tree, "###Code1"));
        EXPECT_TRUE(tree == before);
    }
    // A panel dropped on another's centre becomes its tab; the room it left goes to its sibling.
    Tree tree = before;
    // With Properties out, History takes the full right column. Put back as a tab of Scene,
    // Properties shares Scene's leaf and, added second, becomes active tab 1.
    ASSERT_TRUE(Remove(tree, "###Properties"));
    ASSERT_TRUE(Insert(tree, "###Properties", FindLeaf(tree, "###Scene"), Side::Centre));
    const Placement p = Place(tree, area, c_min, AllBut({}));
    EXPECT_EQ(FindLeaf(tree, "###Properties"), FindLeaf(tree, "###Scene"));
    EXPECT_EQ(tree.nodes[static_cast<std::size_t>(FindLeaf(tree, "###Scene"))].active, 1);
    EXPECT_EQ(RectOf(tree, p, "###History"), (Rect{1020, 40, 260, 680}));
    EXPECT_TRUE(Tiles(tree, p, area));
    // Taking the chosen tab out chooses the one before it.
    ASSERT_TRUE(Remove(tree, "###Properties"));
    EXPECT_EQ(tree.nodes[static_cast<std::size_t>(FindLeaf(tree, "###Scene"))].active, 0);
    // Removing an absent panel, inserting at a node index past the tree, and a centre drop on a
    // split all return false.
    EXPECT_FALSE(Remove(tree, "###Properties"));
    EXPECT_FALSE(Insert(tree, "###X", FindLeaf(tree, "###Scene") + 100, Side::Left));
    EXPECT_FALSE(Insert(tree, "###X", tree.root, Side::Centre)) << "the root is a split";
    // The last panel out leaves an empty tree; the next one in is its root.
    Tree one;
    // With an empty tree the target index -1 is accepted, and the new panel becomes the root.
    ASSERT_TRUE(Insert(one, "###Main", -1, Side::Left));
    ASSERT_TRUE(Remove(one, "###Main"));
    EXPECT_TRUE(one.nodes.empty());
}

// Each case moves the splitter between two neighbours by delta and checks that only the minimum
// size limits the move. Main can take just 110 of Properties' 260, Scene can lose just 110 of its
// 260 to Main, and History's 200 rows yield 125.
TEST(DockTree, ABorderMovedWidensOnePanelAndNarrowsOnlyItsNeighbour) {
    const Rect area{0, 40, 1280, 680};
    const ShownFn all = AllBut({});
    struct Case {
        const char* grows;
        const char* shrinks;
        const char* keeps;  // a panel away from the border
        float delta;
        float moved;  // what the minimum sizes allow
    };
    for (const Case& c : {Case{"###Scene", "###Main", "###Properties", 120, 120},
                          Case{"###Main", "###Properties", "###Scene", 120, 110},
                          Case{"###Main", "###Scene", "###Properties", -120, -110},
                          Case{"###Scene", "###Files", "###Main", 100, 100},
                          Case{"###Properties", "###History", "###Main", 500, 125}}) {
        SCOPED_TRACE(std::string(c.grows) + " " + std::to_string(c.delta));
        Tree tree = DefaultTree();
        const Placement before = Place(tree, area, c_min, all);
        // The splitter on the border between the two panels.
        const Rect a = RectOf(tree, before, c.grows), b = RectOf(tree, before, c.shrinks);
        // The splitter sought lies on the edge where one panel ends and the other begins, and its
        // length spans them.
        int node = -1;
        for (const Splitter& s : before.splitters) {
            const bool x = s.axis == Axis::X && ((s.line.x == a.x + a.w && s.line.x == b.x) || (s.line.x == a.x && s.line.x == b.x + b.w)) &&
                           s.line.y <= a.y && s.line.y + s.line.h >= a.y + a.h && s.line.y <= b.y && s.line.y + s.line.h >= b.y + b.h;
            const bool y = s.axis == Axis::Y && ((s.line.y == a.y + a.h && s.line.y == b.y) || (s.line.y == a.y && s.line.y == b.y + b.h)) &&
                           s.line.x <= a.x && s.line.x + s.line.w >= a.x + a.w;
            if (x || y)
                node = s.node;
        }
        ASSERT_GE(node, 0);
        MoveSplitter(tree, node, c.delta, area, c_min, all);
        const Placement after = Place(tree, area, c_min, all);
        // Panels at the same y sit side by side, so the move changes widths; otherwise they are
        // stacked and the move changes heights.
        const bool alongX = std::abs(a.y - b.y) < 1;
        const auto along = [&](const Rect& r) { return alongX ? r.w : r.h; };
        EXPECT_EQ(along(RectOf(tree, after, c.grows)), along(a) + std::abs(c.moved));
        EXPECT_EQ(along(RectOf(tree, after, c.shrinks)), along(b) - std::abs(c.moved));
        EXPECT_EQ(RectOf(tree, after, c.keeps), RectOf(tree, before, c.keeps));
        EXPECT_TRUE(Tiles(tree, after, area));
        // A double-click brings the default back.
        ResetSplitter(tree, node, area, c_min, all);
        EXPECT_EQ(Place(tree, area, c_min, all).rects, before.rects);
    }
}

// Moving the root splitter by 120 at 1280 wide makes the left column 380. The ratio is kept, not
// the pixels, so at 2560 the column is 760, and Files' 340 of 680 rows doubles to 680.
TEST(DockTree, RatiosScaleWithTheWindow) {
    Tree tree = DefaultTree();
    MoveSplitter(tree, tree.root, 120, {0, 40, 1280, 680}, c_min, AllBut({}));
    const Placement wide = Place(tree, {0, 40, 2560, 1360}, c_min, AllBut({}));
    EXPECT_EQ(RectOf(tree, wide, "###Scene").w, 760.f);
    EXPECT_EQ(RectOf(tree, wide, "###Files").h, 680.f);
}

// The layout mixes a tab, a splitter at an uneven ratio and a floating rect with a fraction. The
// ini text wraps the written section in other sections, one with CR LF endings, so ReadSection
// must find the [Dock] section among them and WithoutSection must drop only that section.
TEST(DockFile, ALayoutReadsBackAsWritten) {
    Layout layout;
    layout.tree = DefaultTree();
    ASSERT_TRUE(Insert(layout.tree, "###CodeEditors", FindLeaf(layout.tree, "###Main"), Side::Centre));
    MoveSplitter(layout.tree, layout.tree.root, 33, {0, 40, 1280, 680}, c_min, AllBut({}));
    layout.floating.push_back({"###History2", {10.5f, 20, 300, 200}});
    const std::string ini = "[Window][Main view###Main]\nPos=0,0\nSize=1,1\n\n" + WriteSection(layout) +
                            "[Window][Scene###Scene]\r\nPos=1,1\r\n";
    const std::optional<Layout> back = ReadSection(ini);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->tree == layout.tree);
    ASSERT_EQ(back->floating.size(), 1u);
    EXPECT_EQ(back->floating[0].rect, layout.floating[0].rect);
    EXPECT_EQ(WithoutSection(ini).find("[Dock]"), std::string::npos);
    EXPECT_NE(WithoutSection(ini).find("Pos=1,1"), std::string::npos);
    // A file from before docking has no section; an empty section is an empty layout.
    EXPECT_FALSE(ReadSection("[Window][Main view###Main]\nPos=0,0\n"));
    EXPECT_TRUE(ReadSection("[Dock][Layout]\n\n")->tree.nodes.empty());
}

TEST(DockFile, AnUnsoundSectionIsRefused) {
    for (const char* body : {
             "Split=X,0.5,0.5\nTabs=0,###A\n",                   // a split with one child
             "Split=Z,0.5,0.5\nTabs=0,###A\nTabs=0,###B\n",      // no such axis
             "Tabs=0\n",                                         // a leaf without panels
             "Tabs=0,###A,\n",                                   // an empty name
             "Tabs=0,###A\r,###B\n",                            // a control character in a name
             "Split=X,0.5,0.5\nTabs=0,###A\nTabs=0,###A\n",      // a panel twice
             "Tabs=0,###A\nTabs=0,###B\n",                       // two roots
             "Tabs=0,###A\nFloat=###A,1,2,3,4\n",                // docked and floating
             "Float=###A,1,2,0,4\n",                             // no size
             "Float=###A,1,nan,3,4\n", "Float=###A,1,2,3\n", "Whatever\n"}) {
        SCOPED_TRACE(body);
        // Each body follows a proper header, so only the body can be the reason for refusal.
        EXPECT_FALSE(ReadSection(std::string("[Dock][Layout]\n") + body));
    }
    // Ratios out of range are held in it; an unreadable chosen tab is the first.
    const std::optional<Layout> held = ReadSection("[Dock][Layout]\nSplit=Y,7,-1\nTabs=x,###A\nTabs=1e30,###B,###C\n");
    ASSERT_TRUE(held);
    EXPECT_GT(held->tree.nodes[0].ratio, 0.f);
    EXPECT_LT(held->tree.nodes[0].ratio, 1.f);
    EXPECT_EQ(held->tree.nodes[1].active, 0);
    EXPECT_EQ(held->tree.nodes[2].active, 1);
    // Deeper than any layout: refused, not a stack overflow.
    std::string deep = "[Dock][Layout]\n";
    // 5000 nested splits and no leaves; ReadSection must refuse them without nesting that deep.
    for (int i = 0; i < 5000; ++i)
        deep += "Split=X,0.5,0.5\n";
    EXPECT_FALSE(ReadSection(deep));
}

// Overlapping rects or a hole make TreeFromRects return nothing. Widening Scene by 120 puts it
// over Main, and dropping Files leaves its 260 x 340 uncovered.
TEST(DockFile, RectsThatOverlapOrLeaveAHoleMakeNoTree) {
    auto overlapping = c_default;
    overlapping[1].second.w += 120;  // the Scene panel over the main view
    EXPECT_FALSE(TreeFromRects(overlapping));
    auto hole = c_default;
    hole.erase(hole.begin() + 2);  // no Files panel under the Scene panel
    EXPECT_FALSE(TreeFromRects(hole));
    // A pinwheel has no straight cut through the whole box.
    EXPECT_FALSE(TreeFromRects({{"a", {0, 0, 2, 1}}, {"b", {2, 0, 1, 2}}, {"c", {1, 2, 2, 1}}, {"d", {0, 1, 1, 2}}, {"e", {1, 1, 1, 1}}}, 0.1f));
    // A single rect needs no cut, so it is accepted.
    EXPECT_TRUE(TreeFromRects({{"a", {0, 0, 10, 10}}}));
}
