// The main view's tool row, right-click menu, key commands, undo and drop target.
#include "app/view/MainViewPanel.hpp"

#include "editor/UndoSystem.hpp"
#include "env/AppSettings.hpp"
#include "panels/Properties.hpp"
#include "files/DropPayload.hpp"

#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Shortcuts.hpp"
#include "level/Collision.hpp"

#include <imgui.h>

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace rux {

namespace {
struct QuickItem {
    const char* label;
    ObjectType kind;
};
// The "Add quick" entries, in menu order.
constexpr std::array<QuickItem, 8> c_quickItems{{
    {"Sprite", ObjectType::Sprite},
    {"Tilemap", ObjectType::TileMap},
    {"Particle system", ObjectType::ParticleSystem},
    {"Text", ObjectType::Text},
    {"Vertex object", ObjectType::VertexObject},
    {"Camera", ObjectType::Camera},
    {"Point light", ObjectType::PointLight},
    {"Directional light", ObjectType::DirectionalLight},
}};

// One bit per action in a 32-bit mask, so action values must be below 32 for the shift to be
// defined.
std::uint32_t Bit(ActionShortcut action) { return 1u << static_cast<unsigned>(action); }
} // namespace

// True only for actions an enabled item offered since RightClickMenu last cleared the mask, that
// is, while the menu is open this frame.
bool MainViewPanel::MenuOffers(ActionShortcut action) const { return (state.menuOffers & Bit(action)) != 0; }

// An item showing its action's shortcut; its key reaches the action through the shortcut table
// while the menu offers it.
bool MainViewPanel::MenuCommand(const char* label, ActionShortcut action, bool enabled) {
    // Disabled items do not register, so their keys are not passed through.
    if (enabled)
        state.menuOffers |= Bit(action);
    const bool clicked = ImGui::MenuItem(LL::get().lookup(label).c_str(),
                                         Shortcuts::get().getName(action).c_str(), false, enabled);
    if (clicked)
        hooks.command(action);
    return clicked;
}

// True when any selected object that is selectable in the view and has a transform covers `world`
// with its transformed bounding box. Selected names no longer in the level are skipped.
bool MainViewPanel::SelectedObjectAt(sf::Vector2f world) {
    for (const auto& [name, kind] : scene.state.selection) {
        if (!Scene::SelectableInView(kind))
            continue;
        const auto it = scene.level.objects.find(name);
        if (it == scene.level.objects.end() || !it->second.transformable)
            continue;
        const Level::Object& o = it->second;
        if (Collision::TransformedRectangle_Point(Scene::getBB(o), o.transformable->getTransform(), world))
            return true;
    }
    return false;
}

void MainViewPanel::AddQuick(ObjectType kind) {
    const std::string name = scene.getFreeNextObjectName(kind);
    // If adding fails, nothing is selected or opened.
    if (!scene.AddObjectNoTextures(name, kind))
        return;
    Level::Object& object = scene.level.objects.at(name);
    // A new camera keeps its own position; other objects are placed where the menu was opened and
    // mirrored to their reference.
    if (kind != ObjectType::Camera && object.transformable) {
        object.transformable->setPosition(state.createOnPos);
        scene.MirrorToReference(name);
    }
    scene.SelectObject(name);
    properties.OpenTab(Properties::NewObjectTab(kind));
    // The click on the menu item must not reach the picking below the menu.
    state.leftReleaseTaken = true;
}

void MainViewPanel::RightClickMenu() {
    // Cleared every frame before the popup is drawn, so shortcut keys go through only while the
    // menu is open.
    state.menuOffers = 0;
    const bool close = state.closeMenu;
    // A close request is used up even when the popup is not open, so it cannot close a later
    // opening.
    state.closeMenu = false;
    if (!ImGui::BeginPopup("RightClick"))
        return;
    if (close) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    // Over a selected object the menu offers copy, duplicate and delete; elsewhere it offers
    // creation, centering and paste.
    if (state.pressHitSelected) {
        if (MenuCommand("Copy", ActionShortcut::Copy))
            ImGui::CloseCurrentPopup();
        if (MenuCommand("Duplicate", ActionShortcut::Duplicate))
            ImGui::CloseCurrentPopup();
        if (MenuCommand("Delete", ActionShortcut::Delete))
            ImGui::CloseCurrentPopup();
    } else {
        if (ImGui::BeginMenu("Add quick"_C)) {
            for (const QuickItem& item : c_quickItems)
                if (ImGui::MenuItem(LL::get().lookup(item.label).c_str()))
                    AddQuick(item.kind);
            ImGui::EndMenu();
        }
        if (MenuCommand("Center camera", ActionShortcut::CenterCamera))
            ImGui::CloseCurrentPopup();
        // Paste is greyed out, and its key not offered, while the clipboard is empty.
        if (MenuCommand("Paste", ActionShortcut::Paste, !scene.state.clipboard.empty()))
            ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// Index 0 is the grid, 1 is shader animation and 2 is particle updates, the same order
// UndoRedoStep uses. The old value is recorded before the flip so undo can restore it.
void MainViewPanel::ToggleView(int index) {
    bool* flags[] = {&grid.visible, &scene.state.animateShaders, &scene.state.updateParticles};
    bool& flag = *flags[index];
    undo.addUIToggle(static_cast<std::uint16_t>(index), flag);
    flag = !flag;
}

void MainViewPanel::Tools() {
    MainViewState& st = state;
    static constexpr const char* labels[] = {"Grid", "Animate shaders", "Update particles"};
    // Read before the shortcut stage, so a toggle made by a shortcut this frame shows in the
    // checkbox from the next frame.
    const bool values[] = {grid.visible, scene.state.animateShaders, scene.state.updateParticles};
    hooks.shortcuts(ShortcutStage::ViewToggles);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            ImGui::SameLine();
        bool value = values[i];
        if (ImGui::Checkbox(LL::get().lookup(labels[i]).c_str(), &value))
            ToggleView(i);
        if (i == 0) {
            ImGui::SameLine();
            ImGui::SetNextItemWidth(75.f * settings.menuScale);
            int size[2] = {st.gridSize.x, st.gridSize.y};
            if (ImGui::InputInt2("Grid size"_C, size)) {
                // Each side is kept at least 1, so a typed (0, 16) becomes (1, 16). The grid is
                // rebuilt only for a real change.
                const sf::Vector2i corrected(std::max(1, size[0]), std::max(1, size[1]));
                if (corrected != st.gridSize) {
                    st.gridSize = corrected;
                    grid.rebuild = true;
                }
            }
        }
    }
}

int MainViewPanel::UndoRedoStep(bool redo) {
    // A repeating script stops first; its changes become the group this takes back.
    hooks.stopScripts();
    // Sets toggle `id` to `value` and returns its previous value, so the undo system can record
    // the reverse step. Ids 3 and above change nothing and return `value`.
    const auto toggle = [this](std::uint16_t id, bool value) {
        bool* flags[] = {&grid.visible, &scene.state.animateShaders, &scene.state.updateParticles};
        if (id >= 3)
            return value;
        const bool before = *flags[id];
        *flags[id] = value;
        return before;
    };
    return redo ? undo.Redo(scene, toggle) : undo.Undo(scene, toggle);
}

// Does nothing while text is being typed, so letters reach the text field.
void MainViewPanel::Keys(const InputEvent& in) {
    MainViewState& st = state;
    if (in.textInputActive)
        return;
    hooks.shortcuts(ShortcutStage::ViewKeys);

    // Q: bring back the last selection, or let go of the current one.
    if (st.viewFocused && in.pressedWith(sf::Keyboard::Q, 0)) {
        if (scene.state.selection.empty()) {
            std::vector<std::string> names;
            for (const auto& [name, kind] : scene.state.previousSelection)
                if (!IsAssetKind(static_cast<int>(kind)) && scene.level.objects.count(name))
                    names.push_back(name);
            scene.SelectObjectAuto(names);
        } else if (!gizmo.dragging()) {
            scene.DeselectAll();
        }
    }
}

void MainViewPanel::Drop(const InputEvent& in, sf::Vector2i pointer) {
    if (!ImGui::BeginDragDropTarget())
        return;
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(c_createObjPayload);
    // Only create-object payloads are accepted. One that does not decode is treated as no drop.
    const auto drop = payload ? DecodeCreateObj(payload->Data, static_cast<std::size_t>(payload->DataSize))
                              : std::nullopt;
    if (drop) {
        const ChosenFile file = ChosenFileFromDrop(scene.state.projectFolder, *drop);
        const sf::Vector2f at = getSFMLViewMousePos(state.viewRect, Camera(), pointer);
        const bool asset = drop->type == FileType::Image || drop->type == FileType::Font;
        // Ctrl adds an image or font as an asset alone, without asking.
        if (asset && in.onlyCtrl())
            scene.AddAsset(drop->path, drop->type == FileType::Image ? ObjectType::Texture : ObjectType::Font);
        else
            hooks.openFile(file, at);
    }
    // Called only after BeginDragDropTarget succeeded, as ImGui requires.
    ImGui::EndDragDropTarget();
}

} // namespace rux
