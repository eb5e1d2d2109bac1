/*
 * Runs the transform gizmo each frame on the selected objects and applies its move, rotation and
 * scale results to the scene, remembering in a GizmoChanges which kinds happened. Arrow-key nudges
 * are applied in the same call and committed to undo at once. CommitGizmoChanges is meant to run
 * after UpdateSceneGizmo: it waits until the left button is up and then turns the remembered flags
 * into one commit, so a whole drag undoes as one step.
 */
#include "editor/SceneGizmo.hpp"

#include "platform/InputEvent.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <vector>

namespace rux {

namespace {
constexpr float c_radToDeg = 57.295776f;

bool anyObjectSelected(const Scene& scene) {
    return std::any_of(scene.state.selection.begin(), scene.state.selection.end(),
                       [](const Scene::SelectionEntry& e) { return IsObjectKind(static_cast<int>(e.second)); });
}

NudgeKeys nudgeKeys(const InputEvent& in) {
    NudgeKeys keys;
    // The modifiers that came with the arrow press, even when released before the frame looked.
    const std::uint8_t mods =
        in.pressModifiers({sf::Keyboard::Up, sf::Keyboard::Down, sf::Keyboard::Left, sf::Keyboard::Right});
    keys.ctrl = mods & InputEvent::Ctrl;
    keys.alt = mods & InputEvent::Alt;
    keys.shift = mods & InputEvent::Shift;
    keys.up = in.keyPressed[sf::Keyboard::Up];
    keys.down = in.keyPressed[sf::Keyboard::Down];
    keys.left = in.keyPressed[sf::Keyboard::Left];
    keys.right = in.keyPressed[sf::Keyboard::Right];
    return keys;
}
} // namespace

void UpdateSceneGizmo(Scene& scene, TransformType& gizmo, const GizmoFrame& frame, GizmoChanges& changes) {
    // Without a selected object the gizmo is not updated at all and its previous result stays.
    if (!anyObjectSelected(scene))
        return;
    gizmo.target = scene.SelectionTransformable();
    gizmo.Update(*frame.events, frame.focused, frame.zoom, frame.mouse, frame.uiMouse, frame.menuScale, frame.grid);

    GizmoResult& r = gizmo.result;
    if (r.moved) {
        scene.moveSelected(r.moveDelta);
        changes.moved = true;
    }
    if (r.rotated) {
        scene.rotateSelected(r.rotation * c_radToDeg);
        changes.rotated = true;
    }
    if (r.scaled) {
        scene.scaleSelected(r.scaleFactor);
        changes.scaled = true;
    }
    // Cleared so the same delta is not applied again next frame.
    r.clear();

    // Ctrl + arrows in a code editor or a panel must not nudge the level.
    if (!frame.focused || frame.events->textInputActive)
        return;
    // Nudges are recorded at once rather than waiting for CommitGizmoChanges.
    const NudgeKeys keys = nudgeKeys(*frame.events);
    const sf::Vector2f move = MoveNudge(keys);
    if (move != sf::Vector2f()) {
        scene.moveSelected(move);
        scene.CommitSelectionChanges({UndoAction::Position});
    }
    const float angle = RotateNudge(keys);
    if (angle != 0.f) {
        scene.rotateSelected(angle);
        scene.CommitSelectionChanges({UndoAction::Rotation});
    }
}

int CommitGizmoChanges(Scene& scene, GizmoChanges& changes, bool leftHeld, bool draggingSelection) {
    // While the button is held the flags stay set, so every frame of one drag ends in a single
    // commit.
    if (leftHeld)
        return 0;
    std::vector<UndoAction> actions;
    // A selection drag counts as a move even without a gizmo move.
    if (changes.moved || draggingSelection)
        actions.push_back(UndoAction::Position);
    if (changes.rotated)
        actions.push_back(UndoAction::Rotation);
    if (changes.scaled)
        actions.push_back(UndoAction::Scale);
    changes = {};
    return actions.empty() ? 0 : scene.CommitSelectionChanges(actions);
}

} // namespace rux
