/*
 * Draws the Layers window and turns clicks into calls on the Scene. Draw builds an object count
 * per z and then one Row per entry of LayerOrder. Each Row may open RowMenu. Because ImGui popups
 * open outside the row that asks for them, RowMenu only sets deleting/deleteInto/openDelete, and
 * DeletePopup, called at the end of Draw, shows the modal. Renaming keeps its text in the fixed
 * `name` buffer across frames, with `renaming` and `focusName` saying which row shows the input
 * field.
 */
#include "panels/Layers.hpp"

#include "env/LL.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace rux {

namespace {
// Both drag source and drop target use this tag, so only rows of this panel are accepted as drops.
const char* c_dragPayload = "RUX_LAYER";
} // namespace

void LayersPanel::AddLayer(Scene& scene) {
    const std::vector<std::int8_t> order = scene.LayerOrder();
    // Starts one above the first entry of LayerOrder. For example, a first entry of 5 gives 6 when
    // 6 is free, and an empty level gives 0.
    int z = order.empty() ? 0 : order.front() + 1;
    // The top is taken: the first free z order from the top down.
    for (int tries = 0; tries < 256 && (z > 127 || std::find(order.begin(), order.end(), z) != order.end()); ++tries)
        z = z > 127 ? 127 : z - 1;
    // If no free value in -128..127 is found within the 256 tries, z ends below -128 or still
    // taken, and nothing is added.
    if (z < -128 || std::find(order.begin(), order.end(), z) != order.end()) return;
    // Writing the name creates the layer's entry; CommitLayerChanges then records the change.
    scene.level.layers.byZ[static_cast<std::int8_t>(z)].name = "Layer " + std::to_string(z);
    scene.CommitLayerChanges();
}

void LayersPanel::Draw(Scene& scene) {
    if (ImGui::Button(LL::get().lookup("Add layer").c_str())) AddLayer(scene);
    ImGui::SameLine();
    const bool anySelected = !scene.state.selection.empty();
    // The button is disabled unless a layer is current and something is selected.
    if (!current || !anySelected) ImGui::BeginDisabled();
    if (ImGui::Button(LL::get().lookup("Move selection to layer").c_str()) && current) scene.MoveSelectionToLayer(*current);
    if (!current || !anySelected) ImGui::EndDisabled();
    ImGui::Separator();

    // Camera objects are not counted. std::map::operator[] gives 0 for a layer with no objects, so
    // every row gets a count.
    std::map<std::int8_t, std::size_t> counts;
    for (const auto& [key, o] : scene.level.objects)
        if (!o.camera) ++counts[o.zOrder];
    for (const std::int8_t z : scene.LayerOrder()) Row(scene, z, counts[z]);
    DeletePopup(scene);
}

void LayersPanel::Row(Scene& scene, std::int8_t z, std::size_t objects) {
    LayerTable& table = scene.level.layers;
    const auto found = table.byZ.find(z);
    // Reads go through a copy, so a z without an entry in byZ shows default settings. Changes are
    // written through byZ[z] and then committed.
    const LayerSettings settings = found == table.byZ.end() ? LayerSettings{} : found->second;
    // Scoping ids by z keeps "##visible", "##name" and the others distinct from row to row.
    ImGui::PushID(z);

    bool visible = settings.visible;
    if (ImGui::Checkbox("##visible", &visible)) {
        table.byZ[z].visible = visible;
        scene.CommitLayerChanges();
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", LL::get().lookup("Visible").c_str());
    ImGui::SameLine();
    bool locked = settings.locked;
    if (ImGui::Checkbox("##locked", &locked)) {
        table.byZ[z].locked = locked;
        scene.CommitLayerChanges();
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", LL::get().lookup("Locked").c_str());
    ImGui::SameLine();
    const bool solo = scene.state.soloLayer == z;
    if (solo) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    // Clicking S on the solo layer clears solo; otherwise this layer becomes the solo layer.
    // soloLayer lives in scene.state and is not passed to CommitLayerChanges.
    if (ImGui::SmallButton("S")) scene.state.soloLayer = solo ? std::nullopt : std::optional<std::int8_t>(z);
    if (solo) ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", LL::get().lookup("Solo").c_str());
    ImGui::SameLine();

    // The name column is half the remaining width, but never less than 80 pixels.
    const float nameWidth = std::max(80.f, ImGui::GetContentRegionAvail().x * 0.5f);
    if (renaming == z) {
        ImGui::SetNextItemWidth(nameWidth);
        if (focusName) ImGui::SetKeyboardFocusHere();
        focusName = false;
        const bool enter = ImGui::InputText("##name", name.data(), name.size(), ImGuiInputTextFlags_EnterReturnsTrue);
        if (enter || ImGui::IsItemDeactivated()) {
            // Escape drops the edit, and an unchanged name records nothing. Either way the field
            // closes.
            if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && settings.name != name.data()) {
                table.byZ[z].name = name.data();
                scene.CommitLayerChanges();
            }
            renaming.reset();
        }
    } else {
        // The "##name" id stays fixed while the shown name and count change, so selection and
        // dragging keep their state.
        const std::string label = table.displayName(z) + " (" + std::to_string(objects) + ")##name";
        if (ImGui::Selectable(label.c_str(), current == z, ImGuiSelectableFlags_AllowDoubleClick, {nameWidth, 0.f})) {
            current = z;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                renaming = z;
                focusName = true;
                // Copies at most size - 1 bytes so the terminator always fits; longer names are
                // cut.
                const std::size_t n = std::min(settings.name.size(), name.size() - 1);
                std::memcpy(name.data(), settings.name.data(), n);
                name[n] = '\0';
            }
        }
        if (ImGui::BeginDragDropSource()) {
            // The payload is the single z byte, which the DataSize check below expects.
            ImGui::SetDragDropPayload(c_dragPayload, &z, sizeof z);
            ImGui::TextUnformatted(table.displayName(z).c_str());
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(c_dragPayload); p && p->DataSize == sizeof(std::int8_t)) {
                std::int8_t from = 0;
                std::memcpy(&from, p->Data, sizeof from);
                // The current layer follows the drop only when ReorderLayer reports success.
                if (scene.ReorderLayer(from, z)) current = z;
            }
            ImGui::EndDragDropTarget();
        }
        RowMenu(scene, z);
    }
    ImGui::SameLine();
    float opacity = settings.opacity;
    ImGui::SetNextItemWidth(-1.f);
    // Clamping keeps values typed into the slider within 0..1.
    if (ImGui::SliderFloat("##opacity", &opacity, 0.f, 1.f, "%.2f")) table.byZ[z].opacity = std::clamp(opacity, 0.f, 1.f);
    // The slider shows as it moves; the change is recorded once it is let go.
    if (ImGui::IsItemDeactivatedAfterEdit()) scene.CommitLayerChanges();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", LL::get().lookup("Opacity").c_str());
    ImGui::PopID();
}

void LayersPanel::RowMenu(Scene& scene, std::int8_t z) {
    if (!ImGui::BeginPopupContextItem("##menu")) return;
    // Opening a row's menu makes that row current.
    current = z;
    if (ImGui::MenuItem(LL::get().lookup("Select objects").c_str())) scene.SelectLayer(z);
    if (ImGui::MenuItem(LL::get().lookup("Move selection to layer").c_str(), nullptr, false, !scene.state.selection.empty()))
        scene.MoveSelectionToLayer(z);
    if (ImGui::MenuItem(LL::get().lookup("Rename").c_str())) {
        renaming = z;
        focusName = true;
        const std::string& n = scene.level.layers.displayName(z);
        // Seeds the rename field with the displayed name. snprintf cuts it to the buffer and
        // always terminates it.
        std::snprintf(name.data(), name.size(), "%s", n.c_str());
    }
    if (ImGui::MenuItem(LL::get().lookup("Delete layer").c_str())) {
        bool hasObjects = false;
        // Counts the same objects as Draw: non-camera objects on z.
        for (const auto& [key, o] : scene.level.objects) hasObjects = hasObjects || (!o.camera && o.zOrder == z);
        // An empty layer is deleted at once, without the dialog.
        if (!hasObjects) scene.DeleteLayer(z, std::nullopt);
        else {
            deleting = z;
            openDelete = true;
            const std::vector<std::int8_t> order = scene.LayerOrder();
            // The move target defaults to the first other layer in order. With only one layer it
            // stays z, which DeletePopup treats as nothing to move to.
            deleteInto = z;
            for (const std::int8_t other : order)
                if (other != z) {
                    deleteInto = other;
                    break;
                }
        }
    }
    ImGui::EndPopup();
}

void LayersPanel::DeletePopup(Scene& scene) {
    const std::string title = LL::get().lookup("Delete layer") + "##LayersDelete";
    // The popup is opened here, outside the row's PushID, so its id matches the BeginPopupModal
    // below.
    if (openDelete) ImGui::OpenPopup(title.c_str());
    openDelete = false;
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // A dialog that is open with no layer to ask about closes itself.
    if (!deleting) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const std::int8_t z = *deleting;
    const LayerTable& table = scene.level.layers;
    ImGui::TextUnformatted(table.displayName(z).c_str());
    const std::vector<std::int8_t> order = scene.LayerOrder();
    // Moving objects needs a second layer.
    const bool canMove = order.size() > 1;
    if (canMove && ImGui::BeginCombo(LL::get().lookup("Move objects to").c_str(), table.displayName(deleteInto).c_str())) {
        for (const std::int8_t other : order)
            if (other != z && ImGui::Selectable(table.displayName(other).c_str(), other == deleteInto)) deleteInto = other;
        ImGui::EndCombo();
    }
    bool done = false;
    if (canMove && deleteInto != z && ImGui::Button(LL::get().lookup("Move objects and delete").c_str())) {
        scene.DeleteLayer(z, deleteInto);
        done = true;
    }
    if (ImGui::Button(LL::get().lookup("Delete layer and its objects").c_str())) {
        scene.DeleteLayer(z, std::nullopt);
        done = true;
    }
    ImGui::SameLine();
    // Escape cancels like the button.
    if (ImGui::Button(LL::get().lookup("Cancel").c_str()) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) done = true;
    if (done) {
        // Clearing `deleting` keeps a later reopening of the popup from acting on this layer.
        deleting.reset();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace rux
