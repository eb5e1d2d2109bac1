/*
 * Tests the scene's picking and selection rules through the SceneTest fixture. Clicks and hovers
 * go through Pick with a built PickInput, ObjectAt and ObjectsAt report what lies under a point,
 * and box selection runs as BoxSelectBegin, BoxSelectDrag, then BoxSelectEnd. Sprites are 32×16
 * (BoundingBoxes checks this), so points such as {5, 5} or {105, 5} fall inside exactly one sprite
 * placed at a known spot. The assertions read scene.state: selection, previousSelection,
 * multiSelection, hover flags and the selection box. Layer lock, visibility, group and offset
 * settings in level.layers take part in each pick path tested here.
 */
#include "SceneFixture.hpp"

#include "env/Themes.hpp"

#include <imgui.h>

using rux::ObjectType;
using rux_test::SceneTest;

namespace {

using Names = std::vector<std::string>;

// Builds the input for a finished click: a release with the press focused. Exactly one of ctrlOnly
// and noModifier is set, so a plain click and a Ctrl-click never overlap. Other fields keep their
// PickInput defaults. ReleaseAfterAHandleDragOnlyHighlights clears gizmoIdle to change the result,
// so the default must let a release select.
rux::PickInput Click(sf::Vector2f at, bool ctrl = false) {
    rux::PickInput in;
    in.world = at;
    in.release = true;
    in.pressFocused = true;
    in.ctrlOnly = ctrl;
    in.noModifier = !ctrl;
    return in;
}

// Three sprites sit 100 units apart on one row, so each click point hits only one of them. The
// hooks record which object the panel was last asked to show.
TEST_F(SceneTest, ClickRules) {
    AddSprite("A", {0, 0});
    AddSprite("B", {100, 0});
    AddSprite("C", {200, 0});
    int shown = 0, cleared = 0;
    std::string lastShown;
    scene.state.hooks.panelShowObject = [&](rux::Level::Object& o) {
        ++shown;
        // The hook receives a reference, not a name, so the name is found by comparing addresses
        // across level.objects.
        for (auto& [n, x] : scene.level.objects)
            if (&x == &o) lastShown = n;
    };
    scene.state.hooks.panelDeselect = [&] { ++cleared; };

    // Plain click on the only selected object leaves nothing selected.
    scene.Pick(Click({5, 5}));
    EXPECT_EQ(SelectedNames(), Names{"A"});
    // A second plain click on the sole selected object toggles it off instead of keeping it.
    scene.Pick(Click({5, 5}));
    EXPECT_TRUE(scene.state.selection.empty());
    EXPECT_FALSE(scene.IsSelected(scene.level.objects.at("A")));

    // Ctrl-click adds; Ctrl-click on one of three removes it.
    scene.Pick(Click({5, 5}));
    // Two Ctrl-clicks add B and C, and with more than one entry selected multiSelection turns on.
    scene.Pick(Click({105, 5}, true));
    scene.Pick(Click({205, 5}, true));
    EXPECT_EQ(SelectedNames(), (Names{"A", "B", "C"}));
    EXPECT_TRUE(scene.state.multiSelection);
    scene.Pick(Click({105, 5}, true));
    EXPECT_EQ(SelectedNames(), (Names{"A", "C"}));
    EXPECT_FALSE(scene.IsSelected(scene.level.objects.at("B")));
    // Removing A leaves a single entry, so multiSelection drops back to false and the panel is
    // shown the remaining object, C.
    scene.Pick(Click({5, 5}, true));
    EXPECT_EQ(SelectedNames(), Names{"C"});
    EXPECT_FALSE(scene.state.multiSelection);
    EXPECT_EQ(lastShown, "C");

    // Ctrl on empty space keeps the selection, a plain click there clears it.
    scene.Pick(Click({500, 500}, true));
    EXPECT_EQ(SelectedNames(), Names{"C"});
    scene.Pick(Click({500, 500}));
    EXPECT_TRUE(scene.state.selection.empty());
    // Clearing with a plain click on empty space stores the old selection in previousSelection as
    // name-and-type entries.
    EXPECT_EQ(scene.state.previousSelection, (std::vector<rux::Scene::SelectionEntry>{{"C", ObjectType::Sprite}}));

    // A plain click on another object replaces the selection.
    scene.Pick(Click({5, 5}));
    scene.Pick(Click({105, 5}));
    EXPECT_EQ(SelectedNames(), Names{"B"});
    EXPECT_FALSE(scene.IsSelected(scene.level.objects.at("A")));
}

// With gizmoIdle false the release counts as the end of a handle drag. The object under the cursor
// is only marked hovered, and the selection stays empty.
TEST_F(SceneTest, ReleaseAfterAHandleDragOnlyHighlights) {
    AddSprite("A");
    rux::PickInput in = Click({5, 5});
    in.gizmoIdle = false;
    scene.Pick(in);
    EXPECT_TRUE(scene.state.selection.empty());
    EXPECT_TRUE(scene.IsHovered(scene.level.objects.at("A")));
}

// While editModeFlag is set, Pick reports false and leaves the selection alone.
TEST_F(SceneTest, EditModePicksNothing) {
    AddSprite("A");
    scene.state.editModeFlag = true;
    EXPECT_FALSE(scene.Pick(Click({5, 5})));
    EXPECT_TRUE(scene.state.selection.empty());
}

// One row of PickingOrder: sprites stacked at the origin with their z values, and the name
// ObjectAt must return for them.
struct PickCase {
    const char* what;
    std::vector<std::pair<std::string, int>> sprites; // name, z; all at the same place
    std::string expected;
};

// For equal z the expected winner "B" sorts before "b" in byte order, because uppercase letters
// come first in ASCII. The ends of the int8_t range, 127 and -128, are both pickable.
TEST_F(SceneTest, PickingOrder) {
    const PickCase cases[] = {
        {"higher z wins", {{"A", 1}, {"B", 5}}, "B"},
        {"equal z: first name", {{"b", 3}, {"B", 3}}, "B"},
        {"top of the z range", {{"A", 126}, {"B", 127}}, "B"},
        {"bottom of the z range alone", {{"A", -128}}, "A"},
        {"bottom loses to anything", {{"A", -128}, {"B", -127}}, "B"},
    };
    for (const auto& c : cases) {
        // All cases run inside one test, so each one resets the scene and adds the texture again
        // before stacking its sprites.
        scene.ResetAll();
        ASSERT_TRUE(scene.AddAsset("tex.png", ObjectType::Texture));
        for (const auto& [name, z] : c.sprites) AddSprite(name, {0, 0}, static_cast<std::int8_t>(z));
        std::string hit;
        // ObjectAt returns the object and writes its name through the optional out pointer.
        ASSERT_NE(scene.ObjectAt({4, 4}, &hit), nullptr) << c.what;
        EXPECT_EQ(hit, c.expected) << c.what;
    }
}

// The hidden sprite and the camera both cover {4, 4}, so ObjectAt finding nothing shows that both
// are skipped. SelectableInView is then checked over raw enum values, including 40, which must
// count as selectable.
TEST_F(SceneTest, InvisibleObjectsAndCamerasAreNotPicked) {
    AddSprite("A").visible = false;
    ASSERT_TRUE(scene.AddObjectNoTextures("Cam", ObjectType::Camera));
    scene.level.objects.at("Cam").camera->setCenter(4, 4);
    EXPECT_EQ(scene.ObjectAt({4, 4}), nullptr);
    EXPECT_FALSE(rux::Scene::SelectableInView(ObjectType::Camera));
    for (int k : {0, 3, 4, 5, 7, 10}) EXPECT_FALSE(rux::Scene::SelectableInView(static_cast<ObjectType>(k))) << k;
    for (int k : {1, 2, 6, 8, 9, 11, 12, 13, 40}) EXPECT_TRUE(rux::Scene::SelectableInView(static_cast<ObjectType>(k))) << k;
}

// A covers 0..32 × 0..16, B covers 100..132 × 0..16, and C covers 0..32 × 100..116 at the lowest
// z, which a box still takes.
TEST_F(SceneTest, BoxSelection) {
    AddSprite("A", {0, 0});   // 0..32 × 0..16
    AddSprite("B", {100, 0}); // 100..132
    AddSprite("C", {0, 100}, -128);
    // Runs one full begin, drag and end with 1.f as the second argument. It then checks that the
    // box was reset (outline thickness 0, boxSelecting false). Names are sorted so the comparison
    // ignores order.
    auto box = [&](sf::Vector2f from, sf::Vector2f to, bool ctrl = false) {
        scene.BoxSelectBegin(from, 1.f);
        scene.BoxSelectDrag(to, 1.f);
        scene.BoxSelectEnd(ctrl);
        EXPECT_EQ(scene.state.selectionBox.getOutlineThickness(), 0.f);
        EXPECT_FALSE(scene.state.boxSelecting);
        auto names = SelectedNames();
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(box({-10, -10}, {50, 150}), (Names{"A", "C"}));
    EXPECT_EQ(box({50, 150}, {-10, -10}), (Names{"A", "C"})) << "dragged up and left";
    // The outline reaches 3 units beyond the corner: touching B's left edge at 100 is no overlap.
    EXPECT_EQ(box({-10, -10}, {97, 5}), Names{"A"});
    // 97.5 + 3 = 100.5 passes B's left edge at 100 by half a unit, so B is added.
    EXPECT_EQ(box({-10, -10}, {97.5f, 5}), (Names{"A", "B"}));
    // Both corners lie at y 5, but the 3-unit outline makes the box span x 107..123 and y 2..8,
    // which overlaps B.
    EXPECT_EQ(box({110, 5}, {120, 5}), Names{"B"}) << "a box of zero height still has its outline";
    // Ctrl adds to what is selected.
    box({-10, -10}, {40, 20});
    EXPECT_EQ(box({90, -10}, {140, 20}, true), (Names{"A", "B"}));
}

// A drag that ends where it began already clears boxSelecting in BoxSelectDrag. BoxSelectEnd then
// leaves the earlier selection of A unchanged.
TEST_F(SceneTest, BoxThatNeverMovedSelectsNothing) {
    AddSprite("A");
    scene.SelectObject("A");
    scene.BoxSelectBegin({5, 5}, 1.f);
    scene.BoxSelectDrag({5, 5}, 1.f);
    EXPECT_FALSE(scene.state.boxSelecting);
    scene.BoxSelectEnd(false);
    EXPECT_EQ(SelectedNames(), Names{"A"});
}

// Selecting an asset replaces the object selection with a single asset entry, after which
// getSelectedObjects is empty. Looking up an unknown path must not create an asset record, and
// DeselectAll clears the asset selection too.
TEST_F(SceneTest, SelectingAnAssetAndBack) {
    AddSprite("A");
    scene.SelectObject("A");
    scene.SelectAsset("tex.png");
    EXPECT_EQ(scene.state.selection, (std::vector<rux::Scene::SelectionEntry>{{"tex.png", ObjectType::Texture}}));
    EXPECT_FALSE(scene.IsSelected(scene.level.objects.at("A")));
    EXPECT_TRUE(scene.getSelectedObjects().empty());
    const auto assetCount = scene.level.assets.size();
    scene.SelectAsset("no/such.png");
    EXPECT_EQ(scene.level.assets.size(), assetCount) << "an unknown path adds no asset record";
    scene.DeselectAll();
    EXPECT_FALSE(scene.IsSelected(scene.level.assets.at("tex.png")));
}

TEST_F(SceneTest, BoundingBoxes) {
    ASSERT_TRUE(scene.AddObjectNoTextures("L", ObjectType::PointLight));
    rux::Level::Object& l = scene.level.objects.at("L");
    l.transformable->setScale(2, 1);
    // Scale (2, 1) gives -100..100 × -50..50: a 100×100 box centred on the origin, stretched twice
    // along x.
    EXPECT_EQ(rux::Scene::getBB(l), sf::FloatRect(-100, -50, 200, 100));
    ASSERT_TRUE(scene.AddObjectNoTextures("D", ObjectType::DirectionalLight));
    // Default scale gives a directional light 0..50 along x and -25..25 along y.
    EXPECT_EQ(rux::Scene::getBB(scene.level.objects.at("D")), sf::FloatRect(0, -25, 50, 50));
    ASSERT_TRUE(scene.AddObjectNoTextures("P", ObjectType::ParticleSystem));
    scene.level.objects.at("P").particleSystem->spawnRadius = 10;
    // Radius 10 gives a square reaching 17 from the centre, 7 units beyond the radius on each
    // side.
    EXPECT_EQ(rux::Scene::getBB(scene.level.objects.at("P")), sf::FloatRect(-17, -17, 34, 34));
    EXPECT_EQ(rux::Scene::getBB(AddSprite("S")), sf::FloatRect(0, 0, 32, 16));
    // The main camera's bounds are an empty rect at the origin.
    EXPECT_EQ(rux::Scene::getBB(scene.level.objects.at(rux::c_mainCameraName)), sf::FloatRect(0, 0, 0, 0));
}

// ApplyTheme and GetStyleColorVec4 need an ImGui context. For each theme, the box fill must be the
// button colour with each channel scaled by 255 and truncated, at alpha 96.
TEST_F(SceneTest, SelectionBoxTakesTheThemesButtonColour) {
    ImGui::CreateContext();
    for (int theme = 0; theme < rux::c_themeCount; ++theme) {
        rux::ApplyTheme(theme);
        scene.ApplyThemeColors();
        const ImVec4 button = ImGui::GetStyleColorVec4(ImGuiCol_Button);
        EXPECT_EQ(scene.state.selectionBox.getFillColor(),
                  sf::Color(static_cast<sf::Uint8>(button.x * 255), static_cast<sf::Uint8>(button.y * 255),
                            static_cast<sf::Uint8>(button.z * 255), 96))
            << theme;
    }
    // Destroyed here so no ImGui context outlives this test.
    ImGui::DestroyContext();
}

} // namespace

// Clicks on one spot step down through what is stacked there, and the hover outline always
// shows the object the next click takes.
TEST_F(SceneTest, ClicksOnOneSpotStepThroughStackedObjects) {
    // Three sprites are stacked at the origin with z 1 to 3, plus one at x 300. ObjectsAt lists
    // the stack from the highest z down.
    AddSprite("low", {0, 0}, 1);
    AddSprite("mid", {0, 0}, 2);
    AddSprite("top", {0, 0}, 3);
    AddSprite("aside", {300, 0}, 9);
    EXPECT_EQ(scene.ObjectsAt({4, 4}), (Names{"top", "mid", "low"}));

    // A hover is the same input without a release, so Pick only marks the object the next click
    // would take.
    rux::PickInput hover = Click({4, 4});
    hover.release = false;
    // Clears the hover flags before each probe so only this Pick's result is counted.
    auto hovered = [&] {
        scene.state.hoveredObjects.clear();
        scene.Pick(hover);
        Names names;
        for (auto& [n, o] : scene.level.objects)
            if (scene.IsHovered(o)) names.push_back(n);
        return names;
    };
    EXPECT_EQ(hovered(), Names{"top"});
    // Four clicks on one spot cycle top, mid, low and back to top. The first click takes top
    // because nothing there is selected yet.
    for (const char* expected : {"top", "mid", "low", "top"}) {
        scene.Pick(Click({4, 4}));
        EXPECT_EQ(SelectedNames(), Names{expected});
    }
    // With top selected again, the hover shows mid, the next object down.
    EXPECT_EQ(hovered(), Names{"mid"});
    // Elsewhere the top object is taken as before.
    scene.Pick(Click({305, 5}));
    EXPECT_EQ(SelectedNames(), Names{"aside"});
    scene.Pick(Click({4, 4}));
    EXPECT_EQ(SelectedNames(), Names{"top"});
}

// A click on a locked or hidden layer's object takes the object below it, or nothing; layers
// are picked where their offset shows them, and boxes pass over locked layers too.
TEST_F(SceneTest, LockedAndHiddenLayersAreNotPicked) {
    AddSprite("ground", {0, 0}, 1);
    AddSprite("props", {0, 0}, 2);
    AddSprite("roof", {0, 0}, 3);
    // byZ is keyed by z, so these flags apply to roof's layer (3) and props' layer (2). The click
    // falls through both to ground.
    scene.level.layers.byZ[3].locked = true;
    scene.level.layers.byZ[2].visible = false;
    scene.Pick(Click({4, 4}));
    EXPECT_EQ(SelectedNames(), Names{"ground"});
    // Once every layer under the point is locked or hidden, nothing is picked and the plain click
    // clears the selection.
    scene.level.layers.byZ[1].locked = true;
    scene.Pick(Click({4, 4}));
    EXPECT_TRUE(scene.state.selection.empty());

    // A group's lock holds for its layers.
    scene.level.layers = {};
    scene.level.layers.groups.push_back({});
    scene.level.layers.groups[0].locked = true;
    scene.level.layers.byZ[3].group = 0;
    scene.level.layers.byZ[2].offset = {200, 0};
    // At {4, 4} roof is blocked by its group and props is drawn elsewhere, which leaves ground. At
    // {204, 4} props is found through its offset.
    EXPECT_EQ(scene.ObjectsAt({4, 4}), Names{"ground"});
    EXPECT_EQ(scene.ObjectsAt({204, 4}), Names{"props"});
    // The box covers both the origin and the shifted props, yet still leaves roof out.
    scene.BoxSelectBegin({-10, -10}, 1.f);
    scene.BoxSelectDrag({300, 50}, 1.f);
    scene.BoxSelectEnd(false);
    auto names = SelectedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"ground", "props"}));
}
