/*
 * Draws the level-select dialog as one of three screens picked by `shown`: the tile grid (0), the
 * create form (1) or the project list (2). The choices leave through Hooks: firstFrame runs once
 * before anything is drawn, create and open carry the form's result, and the third tile calls
 * settings. Show switches screens, marks the new screen's first frame and recentres the dialog,
 * whose size depends on the screen. The scale, picture and project list are held by reference and
 * must outlive the dialog.
 */
#include "app/shell/DialogLevelSelect.hpp"

#include "app/kit/DialogButtons.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Themes.hpp"
#include "platform/Platform.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>
#include <utility>

namespace fs = std::filesystem;

namespace rux {

namespace {
// A key press that counts only while no text input is active.
bool KeyNoText(const InputEvent& input, sf::Keyboard::Key key) {
    return input.keyPressed[key] && !input.textInputActive;
}

ImVec4 AccentColour() { return ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered]; }
} // namespace

LevelSelectDialog::LevelSelectDialog(const float& scale, const sf::Texture& setup,
                                     const std::vector<ProjectEntry>& projects, Hooks hooks)
    : Dialog(LevelSelect), scale(scale), setup(setup), projects(projects), hooks(std::move(hooks)) {}

sf::Vector2f LevelSelectDialog::size(float menuScale, sf::Vector2f) const {
    // Sizes at scale 1 for the tiles, create and open screens; any other value of `shown` takes
    // the tiles' size, so the create screen at scale 1.5 is 682.5 x 546.
    static const sf::Vector2f screens[] = {{350, 425}, {455, 364}, {520, 364}};
    return screens[shown >= 0 && shown < 3 ? shown : 0] * menuScale;
}

void LevelSelectDialog::Show(int screen) {
    shown = screen;
    fresh = true;
    recentre();  // the new screen has its own size
}

void LevelSelectDialog::draw() {
    ImGui::SetWindowFocus();
    // firstFrame runs only once; if it closed the dialog, nothing more is drawn.
    if (!listed) {
        listed = true;
        hooks.firstFrame();
        if (closed())
            return;
    }
    if (shown == 1)
        CreateScreen();
    else if (shown == 2)
        OpenScreen();
    else
        Tiles();
}

void LevelSelectDialog::Tiles() {
    // Three tiles in two columns, each showing a quarter of the setup picture.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Two tiles share the width less one item spacing; each is as tall as it is wide plus one text
    // line and padding.
    const float tileW = (ImGui::GetContentRegionAvail().x - style.ItemSpacing.x) / 2.f;
    const ImVec2 tile(tileW, tileW + ImGui::GetTextLineHeightWithSpacing() + style.WindowPadding.y);
    const sf::Vector2f tex(setup.getSize());
    // Tiles 0 and 1 share the first row through SameLine; tile 2 starts the second row.
    for (int o = 0; o < 3; ++o) {
        if (o == 1)
            ImGui::SameLine();
        const std::string id = "MenuItem" + std::to_string(o);
        ImGui::BeginChild(id.c_str(), tile, true, ImGuiWindowFlags_NoScrollbar);
        const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
        const sf::Color tint = platform::ToColor(StartTileTint(hovered, ImGui::IsMouseDown(0)));
        const float side = ImGui::GetContentRegionAvail().x;
        // The quarter is picked by o % 2 for the column and o / 2 for the row: tile 2 shows the
        // bottom-left quarter; the picture leaves one text line for the caption.
        platform::Image(setup, {side, side - ImGui::GetTextLineHeightWithSpacing()},
                        sf::FloatRect(0.5f * tex.x * static_cast<float>(o % 2), 0.5f * tex.y * static_cast<float>(o / 2),
                                      0.5f * tex.x, 0.5f * tex.y),
                        tint);
        // Disabled, so the caption only highlights with the hover; the click is read from the
        // tile's hover and mouse release below.
        ImGui::Selectable(LL::get().ind("setupOption[]", o).c_str(), hovered, ImGuiSelectableFlags_Disabled);
        ImGui::EndChild();
        // Acts on release: tile 0 shows the create screen, tile 1 the project list, tile 2 calls
        // the settings hook.
        if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
            if (o == 2)
                hooks.settings();
            else
                Show(o + 1);
        }
    }
}

void LevelSelectDialog::CreateScreen() {
    const LL& ll = LL::get();
    ImGui::TextWrapped("%s", ll.lookup("menuLevel1").c_str());
    ImGui::Spacing();
    // Reads the first-frame flag and clears it in one step.
    const bool first = std::exchange(fresh, false);
    if (first)
        ImGui::SetKeyboardFocusHere();  // type the name straight away
    bool changed = ImGui::InputText(ll.lookup("Level name").c_str(), &newName);
    changed |= ImGui::InputText(ll.lookup("Location").c_str(), &location);
    // The problem is worked out again only after an edit or on the first frame; it starts as
    // "empty name", so Create stays disabled until then.
    if (changed || first)
        problem = CreateProjectProblem(newName, location);
    ImGui::TextUnformatted(ll.lookup("Start from example").c_str());
    ImGui::RadioButton(ll.lookup("None").c_str(), &example, 0);
    ImGui::SameLine();
    ImGui::RadioButton(ll.lookup("Default example").c_str(), &example, 150);
    // No problem text while the name is empty, so an untouched form shows no error.
    if (!problem.empty() && !newName.empty())
        ImGui::TextColored(AccentColour(), "%s", ll.lookup(problem).c_str());

    ImGui::BeginDisabled(!problem.empty());
    // Enter creates only when there is no problem; the check below repeats it for the button.
    const bool create = BottomButton("Create new", 2, scale, true) ||
                        (problem.empty() && input().keyPressed[sf::Keyboard::Enter]);
    ImGui::EndDisabled();
    const bool cancel = BottomButton("Cancel", 2, scale, false) || KeyNoText(input(), sf::Keyboard::Escape);
    if (create && problem.empty())
        hooks.create(location, newName, example);  // opening the project closes this dialog
    else if (cancel)
        Show(0);
}

void LevelSelectDialog::OpenScreen() {
    ImGui::BeginChild("##Projects", {0, -30 * scale}, true);
    std::string chosen;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const ProjectEntry& entry = projects[i];
        std::string label = entry.folder.filename().string();
        // Date and version appear only for entries with a level and a nonzero version.
        if (entry.hasLevel && entry.version) {
            char version[32];
            // The low byte is printed first: version 0x0102 (258) shows as "v.2.1".
            std::snprintf(version, sizeof version, "v.%d.%d", entry.version & 0xff, entry.version >> 8);
            label += "   " + ListDate(entry.written) + "   " + version;
        }
        // The hidden "##" suffix keeps each row's ImGui ID unique even when two folders share a
        // name.
        label += "##project" + std::to_string(i);
        if (ImGui::Selectable(label.c_str()))
            chosen = entry.folder.string();
    }
    ImGui::EndChild();
    const bool cancel = BottomButton("Cancel", 1, scale, true) || KeyNoText(input(), sf::Keyboard::Escape);
    // The chosen project is opened only after the child window has ended.
    if (!chosen.empty())
        hooks.open(chosen);
    else if (cancel)
        Show(0);
}

} // namespace rux
