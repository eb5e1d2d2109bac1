// The Scene window: every object and asset of the level in twelve sections by kind.
#include "panels/SceneTree.hpp"

#include "env/LL.hpp"

#include <imgui.h>

#include <array>
#include <optional>

namespace rux {
namespace {

// The position in this list is the section index used for the translated label and the
// "###section" identity, while Draw takes the open-state bit from the kind's value.
constexpr std::array<ObjectType, 12> c_sectionKinds{
    ObjectType::Camera,     ObjectType::Sprite,         ObjectType::TileMap,      ObjectType::ParticleSystem,
    ObjectType::Texture,    ObjectType::FragmentShader, ObjectType::VertexShader, ObjectType::Font,
    ObjectType::Text,       ObjectType::VertexObject,   ObjectType::PointLight,   ObjectType::DirectionalLight};

// A selectable row whose label is shown as typed: names may contain "##", which ImGui would
// otherwise read as an identifier marker.
bool Row(const std::string& label, bool selected) {
    // The ID comes from the label's bytes as a range, so no "##" inside it is interpreted. The
    // Selectable's own label is empty, and RowText draws the visible text over it, which
    // AllowItemOverlap permits.
    ImGui::PushID(label.data(), label.data() + label.size());
    const bool clicked = ImGui::Selectable("##row", selected, ImGuiSelectableFlags_AllowItemOverlap);
    ImGui::PopID();
    return clicked;
}

// SameLine(x) returns to the x where the selectable began, so the text sits inside the row rather
// than after it.
void RowText(const std::string& label, float x) {
    ImGui::SameLine(x);
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
}

} // namespace

SceneTree::SceneTree(Scene& s) : scene(s) {}

// Rebuilds only when flagged, when the object count changed, or once treeRowsAge reaches 120. Draw
// increments treeRowsAge once per frame, so a rename that keeps the count is picked up within 120
// frames at most.
void SceneTree::RefreshRows() {
    // Changes that bypass the scene's operations are caught by the size, or at the latest by
    // the periodic rebuild; a stale name is skipped, never dereferenced.
    if (!scene.state.treeRowsDirty && treeRowsSize == scene.level.objects.size() && treeRowsAge < 120) return;
    for (auto& rows : treeRows) rows.clear();
    for (const auto& [name, o] : scene.level.objects) {
        // The kind is used directly as the index; an object whose kind is 13 or more is left out
        // of every section.
        const auto kind = static_cast<std::size_t>(o.type);
        if (kind < treeRows.size()) treeRows[kind].push_back(name);
    }
    treeRowsSize = scene.level.objects.size();
    scene.state.treeRowsDirty = false;
    treeRowsAge = 0;
}

// Returns whether the section is open. Rows are refreshed only while the section is expanded.
bool SceneTree::ObjectSection(const char* label, ObjectType kind) {
    if (!ImGui::TreeNode(label)) return false;
    RefreshRows();
    const auto k = static_cast<std::size_t>(kind);
    const std::vector<std::string> empty;
    const std::vector<std::string>& rows = k < treeRows.size() ? treeRows[k] : empty;
    std::string clicked;
    // The clipper keeps the full list height but draws only rows from DisplayStart to DisplayEnd,
    // so the cost per frame follows the visible rows rather than the level size.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()));
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::string& name = rows[static_cast<std::size_t>(i)];
            const auto it = scene.level.objects.find(name);
            // A stale name still takes one row, which keeps the clipper's row count right, and
            // flags a rebuild for the next call.
            if (it == scene.level.objects.end()) {
                scene.state.treeRowsDirty = true;
                ImGui::TextDisabled("-");
                continue;
            }
            const float x = ImGui::GetCursorPosX();
            if (Row(name, scene.IsSelected(it->second))) clicked = name;
            if (ImGui::IsItemHovered()) scene.state.hoveredObjects.insert(&it->second);
            RowText(name, x);
        }
    ImGui::TreePop();
    // The click is applied after the loop, and only one row per frame is selected: the last one
    // clicked.
    if (!clicked.empty()) scene.SelectObject(clicked);
    return true;
}

// Unlike objects, assets are not cached. The whole asset map is walked each frame while the
// section is open and filtered by kind.
bool SceneTree::AssetSection(const char* label, ObjectType kind) {
    if (!ImGui::TreeNode(label)) return false;
    std::optional<std::filesystem::path> clicked;
    for (auto& [path, a] : scene.level.assets) {
        if (a.type != kind) continue;
        const std::string text = path.string();
        const float x = ImGui::GetCursorPosX();
        if (Row(text, scene.IsSelected(a))) clicked = path;
        // Only texture rows are drag sources; the payload holds the path's bytes without a
        // terminating zero.
        if (kind == ObjectType::Texture && ImGui::BeginDragDropSource()) {
            ImGui::SetDragDropPayload("addtexture", text.data(), text.size());
            ImGui::TextUnformatted(text.c_str());
            ImGui::EndDragDropSource();
        }
        RowText(text, x);
    }
    ImGui::TreePop();
    if (clicked) scene.SelectAsset(*clicked);
    return true;
}

void SceneTree::DrawWindow(bool* open, const std::string& title, int flags, const std::function<void()>& top) {
    // Nothing is drawn when there is no flag, when it is false, or when there is no ImGui context.
    if (!open || !*open || !ImGui::GetCurrentContext()) return;
    // With "###Scene" the window keeps the same identity, so a custom title does not change the
    // window's ID.
    if (ImGui::Begin((title.empty() ? std::string("Scene###Scene") : title).c_str(), open, ImGuiWindowFlags_NoCollapse | flags)) {
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        windowRect = {pos.x, pos.y, size.x, size.y};
        if (top) top();
        Draw();
    }
    // End runs even when Begin returns false, as ImGui requires.
    ImGui::End();
}

void SceneTree::Draw() {
    // A right press over an unfocused window focuses it before anything inside is drawn.
    if (ImGui::IsWindowHovered() && !ImGui::IsWindowFocused() && ImGui::IsMouseDown(ImGuiMouseButton_Right))
        ImGui::SetWindowFocus();
    ++treeRowsAge;
    std::optional<bool> openAll;
    // The label comes from the previous frame's count. For example, with 3 sections open the
    // button reads "Collapse all" and a click sets openAll to false.
    if (ImGui::Button(openSectionCount == 0 ? "Expand all"_C : "Collapse all"_C)) openAll = openSectionCount == 0;
    std::uint32_t open = 0;
    for (std::size_t i = 0; i < c_sectionKinds.size(); ++i) {
        const ObjectType kind = c_sectionKinds[i];
        const std::uint32_t bit = 1u << static_cast<unsigned>(kind);
        if (openAll) ImGui::SetNextItemOpen(*openAll);
        // A forced open is applied after openAll, so it wins over a collapse-all in the same
        // frame, and its bit is cleared so it acts only once.
        if (scene.state.forceOpenSections & bit) {
            ImGui::SetNextItemOpen(true);
            scene.state.forceOpenSections &= ~bit;
        }
        // The identity stays fixed while the label follows the language.
        const std::string label = LL::ind("sceneAssetNames[]", i) + "###section" + std::to_string(i);
        const bool isOpen = IsAssetKind(static_cast<int>(kind)) ? AssetSection(label.c_str(), kind)
                                                                 : ObjectSection(label.c_str(), kind);
        // The count of open sections is stored at the end and decides the button label in the next
        // frame.
        open += isOpen;
    }
    openSectionCount = open;
}

} // namespace rux
