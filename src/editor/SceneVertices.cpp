// Vertex editing in edit mode: clicking selects (and steps through stacked vertices), dragging
// moves the selected vertex, Ctrl + click appends one; each finished edit is one undo step.
#include "editor/ObjectProperty.hpp"
#include "editor/Scene.hpp"
#include "editor/VertexEdit.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/System/Err.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cmath>
#include <cstring>

namespace rux {
namespace {

VertexObject* VerticesOf(Level::Object* o) { return o ? o->vertexObject.get() : nullptr; }

float Distance(sf::Vector2f a, sf::Vector2f b) {
    const sf::Vector2f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}


} // namespace

// -1 means no vertex. The grab and move flags are cleared too, so a half-done drag is not recorded
// later.
void Scene::ClearSelectedVertex() {
    state.selectedVertex = -1;
    vertexGrabbed = vertexMoved = false;
}

// The index can outlive its vertex when the edited object changes or loses vertices; it is then
// reset the same way ClearSelectedVertex does.
void Scene::CheckSelectedVertex() {
    if (state.selectedVertex < 0) return;
    const VertexObject* vo = VerticesOf(EditedObject());
    if (!vo || static_cast<std::size_t>(state.selectedVertex) >= vo->vertices.getVertexCount()) {
        state.selectedVertex = -1;
        vertexGrabbed = vertexMoved = false;
    }
}

// An index outside the edited object's vertices, or the lack of a vertex object, selects none
// (-1).
void Scene::SelectVertex(std::int32_t index) {
    const VertexObject* vo = VerticesOf(EditedObject());
    state.selectedVertex = vo && index >= 0 && static_cast<std::size_t>(index) < vo->vertices.getVertexCount() ? index : -1;
}

// Works only in edit mode on an object with vertices. A held button near the selected vertex grabs
// it, moving while held moves it, and the release records one undo step.
void Scene::EditVertices(const SceneInput& input, InputEvent& in) {
    if (!state.editModeFlag) return;
    Object* o = EditedObject();
    VertexObject* vo = VerticesOf(o);
    if (!vo) return;
    const std::string name = state.selection.front().first;
    const bool held = in.mouseHeld[sf::Mouse::Left];
    const sf::Vector2f m = input.mouse;
    // A release that ends a drag is not also a click on the vertex.
    const bool dragEnded = vertexMoved;

    if (input.viewFocused && held && state.selectedVertex >= 0) {
        const auto index = static_cast<std::size_t>(state.selectedVertex);
        if (!vertexGrabbed) {
            // Re-tested on each held frame until the mouse comes within c_vertexPickRadius of the
            // selected vertex.
            vertexGrabbed = Distance(vo->vertices[index].position, m) < c_vertexPickRadius;
        } else if (m != vertexLastPos) {
            bool changed = false;
            // No modifier moves the vertex by the mouse's motion, and Shift alone snaps it to the
            // grid; any other modifier holds the vertex still.
            if (in.noModifier()) {
                vo->vertices[index].position += m - vertexLastPos;
                changed = true;
            } else if (in.onlyShift()) {
                vo->vertices[index].position = SnapToGrid(m, input.grid);
                changed = true;
            }
            if (changed) {
                // Snapped moves are recorded too, or the reference would keep the old place.
                vertexMoved = true;
                if (vo->useGpuBuffer) vo->Update();
            }
        }
        // Kept on every held frame, so moving from (10,10) to (13,12) adds (3,2) to the vertex.
        vertexLastPos = m;
    } else if (!held) {
        // The drag becomes one undo step only on release. dragEnded, read before this reset, keeps
        // that release from also counting as a click.
        if (vertexMoved) RecordVertexMove(*o, name);
        vertexGrabbed = vertexMoved = false;
    }

    // A plain click selects through NextSelectedVertex, starting from the current vertex; Ctrl
    // alone appends a vertex at the mouse. Either kind of click consumes the release.
    if (input.viewFocused && !dragEnded && !vertexMoved && in.mouseReleased[sf::Mouse::Left]) {
        in.mouseReleased[sf::Mouse::Left] = false;
        if (in.onlyCtrl()) AddVertexAt(*o, name, m);
        else if (in.noModifier()) SelectVertex(NextSelectedVertex(vo->vertices, m, state.selectedVertex));
    }
}

// The reference twin still holds the vertex as it was, so its bytes become the undo step before
// the twin is brought up to date. When the twin or the index is missing, the error is logged and
// the whole object is mirrored instead, with no undo step.
void Scene::RecordVertexMove(Object& o, const std::string& name) {
    const auto index = static_cast<std::size_t>(state.selectedVertex);
    const auto twinIt = referenceLevel.objects.find(name);
    VertexObject* twin = twinIt == referenceLevel.objects.end() ? nullptr : twinIt->second.vertexObject.get();
    if (!twin || index >= twin->vertices.getVertexCount() || index >= o.vertexObject->vertices.getVertexCount()) {
        sf::err() << "Vertex " << state.selectedVertex << " not found on the reference of " << name << "!" << std::endl;
        MirrorToReference(name);
        return;
    }
    undo.addModify(UndoStepType::ModifyObject, UndoAction::Vertex, name, VertexBytes(state.selectedVertex, twin->vertices[index]));
    twin->vertices[index] = o.vertexObject->vertices[index];
    if (twin->useGpuBuffer) twin->Update();
}

// The vertex is appended last, so its index is the old count n: a 4-vertex object gets vertex 4,
// which becomes the selection.
void Scene::AddVertexAt(Object& o, const std::string& name, sf::Vector2f position) {
    VertexObject& vo = *o.vertexObject;
    const std::size_t n = vo.vertices.getVertexCount();
    sf::Vertex added;
    added.position = position;
    vo.vertices.append(added);
    if (vo.useGpuBuffer) vo.Update();
    // The twin gets the same vertex, so that a later change of it undoes to this place.
    const auto twinIt = referenceLevel.objects.find(name);
    if (twinIt != referenceLevel.objects.end() && twinIt->second.vertexObject) {
        VertexObject& twin = *twinIt->second.vertexObject;
        twin.vertices.append(added);
        if (twin.useGpuBuffer) twin.Update();
    }
    state.selectedVertex = static_cast<std::int32_t>(n);
    undo.addMOP(UndoAction::VertexAppended, name, std::int32_t{0});
}

} // namespace rux
