// Layers edited in the editor: every change is one undo step that gives back the level to the
// byte, reordering moves objects with their layers, deleting moves or deletes them, and the
// main view neither picks a locked layer nor anything but the solo layer.
#include "SceneFixture.hpp"

using namespace rux_test;

namespace {

class Layers : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddSprite("a", {}, 0);
        AddSprite("b", {}, 1);
        AddSprite("c", {}, 2);
        scene.level.layers.byZ[0].name = "Ground";
        scene.level.layers.byZ[2].name = "Sky";
        scene.level.layers.byZ[2].opacity = 0.5f;
        ASSERT_TRUE(scene.CommitLayerChanges());
        scene.undo.Clear();
    }
    std::int8_t z(const std::string& name) { return scene.level.objects.at(name).zOrder; }
};

TEST_F(Layers, EachTableChangeIsOneStepAndUndoesToTheByte) {
    UndoExact exact(scene);
    scene.level.layers.byZ[1].visible = false;
    EXPECT_TRUE(scene.CommitLayerChanges());
    EXPECT_FALSE(scene.CommitLayerChanges()) << "nothing left to record";
    EXPECT_EQ(scene.undo.getUndoStepCount(), 1);
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoRedoAndCompare());
    EXPECT_TRUE(exact.UndoAllAndCompare());
    EXPECT_FALSE(scene.level.layers.byZ.count(1)) << "back to no entry";
}

TEST_F(Layers, LayersBackToTheDefaultsSaveAsALevelWithoutLayers) {
    scene.level.layers = {};
    ASSERT_TRUE(scene.CommitLayerChanges());
    std::string plain;
    scene.getSceneSave(plain);
    scene.level.layers.byZ[5].locked = true;
    scene.level.layers.byZ[3].name = "Named";
    ASSERT_TRUE(scene.CommitLayerChanges());
    scene.level.layers.byZ[5].locked = false;
    scene.level.layers.byZ[3].name.clear();
    ASSERT_TRUE(scene.CommitLayerChanges());
    EXPECT_TRUE(scene.level.layers.empty());
    std::string saved;
    scene.getSceneSave(saved);
    EXPECT_TRUE(SameBytes(plain, saved));
}

// Top-most first: Sky (2), Layer 1, Ground (0). Sky dragged to the bottom takes z 0; the others
// move up one place each with their objects.
TEST_F(Layers, ReorderMovesObjectsWithTheirLayersAsOneStep) {
    UndoExact exact(scene);
    ASSERT_TRUE(scene.ReorderLayer(2, 0));
    EXPECT_EQ(scene.LayerOrder(), (std::vector<std::int8_t>{2, 1, 0}));
    EXPECT_EQ(z("c"), 0);
    EXPECT_EQ(z("a"), 1);
    EXPECT_EQ(z("b"), 2);
    EXPECT_EQ(scene.level.layers.displayName(0), "Sky");
    EXPECT_EQ(scene.level.layers.byZ.at(0).opacity, 0.5f);
    EXPECT_EQ(scene.level.layers.displayName(1), "Ground");
    EXPECT_EQ(scene.level.layers.displayName(2), "Layer 2");
    EXPECT_TRUE(ReferenceInStep(scene));
    scene.undo.Undo(scene);
    EXPECT_EQ(scene.undo.getUndoStepCount(), 0) << "one group";
    scene.undo.Redo(scene);
    // And back up again: Sky to the top.
    ASSERT_TRUE(scene.ReorderLayer(0, 2));
    EXPECT_EQ(z("c"), 2);
    EXPECT_EQ(z("a"), 0);
    EXPECT_EQ(scene.level.layers.displayName(2), "Sky");
    EXPECT_TRUE(exact.UndoAllAndCompare());
    EXPECT_FALSE(scene.ReorderLayer(2, 40)) << "no layer at 40";
}

TEST_F(Layers, DeleteMovesTheObjectsOrDeletesThemWithTheLayer) {
    UndoExact exact(scene);
    ASSERT_TRUE(scene.DeleteLayer(2, std::int8_t(0)));
    EXPECT_EQ(z("c"), 0);
    EXPECT_FALSE(scene.level.layers.byZ.count(2));
    ASSERT_TRUE(scene.DeleteLayer(0, std::nullopt));
    EXPECT_FALSE(scene.level.objects.count("a"));
    EXPECT_FALSE(scene.level.objects.count("c"));
    EXPECT_TRUE(scene.level.objects.count("b"));
    EXPECT_TRUE(scene.level.layers.empty());
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_FALSE(scene.DeleteLayer(9, std::nullopt)) << "nothing there";
    EXPECT_TRUE(exact.UndoRedoAndCompare());
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(Layers, SelectAndMoveTheSelection) {
    scene.SelectLayer(1);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"b"});
    UndoExact exact(scene);
    EXPECT_EQ(scene.MoveSelectionToLayer(2), 1);
    EXPECT_EQ(z("b"), 2);
    scene.SelectLayer(2);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// All three sprites lie on each other at the origin: a click picks the top one that is free.
TEST_F(Layers, LockedAndSoloLayersDecideWhatAClickPicks) {
    std::string name;
    ASSERT_TRUE(scene.ObjectAt({4.f, 4.f}, &name));
    EXPECT_EQ(name, "c");
    scene.level.layers.byZ[2].locked = true;
    ASSERT_TRUE(scene.ObjectAt({4.f, 4.f}, &name));
    EXPECT_EQ(name, "b") << "the unlocked object below";
    scene.state.soloLayer = 0;
    ASSERT_TRUE(scene.ObjectAt({4.f, 4.f}, &name));
    EXPECT_EQ(name, "a");
    scene.state.soloLayer = 2;
    EXPECT_EQ(scene.ObjectAt({4.f, 4.f}), nullptr) << "the solo layer is locked";
}

} // namespace
