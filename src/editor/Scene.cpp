// Construction, selection, naming and renaming.
#include "editor/Scene.hpp"

#include "editor/Naming.hpp"
#include "env/Themes.hpp"

#include <SFML/System/Err.hpp>

#include <algorithm>

namespace rux {

// The main camera is added through the static level helper and then mirrored, so the scene and the
// reference level both hold it from construction on, before any edit can be recorded or undone.
Scene::Scene(UndoSystem& undoSystem, Level& reference) : undo(undoSystem), referenceLevel(reference) {
    undo.attach(level, referenceLevel);
    // With a transparent outline of zero thickness only the fill of the selection box shows; the
    // fill colour is set by ApplyThemeColors.
    state.selectionBox.setOutlineColor(sf::Color(255, 255, 255, 0));
    state.selectionBox.setOutlineThickness(0.f);
    AddObjectNoTexturesToLevel(level, c_mainCameraName, ObjectType::Camera);
    MirrorToReference(c_mainCameraName);
}

// The fill comes from the current theme, so this has to run again after every theme change, or the
// box keeps the old colour.
void Scene::ApplyThemeColors() { state.selectionBox.setFillColor(SelectionBoxColor()); }

Scene::~Scene() {
    // Twins, the history and the clipboard point at this scene's assets.
    undo.Clear();
    undo.detach();
    referenceLevel.objects.clear();
    state.clipboard.clear();
}

// --- selection ----------------------------------------------------------------------------------

Level::Outline Scene::outlineOf(const Object& o) const {
    // Edit mode hides every outline, and a selected object shows as selected even while it is
    // hovered.
    if (state.editModeFlag) return Outline::None;
    if (state.selectedObjects.count(&o)) return Outline::Selected;
    return state.hoveredObjects.count(&o) ? Outline::Hovered : Outline::None;
}

void Scene::MarkSelected(const Object& o, bool on) {
    if (on) state.selectedObjects.insert(&o);
    else state.selectedObjects.erase(&o);
}

// Drops the selection flag of every object and asset not named `keep`; assets are compared by
// their path string. For example, keep "Box" leaves only Box flagged, if it was flagged.
void Scene::ObjectSelectedFlags(const std::string& keep) {
    for (auto& [name, o] : level.objects)
        if (name != keep) state.selectedObjects.erase(&o);
    for (auto& [path, a] : level.assets)
        if (path.string() != keep) state.selectedAssets.erase(&a);
}

void Scene::DeselectAll() {
    ClearSelectedVertex();
    state.selectedObjects.clear();
    state.selectedAssets.clear();
    if (state.hooks.panelDeselect) state.hooks.panelDeselect();
    // The selection is saved as previousSelection before it is emptied, so the last selection
    // stays available.
    state.previousSelection = state.selection;
    state.selection.clear();
    if (state.hooks.gizmoTarget) state.hooks.gizmoTarget(nullptr);
}

void Scene::SelectObject(const std::string& name) {
    const auto it = level.objects.find(name);
    if (it == level.objects.end()) return;
    Object& o = it->second;
    ClearSelectedVertex();
    state.editModeFlag = false;
    state.multiSelection = false;
    // `was` is read before MarkSelected flips the flag, and it decides which branch runs: clicking
    // a selected object deselects it and empties the whole selection, any other click replaces it.
    const bool was = state.selectedObjects.count(&o) != 0;
    MarkSelected(o, !was);
    if (was) {
        state.selection.clear();
        if (state.hooks.gizmoTarget) state.hooks.gizmoTarget(nullptr);
        if (state.hooks.panelDeselect) state.hooks.panelDeselect();
    } else {
        state.selection = {{name, o.type}};
        if (state.hooks.gizmoTarget) state.hooks.gizmoTarget(o.transformable);
        if (state.hooks.panelShowObject) state.hooks.panelShowObject(o);
    }
    ObjectSelectedFlags(name);
    // One bit per object type, shifted by the enum value: a type whose value is 3 sets bit 8. It
    // marks that type's panel section to be opened.
    if (!state.selection.empty()) state.forceOpenSections |= 1u << static_cast<unsigned>(state.selection.front().second);
}

void Scene::SelectObjectMulti(const std::string& name) {
    const auto it = level.objects.find(name);
    if (it == level.objects.end()) return;
    Object& o = it->second;
    ClearSelectedVertex();
    state.editModeFlag = false;
    const bool was = state.selectedObjects.count(&o) != 0;
    MarkSelected(o, !was);
    if (was) {
        // Only object entries with this name are removed; an asset entry whose key is the same
        // string stays.
        std::erase_if(state.selection, [&](const SelectionEntry& e) { return e.first == name && !IsAssetKind(static_cast<int>(e.second)); });
        // The gizmo follows the newest remaining object rather than the one just dropped.
        if (!state.selection.empty() && state.hooks.gizmoTarget) {
            const auto last = level.objects.find(state.selection.back().first);
            if (last != level.objects.end()) state.hooks.gizmoTarget(last->second.transformable);
        }
    } else {
        state.selection.emplace_back(name, o.type);
        if (state.hooks.gizmoTarget) state.hooks.gizmoTarget(o.transformable);
    }
    // Flags and entries are kept in step, so the entries count the selected items.
    const std::size_t count = state.selection.size();
    // The bit comes from the object just toggled, even when that object was removed from the
    // selection.
    const unsigned bit = 1u << static_cast<unsigned>(o.type);
    if (count == 0) {
        state.multiSelection = false;
        if (state.hooks.gizmoTarget) state.hooks.gizmoTarget(nullptr);
        if (state.hooks.panelDeselect) state.hooks.panelDeselect();
    } else if (count == 1) {
        state.multiSelection = false;
        const SelectionEntry& last = state.selection.back();
        // The single remaining entry may be an asset, so the panel is given the asset or the
        // object according to its kind.
        if (IsAssetKind(static_cast<int>(last.second))) {
            const auto a = level.assets.find(last.first);
            if (a != level.assets.end() && state.hooks.panelShowAsset) state.hooks.panelShowAsset(a->second);
        } else {
            const auto l = level.objects.find(last.first);
            if (l != level.objects.end() && state.hooks.panelShowObject) state.hooks.panelShowObject(l->second);
        }
        state.forceOpenSections |= bit;
    } else {
        state.multiSelection = true;
        state.forceOpenSections |= bit;
    }
}

// The first name replaces the selection through SelectObject only when nothing is selected; every
// later name toggles through SelectObjectMulti. Names {A, B} on an empty selection select both and
// set multiSelection. A name that is already selected is deselected by this.
void Scene::SelectObjectAuto(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (state.selection.empty()) SelectObject(name);
        else SelectObjectMulti(name);
    }
}

void Scene::SelectAsset(const std::filesystem::path& path) {
    // An unknown path selects nothing rather than adding an empty asset record.
    const auto it = level.assets.find(path);
    // An unknown path returns before any selection state changes.
    if (it == level.assets.end()) return;
    AssetObject& a = it->second;
    ClearSelectedVertex();
    const bool was = state.selectedAssets.count(&a) != 0;
    if (was) state.selectedAssets.erase(&a);
    else state.selectedAssets.insert(&a);
    // Selection entries are keyed by string, so the path is stored as its string form.
    const std::string key = path.string();
    if (was) {
        state.selection.clear();
        if (state.hooks.panelDeselect) state.hooks.panelDeselect();
    } else {
        state.selection = {{key, a.type}};
        if (state.hooks.panelShowAsset) state.hooks.panelShowAsset(a);
    }
    for (auto& [name, o] : level.objects)
        if (name != key) state.selectedObjects.erase(&o);
    for (auto& [p, other] : level.assets)
        if (&other != &a) state.selectedAssets.erase(&other);
    if (!state.selection.empty()) state.forceOpenSections |= 1u << static_cast<unsigned>(state.selection.front().second);
}

std::vector<Level::Object*> Scene::getSelectedObjects() {
    std::vector<Object*> out;
    // The selection size is an upper bound: asset entries and names no longer in the level are
    // skipped.
    out.reserve(state.selection.size());
    for (const auto& [name, kind] : state.selection) {
        if (IsAssetKind(static_cast<int>(kind))) continue;
        const auto it = level.objects.find(name);
        if (it != level.objects.end()) out.push_back(&it->second);
    }
    return out;
}

Level::Object& Scene::getObject(const std::string& name) { return level.objects.at(name); }

Camera* Scene::getMainCamera() {
    const auto it = level.objects.find(c_mainCameraName);
    // Null is returned when no object has the main camera's name; otherwise the result comes from
    // getCamera.
    if (it == level.objects.end()) {
        sf::err() << "Object not a camera!" << std::endl;
        return nullptr;
    }
    return it->second.getCamera();
}

// --- naming --------------------------------------------------------------------------------------

std::string Scene::getFreeNextObjectName(ObjectType kind) const {
    // Only names in the live level count as taken here, while RenameObject also checks the twins.
    return FreeNextObjectName(kind, [&](const std::string& n) { return level.objects.count(n) != 0; });
}

std::string Scene::FindUnusedDuplicateName(const std::string& name, const std::set<std::string>& alsoTaken) const {
    // A name counts as taken when the level has it or the batch in `alsoTaken` has already claimed
    // it.
    return UnusedDuplicateName(name,
                               [&](const std::string& n) { return level.objects.count(n) != 0 || alsoTaken.count(n) != 0; });
}

namespace {
// Moves the map entry to a new key; the object itself stays where it is, so pointers to it
// (the gizmo's target, particle links) remain valid.
template <class Map> void Rekey(Map& map, const std::string& from, const std::string& to) {
    // The node is re-keyed in place, without copying the object; a missing `from` leaves the map
    // unchanged.
    auto node = map.extract(from);
    if (node.empty()) return;
    node.key() = to;
    map.insert(std::move(node));
}
} // namespace

bool Scene::RenameObject(const std::string& from, const std::string& to) {
    const char* refusal = nullptr;
    // The first reason that matches is reported. A rename from "A" to "A" passes every check and
    // returns true without recording a step.
    if (to.empty()) refusal = "Object name is empty!";
    else if (from == c_mainCameraName || to == c_mainCameraName) refusal = "[Main Camera] cannot be renamed!";
    else if (!level.objects.count(from)) refusal = "Object not found!";
    else if (from != to && (level.objects.count(to) || referenceLevel.objects.count(to))) refusal = "Object name already in use!";
    if (refusal) {
        sf::err() << refusal << std::endl;
        return false;
    }
    if (from == to) return true;
    RenameNoRecord(from, to);
    // The step is recorded after the rename, under the new name, with the old name as its value.
    undo.addModify(UndoStepType::ModifyObject, UndoAction::Rename, to, {}, from);
    return true;
}

// Nothing is checked here: the caller has to make sure that `from` exists and `to` is free in both
// levels.
void Scene::RenameNoRecord(const std::string& from, const std::string& to) {
    state.treeRowsDirty = true;
    Rekey(level.objects, from, to);
    Rekey(referenceLevel.objects, from, to);
    // Changes noted under the new name belong to no object (the name was free): stale.
    state.tileChanges.erase(to);
    // The stale entry under `to` was erased first, so the changes noted for `from` move onto an
    // empty key.
    Rekey(state.tileChanges, from, to);
    // The previous selection is renamed too, so a later use of it still finds the object; asset
    // entries keep their keys.
    for (auto* list : {&state.selection, &state.previousSelection})
        for (auto& [name, kind] : *list)
            if (name == from && !IsAssetKind(static_cast<int>(kind))) name = to;
    // The hook runs only after the levels, the tile changes and the selection all use the new
    // name.
    if (state.hooks.renamed) state.hooks.renamed(from, to);
}

} // namespace rux
