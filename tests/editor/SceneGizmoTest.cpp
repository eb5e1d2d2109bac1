// The gizmo applied to the scene's selection, and the undo steps its changes leave.
#include "SceneFixture.hpp"

#include "editor/SceneGizmo.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

using rux::InputEvent;

using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {
// The shared InputEvent is reset in SetUp and TearDown so keys and buttons set by one test never
// reach the next. The hook lets the scene hand its selection's transformable to the gizmo; a null
// target puts the gizmo back on the select tool.
class SceneGizmoTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InputEvent::Get() = InputEvent();
        gizmo.Start();
        scene.state.hooks.gizmoTarget = [this](sf::Transformable* t) {
            gizmo.target = t;
            if (!t)
                gizmo.tool = rux::ToolSelect;
        };
    }
    void TearDown() override { InputEvent::Get() = InputEvent(); }

    // One frame: the left button as given, the mouse at `mouse` in world units.
    void Frame(sf::Vector2f mouse, bool held) {
        InputEvent& in = InputEvent::Get();
        in.ClearEdges();
        // Going from held to not held sets the release edge, which ends a drag.
        if (in.mouseHeld[sf::Mouse::Left] && !held)
            in.mouseReleased[sf::Mouse::Left] = true;
        in.mouseHeld[sf::Mouse::Left] = held;
        rux::GizmoFrame frame;
        frame.focused = true;
        frame.mouse = mouse;
        frame.uiMouse = {900, 900};
        frame.grid = {10, 10};
        frame.events = &in;
        // Commit runs every frame with the held flag; steps appear only once the button is up, as
        // the drag test shows.
        rux::UpdateSceneGizmo(scene, gizmo, frame, changes);
        rux::CommitGizmoChanges(scene, changes, in.mouseHeld[sf::Mouse::Left]);
    }
    void Press(sf::Keyboard::Key key) {
        InputEvent& in = InputEvent::Get();
        in.ClearEdges();
        in.keyPressed[key] = true;
        rux::GizmoFrame frame;
        frame.focused = true;
        frame.events = &in;
        // Key presses go through UpdateSceneGizmo alone, with no CommitGizmoChanges, yet the nudge
        // test expects the first nudge to be recorded at once.
        rux::UpdateSceneGizmo(scene, gizmo, frame, changes);
    }

    rux::TransformType gizmo;
    rux::GizmoChanges changes;
};
} // namespace

TEST_F(SceneGizmoTest, ADragMovesEverySelectedObjectAndIsOneUndoStep) {
    rux::Level::Object& a = AddSprite("A", {100, 100});
    rux::Level::Object& b = AddSprite("B", {-50, 0});
    scene.SelectObject("A");
    scene.SelectObjectMulti("B");
    ASSERT_EQ(gizmo.target, b.transformable); // the handles follow the last selected
    UndoExact exact(scene);
    const int base = scene.undo.getUndoStepCount();
    gizmo.tool = rux::ToolMove;

    Frame({-50 + 40, 0}, true);              // press on B's horizontal arrow
    Frame({-50 + 65, 30}, true);              // drag 25 right (and 30 down, ignored)
    // Both objects move by the same 25 along x: A from 100 to 125 and B from −50 to −25.
    EXPECT_EQ(a.transformable->getPosition(), sf::Vector2f(125, 100));
    EXPECT_EQ(b.transformable->getPosition(), sf::Vector2f(-25, 0));
    EXPECT_EQ(scene.undo.getUndoStepCount(), base); // nothing recorded while the button is held
    Frame({-50 + 65, 30}, false);
    EXPECT_EQ(scene.undo.getUndoStepCount(), base + 2); // one group: a position step per object
    // A second release frame with no new drag records nothing more.
    Frame({-50 + 65, 30}, false);
    EXPECT_EQ(scene.undo.getUndoStepCount(), base + 2);
    // Undo returns 2 because the two position steps form one group.
    EXPECT_EQ(scene.undo.Undo(scene), 2);
    EXPECT_EQ(a.transformable->getPosition(), sf::Vector2f(100, 100));
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(SceneGizmoTest, RotateAndScaleAreRecordedAndUndoneExactly) {
    rux::Level::Object& a = AddSprite("A", {0, 0});
    scene.SelectObject("A");
    UndoExact exact(scene);
    const int base = scene.undo.getUndoStepCount();
    gizmo.tool = rux::ToolScale;
    Frame({40, 0}, true);
    Frame({45, 0}, true); // 5 units: × 1.5 along x
    Frame({45, 0}, false);
    EXPECT_FLOAT_EQ(a.transformable->getScale().x, 1.5f);
    gizmo.tool = rux::ToolRotate;
    // The scale drag has ended, so the rotation drag leaves its own step, two in all.
    Frame({0, 60}, true);
    Frame({30, 60}, true);
    Frame({30, 60}, false);
    EXPECT_FLOAT_EQ(a.transformable->getRotation(), 30.f);
    EXPECT_EQ(scene.undo.getUndoStepCount(), base + 2);
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

TEST_F(SceneGizmoTest, KeyboardNudgesAreRecordedAtOnce) {
    rux::Level::Object& a = AddSprite("A", {0, 0});
    scene.SelectObject("A");
    UndoExact exact(scene);
    const int base = scene.undo.getUndoStepCount();
    InputEvent& in = InputEvent::Get();

    // With Ctrl held, Down moves 10 units along y; with Shift also held, Left moves only 1.
    in.keyHeld[sf::Keyboard::LControl] = true;
    Press(sf::Keyboard::Down);
    EXPECT_EQ(a.transformable->getPosition(), sf::Vector2f(0, 10));
    EXPECT_EQ(scene.undo.getUndoStepCount(), base + 1);
    in.keyHeld[sf::Keyboard::LShift] = true;
    Press(sf::Keyboard::Left);
    EXPECT_EQ(a.transformable->getPosition(), sf::Vector2f(-1, 10));
    // Clearing held keys between groups keeps one group's modifiers out of the next.
    in.keyHeld.fill(false);

    in.keyHeld[sf::Keyboard::LAlt] = true;
    Press(sf::Keyboard::Space); // Alt alone
    EXPECT_EQ(scene.undo.getUndoStepCount(), base + 2);
    // Alt with Right rotates by 45 degrees and adds one more step.
    Press(sf::Keyboard::Right);
    EXPECT_FLOAT_EQ(a.transformable->getRotation(), 45.f);
    EXPECT_EQ(scene.undo.getUndoStepCount(), base + 3);
    in.keyHeld.fill(false);
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// A camera and an asset selection both leave SelectionTransformable null, so the drag frames have
// nothing to move.
TEST_F(SceneGizmoTest, CamerasAndAssetsGiveTheGizmoNothingToHold) {
    ASSERT_TRUE(scene.AddObjectNoTextures("Cam", rux::ObjectType::Camera));
    scene.SelectObject("Cam");
    EXPECT_EQ(scene.SelectionTransformable(), nullptr);
    scene.SelectAsset("tex.png");
    EXPECT_EQ(scene.SelectionTransformable(), nullptr);
    gizmo.tool = rux::ToolMove;
    Frame({0, 0}, true);
    Frame({10, 10}, true);
    Frame({10, 10}, false);
    EXPECT_EQ(scene.undo.getUndoStepCount(), 1); // only the camera's creation
}
