// The per-frame update: the order in which input reaches the level, the selection shortcuts,
// dragging and box selection, the transform commit, picking and the Scene window.
#include "editor/Scene.hpp"
#include "editor/SceneGizmo.hpp"
#include "editor/TileEdit.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "level/Collision.hpp"


#include <SFML/Window/Mouse.hpp>

#include <algorithm>

namespace rux {
namespace {

// True when at least one entry is of an object kind; an empty selection, or one holding only
// assets, gives false, and the gizmo is then not updated.
bool AnyObjectSelected(const std::vector<Scene::SelectionEntry>& selection) {
    return std::any_of(selection.begin(), selection.end(),
                       [](const Scene::SelectionEntry& e) { return IsObjectKind(static_cast<int>(e.second)); });
}

bool InImage(const SceneInput& input) {
    return input.viewRect.contains(static_cast<float>(input.mousePixel.x), static_cast<float>(input.mousePixel.y));
}

} // namespace

Level::Object* Scene::EditedObject() {
    return const_cast<Object*>(static_cast<const Scene*>(this)->EditedObject());
}

const Level::Object* Scene::EditedObject() const {
    const auto it = level.objects.find(EditedName());
    return it == level.objects.end() ? nullptr : &it->second;
}

// Takes the first entry in selection order that is not an asset, so with several objects selected
// only the first is edited. The result is empty when there is no such entry.
std::string Scene::EditedName() const {
    for (const auto& [name, kind] : state.selection)
        if (!IsAssetKind(static_cast<int>(kind))) return name;
    return {};
}

void Scene::Update(const SceneInput& frameInput) {
    // Each step takes the left release it handles (the gizmo also the key that picks a tool) out
    // of this copy, so that no later step acts on it again; the frame's input stays as it came.
    InputEvent in = *frameInput.events;
    // A release that another part of the frame already used is cleared from the copy before any
    // scene step sees it.
    if (frameInput.leftReleaseTaken) in.mouseReleased[sf::Mouse::Left] = false;
    SceneInput input = frameInput;
    input.events = &in;
    const bool held = in.mouseHeld[sf::Mouse::Left];
    // Latched only on the frame the button goes down, so a press that starts outside the image
    // stays ignored for its whole drag, even after the mouse enters the image.
    if (held && !leftWasHeld) pressInImage = input.viewHovered && InImage(input);
    leftWasHeld = held;

    totalTime += input.frameTime.asMicroseconds();
    // Panel requests run first, so a duplicate or delete asked for earlier changes the selection
    // before the gizmo and the tools read it.
    UpdateProperties();
    // The view was drawn before this update: show a reloaded file in the next frames.
    if (CheckExternalChanges() > 0) FrameRequests::get().RequestFrames(2);
    // Shaders get seconds: 2500000 summed microseconds give a time of 2.5.
    if (state.animateShaders) SetShaderTime(static_cast<float>(static_cast<double>(totalTime) / 1e6));
    // Drops a selected vertex index that no longer exists on the edited object before the vertex
    // tool indexes with it.
    CheckSelectedVertex();

    if (state.gizmo && AnyObjectSelected(state.selection)) {
        GizmoFrame frame;
        frame.focused = input.viewFocused;
        frame.zoom = input.zoom;
        frame.mouse = input.mouse;
        frame.uiMouse = input.uiMouse;
        frame.menuScale = input.menuScale;
        frame.grid = input.grid;
        frame.events = &in;
        UpdateSceneGizmo(*this, *state.gizmo, frame, state.gizmoChanges);
    }

    if (!state.selection.empty()) {
        // The tool follows only the kind of the first entry. The tile and vertex tools get the
        // shared copy of the events, so they can consume the release.
        switch (state.selection.front().second) {
        case ObjectType::TileMap: PaintTiles(input); break;
        case ObjectType::VertexObject: EditVertices(input, in); break;
        case ObjectType::Camera: {
            const auto it = level.objects.find(state.selection.front().first);
            if (it != level.objects.end() && it->second.camera) RenderCameraPreview(*it->second.camera, input.background);
            break;
        }
        default: break;
        }
    }

    // With the button up, any box selection is finished, the gizmo's changes are committed and the
    // drag state is reset. focusedNow is recorded only here, so pressFocused later holds the focus
    // of the last frame before the press.
    if (!held) {
        state.focusedNow = input.viewFocused;
        if (state.draggingSelection || state.boxSelecting) {
            // The release that ends a drag or box selection is consumed, so the picking below does
            // not also treat it as a click.
            in.mouseReleased[sf::Mouse::Left] = false;
            if (state.boxSelecting) BoxSelectEnd(in.ctrl());
        }
        state.selectionBox.setOutlineThickness(0.f);
        // Costs a diff per selected object, and only on the frame after a change.
        CommitGizmoChanges(*this, state.gizmoChanges, held, state.draggingSelection);
        state.draggingSelection = false;
        state.boxSelecting = false;
    }

    state.hoveredObjects.clear();

    if (held && input.viewFocused) DragOrBoxSelect(input);
    state.lastMousePixel = input.mousePixel;

    const bool ctrlOnly = in.onlyCtrl();
    const bool noModifier = in.noModifier();
    // Picking needs a focused, hovered view with the mouse in the image, no drag in progress, and
    // either no modifier or Ctrl alone. When Pick reports that it used the click, the release is
    // consumed.
    if (input.viewFocused && input.viewHovered && InImage(input) && !state.draggingSelection && (noModifier || ctrlOnly)) {
        PickInput pick;
        pick.world = input.mouse;
        pick.release = in.mouseReleased[sf::Mouse::Left];
        pick.pressFocused = state.pressFocused;
        pick.gizmoIdle = !state.gizmo || state.gizmo->idle();
        pick.ctrlOnly = ctrlOnly;
        pick.noModifier = noModifier;
        if (Pick(pick)) in.mouseReleased[sf::Mouse::Left] = false;
    }

    if (state.updateParticles) UpdateParticles(input.frameTime);
}

void Scene::DuplicateAndSelect() {
    std::vector<std::string> names;
    if (!DuplicateSelectedObjects(names)) return;
    DeselectAll();
    SelectObjectAuto(names);
}

void Scene::DragOrBoxSelect(const SceneInput& input) {
    const bool selectTool = !state.gizmo || state.gizmo->tool == ToolSelect;
    // A press that began on the tool row, the title bar or a neighbouring window selects nothing.
    if (!state.editModeFlag && pressInImage) {
        // Ctrl with the select tool moves the selection by dragging; this never starts while a box
        // selection is running.
        if (!state.selection.empty() && !state.boxSelecting && selectTool && input.events->ctrl()) {
            // Once dragging, grab starts true and the loop stops at once, so the drag continues
            // even when the mouse outruns the objects. Otherwise the press must lie in the
            // transformed bounding box of a selected object that has a transformable.
            bool grab = state.draggingSelection;
            for (Object* o : getSelectedObjects()) {
                if (grab) break;
                grab = o->transformable &&
                       Collision::TransformedRectangle_Point(getBB(*o), o->transformable->getTransform(), input.mouse);
            }
            if (grab) {
                // The difference is the previous pixel minus the current one, negated and scaled
                // by zoom. Going from (100,50) to (104,50) at zoom 2 gives d = (-4,0) and a move
                // of (8,0).
                const sf::Vector2i d = state.lastMousePixel - input.mousePixel;
                if (d != sf::Vector2i()) {
                    moveSelected(-sf::Vector2f(d) * input.zoom);
                    state.draggingSelection = true;
                }
            }
        }
        // Any press that does not move the selection starts or extends a box, including Ctrl with
        // the mouse off every selected object.
        if (!state.draggingSelection && selectTool) {
            if (state.selectionBox.getOutlineThickness() == 0.f) BoxSelectBegin(input.mouse, input.zoom);
            else BoxSelectDrag(input.mouse, input.zoom);
        }
    }
    // Copied on every held, focused frame, even when the press began outside the image.
    state.pressFocused = state.focusedNow;
}

// --- requests of the properties panel ---------------------------------------------------------

void Scene::UpdateProperties() {
    // An edit-mode toggle is seen by comparing with the last value; it recentres the view and
    // drops the selected vertex.
    if (state.editModeFlag != seenEditMode) {
        seenEditMode = state.editModeFlag;
        if (Camera* view = getMainCamera()) UpdateEditCamera(*view);
        ClearSelectedVertex();
    }

    PanelRequests& r = state.requests;
    if (r.duplicate) {
        // Each request flag is cleared before acting, so a request runs once and is simply dropped
        // when nothing is selected.
        r.duplicate = false;
        if (!state.selection.empty()) DuplicateAndSelect();
    }
    if (r.remove) {
        r.remove = false;
        if (!state.selection.empty()) {
            const SelectionEntry first = state.selection.front();
            // The first entry decides. Objects go through DeleteSelectedObjects, while an asset
            // that still has users is kept and its users are reported instead.
            if (!IsAssetKind(static_cast<int>(first.second))) DeleteSelectedObjects();
            else if (const std::string users = AssetUsers(first.first); !users.empty())
                state.errorText += "Asset " + first.first + " is used by: " + users + "\n";
            else DeleteAsset(first.first);
        }
    }
    Object* object = EditedObject();
    TileMap* map = object ? object->tileMap.get() : nullptr;
    if (r.fillTiles) {
        r.fillTiles = false;
        if (map) {
            FillTiles(*map, static_cast<std::uint16_t>(state.paintTileId));
            AddTilemapUndoStep();
        }
    }
    if (r.replaceState == 2) {
        r.replaceState = 0;
        if (map) {
            ReplaceTiles(*map, static_cast<std::uint16_t>(r.replaceTileId), static_cast<std::uint16_t>(state.paintTileId));
            AddTilemapUndoStep();
        }
    }
    if (r.shiftTiles != 0) {
        const int direction = r.shiftTiles;
        r.shiftTiles = 0;
        if (map && ShiftTiles(*map, direction)) AddTilemapUndoStep();
    }
}

// Leaving edit mode restores the centre saved on entering it. Entering saves the current centre,
// then centres on the edited object: a tile map of 40x20 tiles of 16 px gives (320,160), and a
// vertex object gives the middle of its bounds.
void Scene::UpdateEditCamera(sf::View& view) {
    if (!state.editModeFlag) {
        view.setCenter(state.savedCameraCenter);
        return;
    }
    state.savedCameraCenter = view.getCenter();
    Object* o = EditedObject();
    if (!o) return;
    if (o->tileMap) {
        const TileMap& m = *o->tileMap;
        view.setCenter(static_cast<float>(m.count.x) * static_cast<float>(m.tileSize.x) / 2.f,
                       static_cast<float>(m.count.y) * static_cast<float>(m.tileSize.y) / 2.f);
    } else if (o->vertexObject) {
        const sf::FloatRect b = o->vertexObject->vertices.getBounds();
        view.setCenter(b.left + b.width / 2.f, b.top + b.height / 2.f);
    }
}

} // namespace rux
