#pragma once
// Keys and button rows shared by the dialogs of the pop-up queue.
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <imgui.h>

namespace rux {

// Enter in the frame `input` describes while no text field has focus.
inline bool DialogEnter(const InputEvent& input) {
    return input.keyPressed[sf::Keyboard::Enter] && !input.textInputActive;
}

inline bool DialogEscape(const InputEvent& input) { return input.keyPressed[sf::Keyboard::Escape]; }

// Puts the cursor on the button row at the bottom of a dialog.
inline void DialogButtonRow(float scale) { ImGui::SetCursorPosY(ImGui::GetWindowHeight() - 30 * scale); }

// Half the dialog's inner width, for the usual "OK | Cancel" pair.
inline float HalfWidth() { return (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) / 2; }

// Buttons across the bottom of a dialog, `count` to a line; `first` starts the row.
inline bool BottomButton(const char* key, int count, float scale, bool first) {
    if (first)
        DialogButtonRow(scale);
    else
        ImGui::SameLine();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float width = (ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x -
                         spacing * static_cast<float>(count - 1)) / static_cast<float>(count);
    return ImGui::Button(LL::get().lookup(key).c_str(), {width, 0});
}

// The "OK" button across the bottom of a dialog; also answers Enter.
inline bool OkRow(float scale, const InputEvent& input) {
    DialogButtonRow(scale);
    return ImGui::Button(LL::get().lookup("OK").c_str(), {-1, 0}) || DialogEnter(input);
}

enum class DialogChoice { None, Confirm, Cancel };

// The usual "<confirm> | Cancel" row: the confirm button takes half the width and, with
// `enter`, also answers Enter; "Cancel" takes the rest and answers Escape.
inline DialogChoice ConfirmCancelRow(const char* confirmKey, bool enter, const InputEvent& input) {
    const LL& ll = LL::get();
    if (ImGui::Button(ll.lookup(confirmKey).c_str(), {HalfWidth(), 0}) || (enter && DialogEnter(input)))
        return DialogChoice::Confirm;
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || DialogEscape(input))
        return DialogChoice::Cancel;
    return DialogChoice::None;
}

} // namespace rux
