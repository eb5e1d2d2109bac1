/*
 * Draws one ImGui row per shortcut action and feeds the frame's input to the row being captured.
 * The caller keeps the capturing index between frames; a click on the key button sets it, and from
 * then on each frame rewrites that action's code from the input until the name ends in a key.
 */
#include "env/ShortcutEditor.hpp"

#include "env/LL.hpp"
#include "env/Shortcuts.hpp"

#include <imgui.h>

#include <string>

namespace rux {

void ShortcutRows(float menuScale, int& capturing, const InputEvent& input) {
    Shortcuts& shortcuts = Shortcuts::get();
    const float height = 25 * menuScale;
    for (int i = 0; i < static_cast<int>(Shortcuts::c_count); ++i) {
        const auto action = static_cast<ActionShortcut>(i);
        // The code is rewritten before the row is drawn, so the button shows the new combination
        // in the same frame.
        if (capturing == i) {
            shortcuts.captureShortcut(action, input);
            const std::string name = shortcuts.getName(action);
            // Only modifiers so far ("Ctrl + ") or nothing held: keep listening.
            if (!name.empty() && name.back() != ' ')
                capturing = -1;
        }
        // The ID scope keeps the "##key" and "##clear" buttons apart from row to row, since their
        // labels repeat.
        ImGui::PushID(i);
        // The index after "##" stays out of the shown text but keeps rows unique even when two
        // translations match.
        const std::string label = LL::ind("shortcut[]", i) + "##" + std::to_string(i);
        ImGui::Selectable(label.c_str(), capturing == i, 0,
                          ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, height));
        ImGui::SameLine();
        if (ImGui::Button((shortcuts.getName(action) + "##key").c_str(), ImVec2(0, height)))
            capturing = i;
        ImGui::SameLine();
        if (ImGui::Button(("Clear"_S + "##clear").c_str(), ImVec2(0, height))) {
            shortcuts.clear(action);
            if (capturing == i)
                capturing = -1;
        }
        ImGui::PopID();
    }
}

} // namespace rux
