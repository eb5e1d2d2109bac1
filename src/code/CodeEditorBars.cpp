// The code editor window's menus, shortcuts, status line and the find and replace bars.
#include "code/CodeEditor.hpp"

#include "code/Utf8.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Shortcuts.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace rux {

namespace {
// Gives the display name of the shortcut bound to an action. It is shown only as the menu item's
// hint; the key itself is handled in KeyCommands.
std::string Key(ActionShortcut action) { return rux::Shortcuts::get().getName(action); }

// Converts a UTF-8 field into the UTF-32 text that SourceCode's search and replace calls take.
std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    DecodeUtf8(utf8, out);
    return out;
}
} // namespace

// Returns at once when ImGui does not show the bar, so no menu is begun. "Execute as Lua" is not
// run here: it only sets `runRequest`, which the caller passes on to the owner.
void CodeEditor::MenuBar(float scale, bool& runRequest) {
    if (!ImGui::BeginMenuBar())
        return;
    const LL& ll = LL::get();
    // Several editor windows share ImGui's ID space. The hidden "##" part keeps each window's menu
    // IDs apart without changing the visible label.
    const std::string suffix = "##" + idText;
    const std::string where = readOnly ? ll.lookup("[READ ONLY]") : filePath.empty() ? ll.lookup("Untitled")
                                                                                     : filePath.string();
    // An empty menu used only as a label: it shows the read-only marker, "Untitled" or the full
    // path, and opens nothing.
    if (ImGui::BeginMenu((where + "##path" + idText).c_str()))
        ImGui::EndMenu();
    if (ImGui::BeginMenu((ll.lookup("File") + suffix).c_str())) {
        // Disabled for read-only texts. With no path, SaveFile sets saveAsRequested instead of
        // writing.
        if (ImGui::MenuItem(ll.lookup("Save").c_str(), Key(ActionShortcut::Save).c_str(), false, !readOnly))
            SaveFile();
        if (ImGui::MenuItem(ll.lookup("Execute as Lua").c_str()))
            runRequest = true;
        // Either closes now or sets closeRequested when the text has unsaved changes.
        if (ImGui::MenuItem(ll.lookup("Close").c_str()))
            Close();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu((ll.lookup("Edit") + suffix).c_str())) {
        // Undo and Redo are enabled only while the buffer's history has a step in that direction.
        if (ImGui::MenuItem(ll.lookup("Undo").c_str(), Key(ActionShortcut::Undo).c_str(), false, source.canUndo()))
            source.Undo();
        if (ImGui::MenuItem(ll.lookup("Redo").c_str(), Key(ActionShortcut::Redo).c_str(), false, source.canRedo()))
            source.Redo();
        ImGui::Separator();
        if (ImGui::MenuItem(ll.lookup("Copy").c_str(), Key(ActionShortcut::Copy).c_str()))
            source.CopySelected();
        if (ImGui::MenuItem(ll.lookup("Cut").c_str(), Key(ActionShortcut::Cut).c_str()))
            source.CutSelected();
        if (ImGui::MenuItem(ll.lookup("Paste").c_str(), Key(ActionShortcut::Paste).c_str()))
            source.PasteSelected();
        if (ImGui::MenuItem(ll.lookup("Select all").c_str(), Key(ActionShortcut::SelectAll).c_str()))
            source.SelectAll();
        if (ImGui::MenuItem(ll.lookup("Find").c_str(), Key(ActionShortcut::Find).c_str()))
            OpenFind(false);
        if (ImGui::MenuItem(ll.lookup("Replace").c_str(), Key(ActionShortcut::Replace).c_str()))
            OpenFind(true);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu((ll.lookup("View") + suffix).c_str())) {
        if (ImGui::MenuItem(ll.lookup("Zoom in").c_str(), Key(ActionShortcut::ZoomIn).c_str()))
            ZoomIn();
        if (ImGui::MenuItem(ll.lookup("Zoom out").c_str(), Key(ActionShortcut::ZoomOut).c_str()))
            ZoomOut();
        if (ImGui::BeginMenu(ll.lookup("Font size").c_str())) {
            for (int i = 0; i < static_cast<int>(charSizes.size()); ++i)
                if (ImGui::MenuItem(std::to_string(charSizes[static_cast<std::size_t>(i)]).c_str(), nullptr,
                                    i == sizeIndex)) {
                    // The index and the char size are set together, so later zoom steps continue
                    // from the chosen size.
                    sizeIndex = i;
                    source.setCharSize(charSizes[static_cast<std::size_t>(i)]);
                }
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu(ll.lookup("Code language").c_str())) {
            // The three entries follow the enum values 0 to 2 (None, Lua, GLSL), and their labels
            // come from the indexed "codeLanguage[]" list. A new language needs this count and
            // that list changed.
            for (int k = 0; k < 3; ++k)
                if (ImGui::MenuItem(LL::ind("codeLanguage[]", k).c_str(), nullptr,
                                    static_cast<int>(source.getCodeLanguage()) == k))
                    source.setCodeLanguage(static_cast<CodeLanguage>(k));
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    (void)scale;
    ImGui::EndMenuBar();
}

// Save, zoom and find shortcuts act whatever holds the keyboard. The editing ones apply only while
// the text has focus, so copying or pasting in the find field leaves the buffer alone.
void CodeEditor::KeyCommands(const InputEvent& input) {
    const rux::FrameKeys keys{rux::Shortcuts::get(), input};
    if (keys[ActionShortcut::Save])
        SaveFile();
    if (keys[ActionShortcut::ZoomIn])
        ZoomIn();
    if (keys[ActionShortcut::ZoomOut])
        ZoomOut();
    if (keys[ActionShortcut::Find])
        OpenFind(false);
    if (keys[ActionShortcut::Replace])
        OpenFind(true);
    if (!source.hasFocus())
        return;
    if (keys[ActionShortcut::Copy])
        source.CopySelected();
    if (keys[ActionShortcut::Cut])
        source.CutSelected();
    if (keys[ActionShortcut::Paste])
        source.PasteSelected();
    if (keys[ActionShortcut::Duplicate])
        source.DuplicateLine();
    if (keys[ActionShortcut::SelectAll])
        source.SelectAll();
    // If Redo and Undo both report pressed in one frame, only Redo runs.
    if (keys[ActionShortcut::Redo])
        source.Redo();
    else if (keys[ActionShortcut::Undo])
        source.Undo();
}

void CodeEditor::OpenFind(bool replace) {
    // A selection within one line is what the user wants to find.
    const int a = std::min(source.getSelectBoxStartChar(), source.getSelectBoxEndChar());
    // The selection ends are sorted because a selection can run backwards. For example, start 12
    // and end 5 on one line give a=5, b=12, and the field gets those 7 characters. A selection
    // over several lines leaves the field as it was.
    const int b = std::max(source.getSelectBoxStartChar(), source.getSelectBoxEndChar());
    if (source.isBoxSelectActive() && a < b && source.getCharacterLineIndex(a) == source.getCharacterLineIndex(b))
        findField = EncodeUtf8(std::u32string_view(source.getSourceCode()).substr(static_cast<std::size_t>(a),
                                                                                  static_cast<std::size_t>(b - a)));
    findOpen = true;
    // Plain Find never hides a replace bar that is already open.
    replaceOpen = replaceOpen || replace;
    // FindBar takes this request on its next draw: it focuses the field and searches. Clearing
    // bufferFocus takes the keyboard from the text.
    findFocusRequest = true;
    bufferFocus = false;
}

// Rebuilds the occurrence list for the whole field. When none is current (index below 0), it
// selects the next one; otherwise it only brings the current one back into view.
void CodeEditor::SearchAgain() {
    source.findKeywordOccurrences(Decode(findField));
    // The text follows the search as it is typed.
    if (source.getOnOccurrence() < 0)
        source.findSelectNext();
    else
        source.findShowCurrent();
}

void CodeEditor::ShowError(int line, const std::string& message) {
    errorMessage = message;
    errorHasLine = line > 0 && line <= source.getLineCount();
    source.setErrorLine(errorHasLine ? line - 1 : -1);
    if (errorHasLine) {
        source.setCursorOffset(source.lineStart(line - 1));  // the caret tracking scrolls to it
    }
}

void CodeEditor::ClearError() {
    errorMessage.clear();
    errorHasLine = false;
    source.setErrorLine(-1);
}

void CodeEditor::StatusLine(float s) {
    const LL& ll = LL::get();
    // Editing the marked line's text ends the report along with the mark.
    if (errorHasLine && source.getErrorLine() < 0)
        ClearError();
    // The buffer counts lines from 0; the status line counts from 1.
    ImGui::Text(ll.lookup("Line %d").c_str(), source.getLineY() + 1);
    // The fields sit at fixed offsets (100, 230 and 400) that grow with the UI scale.
    ImGui::SameLine(100 * s);
    ImGui::Text(ll.lookup("Char size %d").c_str(), source.getCharSize());
    if (source.isBoxSelectActive()) {
        ImGui::SameLine(230 * s);
        ImGui::Text(ll.lookup("Select box %d - %d").c_str(),
                    std::min(source.getSelectBoxStartChar(), source.getSelectBoxEndChar()),
                    std::max(source.getSelectBoxStartChar(), source.getSelectBoxEndChar()));
    }
    if (findOpen && !source.getOccurrences().empty()) {
        ImGui::SameLine(400 * s);
        // Shows "0 / n" while no occurrence is current, since the index is then -1.
        ImGui::Text(ll.lookup("Find %d / %d").c_str(), source.getOnOccurrence() + 1,
                    static_cast<int>(source.getOccurrences().size()));
    }
    if (!errorMessage.empty())
        ImGui::TextColored({1.f, 0.35f, 0.35f, 1.f}, "%s", errorMessage.c_str());
}

void CodeEditor::FindBar(const InputEvent& input, float s, sf::Vector2f imageOrigin) {
    const ImVec2 windowPos = ImGui::GetWindowPos();
    // Lays the bar over the text's top-right corner, 400 scaled pixels in from the window's right
    // edge.
    ImGui::SetCursorScreenPos({windowPos.x + ImGui::GetWindowWidth() - 400 * s, imageOrigin.y + 6 * s});
    // Gathers whether any bar item is under the pointer, counting disabled ones too.
    const auto hovered = [&] { controlsHoveredNow |= ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled); };
    // Runs once after OpenFind: it focuses the field, turns on find checking and searches for the
    // prefilled text.
    if (findFocusRequest) {
        ImGui::SetKeyboardFocusHere();
        source.setFindCheck(true);
        SearchAgain();
        findFocusRequest = false;
    }
    ImGui::SetNextItemWidth(190 * s);
    const std::string fieldId = "##Find" + idText;
    // Each edit of the field searches again, so the text follows the typing.
    if (ImGui::InputText(fieldId.c_str(), &findField, ImGuiInputTextFlags_AutoSelectAll))
        SearchAgain();
    hovered();
    ImGui::SameLine();
    // The two switches show their state in the button's strength.
    const auto toggle = [&](const char* label, bool on) {
        ImVec4 button = ImGui::GetStyleColorVec4(ImGuiCol_Button);
        // Each switch's button alpha is 224/255 when on and 96/255 when off. The hidden "##case"
        // or "##word" part plus idText keeps the IDs unique.
        button.w = (on ? 224 : 96) / 255.f;
        ImGui::PushStyleColor(ImGuiCol_Button, button);
        const bool clicked = ImGui::Button((label + idText).c_str());
        ImGui::PopStyleColor();
        hovered();
        return clicked;
    };
    if (toggle("Aa##case", source.isCaseSensitive())) {
        source.setCaseSensitive(!source.isCaseSensitive());
        SearchAgain();
    }
    ImGui::SameLine();
    if (toggle("W##word", source.isWholeWord())) {
        source.setWholeWord(!source.isWholeWord());
        SearchAgain();
    }
    // Only the W button has a tooltip; IsItemHovered refers to the last item drawn.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", LL::get().lookup("Whole words").c_str());
    // Taken before the arrows are drawn, so both arrows and Enter stay idle while nothing matches.
    const bool none = source.getOccurrences().empty();
    ImGui::BeginDisabled(none);
    ImGui::SameLine();
    if (ImGui::ArrowButton(("##previous" + idText).c_str(), ImGuiDir_Up)) {
        bufferFocus = false;
        source.findSelectPrevious();
    }
    hovered();
    ImGui::SameLine();
    // Enter steps to the next match only while the window has focus and the text itself does not,
    // that is, while typing in the bar.
    const bool enter = !source.hasFocus() && focused && input.pressed(sf::Keyboard::Enter);
    if (ImGui::ArrowButton(("##next" + idText).c_str(), ImGuiDir_Down) || (enter && !none)) {
        bufferFocus = false;
        source.findSelectNext();
    }
    hovered();
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Closing ends the search, clears its highlights, hides both bars and hands the keyboard back
    // to the text.
    if (ImGui::Button(("X##closefind" + idText).c_str())) {
        source.clearHighlights();
        source.clearOccurrence();
        source.setFindCheck(false);
        findOpen = replaceOpen = false;
        bufferFocus = true;
    }
    hovered();
}

void CodeEditor::ReplaceBar(float s, sf::Vector2f imageOrigin) {
    const ImVec2 windowPos = ImGui::GetWindowPos();
    // Sits under the find bar (36 instead of 6 scaled pixels down), 320 scaled pixels in from the
    // window's right edge.
    ImGui::SetCursorScreenPos({windowPos.x + ImGui::GetWindowWidth() - 320 * s, imageOrigin.y + 36 * s});
    const auto hovered = [&] { controlsHoveredNow |= ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled); };
    ImGui::SetNextItemWidth(190 * s);
    ImGui::InputText(("##Replace" + idText).c_str(), &replaceField);
    hovered();
    // Replacing needs at least one occurrence and a writable buffer. The field is decoded only
    // when a button is pressed.
    ImGui::BeginDisabled(source.getOccurrences().empty() || source.isReadOnly());
    ImGui::SameLine();
    if (ImGui::ArrowButton(("##replaceone" + idText).c_str(), ImGuiDir_Right)) {
        bufferFocus = false;
        source.ReplaceOne(Decode(replaceField));
    }
    hovered();
    ImGui::SameLine();
    if (ImGui::Button((LL::get().lookup("All") + "##replaceall" + idText).c_str())) {
        bufferFocus = false;
        source.ReplaceAll(Decode(replaceField));
    }
    hovered();
    ImGui::EndDisabled();
}

} // namespace rux
