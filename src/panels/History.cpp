/*
 * Draws the History window's body as one list. It shows a count line, then an optional line about
 * dropped steps, then a single clipped list: first the undo steps in stored order, then the redo
 * steps as greyed selectables. The return value tells the caller how many redo steps a click asks
 * for.
 */
#include "panels/History.hpp"

#include <imgui.h>

#include <string>

namespace rux {

std::int32_t DrawHistory(const UndoSystem& undo) {
    // A right-click over the unfocused window focuses it first, so whatever the click opens acts
    // in this window.
    if (ImGui::IsWindowHovered() && !ImGui::IsWindowFocused() && ImGui::IsMouseDown(ImGuiMouseButton_Right))
        ImGui::SetWindowFocus();
    const auto& steps = undo.getSteps();
    const auto& redoSteps = undo.getRedoSteps();
    ImGui::TextUnformatted(undo.CountLine().c_str());
    if (const std::string dropped = undo.DroppedLine(); !dropped.empty()) ImGui::TextWrapped("%s", dropped.c_str());
    // Only the visible lines are built. Below the undo steps come the redo steps, the next one
    // to redo first.
    std::int32_t clicked = 0;
    const int undoRows = static_cast<int>(steps.size());
    ImGuiListClipper clipper;
    clipper.Begin(undoRows + static_cast<int>(redoSteps.size()));
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            if (i < undoRows) {
                ImGui::TextUnformatted(UndoSystem::HistoryLine(steps[static_cast<std::size_t>(i)]).c_str());
                continue;
            }
            const int k = i - undoRows; // 0 = redone next
            // The back of redoSteps is the next step to redo, so row k reads from the end. With 3
            // redo steps, k = 0 reads index 2 and k = 2 reads index 0.
            const UndoSystem::Entry& e = redoSteps[redoSteps.size() - 1 - static_cast<std::size_t>(k)];
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            // The "##redo" + k suffix keeps ids apart when two lines read the same. Clicking row k
            // asks for k + 1 redos.
            if (ImGui::Selectable((UndoSystem::HistoryLine(e) + "##redo" + std::to_string(k)).c_str())) clicked = k + 1;
            ImGui::PopStyleColor();
        }
    return clicked;
}

} // namespace rux
