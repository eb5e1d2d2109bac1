// Code editor windows: the openers, the frame's update, the tabs over the main view's area,
// the close prompt and the save-as dialog.
#include "app/App.hpp"
#include "app/DialogButtons.hpp"

#include "env/InputEvent.hpp"
#include "env/LL.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace rux {

CodeEditor& App::AddCodeEditor() {
    codeEditors.push_back(std::make_unique<CodeEditor>(fonts["code"]));
    return *codeEditors.back();
}

void App::OpenCodeEditorFile(const fs::path& path) {
    std::string error;
    if (!AddCodeEditor().StartFile(++codeEditorCounter, path, 0, LanguageOfPath(path), &error))
        scene.errorText += error + "\n";
}

void App::OpenCodeEditorEmpty(const std::string& text, CodeLanguage language) {
    AddCodeEditor().StartEmpty(++codeEditorCounter, text, 0, language);
}

void App::OpenCodeEditorMemory(const std::string& text, CodeLanguage language) {
    AddCodeEditor().StartMemoryReadOnly(++codeEditorCounter, text, 0, language);
}

std::optional<sf::Time> App::CodeEditorFrameDue() const {
    std::optional<sf::Time> due;
    for (const auto& editor : codeEditors)
        if (editor->needsFrames())
            due = std::min(due.value_or(sf::seconds(1)), editor->untilCaretChanges());
    return due;
}

bool App::CodeEditorFocused() const {
    return std::any_of(codeEditors.begin(), codeEditors.end(), [](const auto& e) { return e->focused; });
}

bool App::AnyCodeEditorChanged() const {
    return std::any_of(codeEditors.begin(), codeEditors.end(), [](const auto& e) { return e->hasUnsavedChanges(); });
}

sf::FloatRect App::CodeEditorArea() const {
    // A layout with a place for code puts the editors there, beside the level.
    const PanelRect code = ScaleWithPanels(layoutRects, codeLayoutRect, DockArea());
    if (code.size.x >= 1 && code.size.y >= 1)
        return {code.position, code.size};
    PanelRect mainRect = panelRects[0];
    if (mainRect.size.x < 1 || mainRect.size.y < 1) {
        // The main view was never shown: the whole dock space.
        return DockArea();
    }
    return {mainRect.position, mainRect.size};
}

void App::UpdateCodeEditors() {
    const sf::FloatRect area = CodeEditorArea();
    // The place moved with the window, the layout or the panels: every editor goes there again.
    const bool replace = area != codeArea;
    codeArea = area;
    for (std::size_t i = 0; i < codeEditors.size(); ++i) {
        CodeEditor& editor = *codeEditors[i];
        editor.area = area;
        editor.placeRequest = editor.placeRequest || replace;
        editor.tabRow = [this, i] { CodeTabs(static_cast<int>(i)); };
        if (codeTabRequest == static_cast<int>(i)) {
            editor.focusRequest = true;
            codeTabRequest = -2;
        }
        bool run = false;
        editor.Update(InputEvent::Get(), settings.menuScale, popUpQueue, run);
        if (editor.focused)
            focusedCodeEditor = static_cast<int>(i);
        if (run) {
            editor.ClearError();
            // A repeated run follows the text as it is edited, until its window closes.
            RunScript(
                editor.getSource(), editor.tabLabel(),
                [this, title = editor.title()](std::string& text) {
                    for (const auto& e : codeEditors)
                        if (e->open && e->title() == title) {
                            text = e->getSource();
                            return true;
                        }
                    return false;
                },
                editor.title());
            ShowScriptFailure();
        }
        if (!editor.errorText.empty()) {
            scene.errorText += editor.errorText;
            editor.errorText.clear();
        }
    }
    for (std::size_t i = codeEditors.size(); i-- > 0;) {
        if (codeEditors[i]->open)
            continue;
        codeEditors.erase(codeEditors.begin() + static_cast<std::ptrdiff_t>(i));
        if (focusedCodeEditor >= static_cast<int>(i))
            --focusedCodeEditor;
    }
}

void App::CodeTabs(int self) {
    if (codeEditors.empty() || !ImGui::BeginTabBar("##CodeTabs", ImGuiTabBarFlags_FittingPolicyScroll))
        return;
    for (int k = -1; k < static_cast<int>(codeEditors.size()); ++k) {
        const CodeEditor* editor = k < 0 ? nullptr : codeEditors[static_cast<std::size_t>(k)].get();
        const bool changed = editor && editor->hasUnsavedChanges();
        const std::string label = editor ? editor->tabLabel() + (changed ? " *" : "") + "###tab" + editor->title()
                                         : LL::ind("windowNames[]", 0) + "###tabMain";
        if (k == self) {
            // Every window shows its own tab as the chosen one; the others are buttons.
            bool keep = true;
            if (ImGui::BeginTabItem(label.c_str(), editor ? &keep : nullptr, ImGuiTabItemFlags_SetSelected))
                ImGui::EndTabItem();
            if (!keep)
                codeEditors[static_cast<std::size_t>(k)]->Close(popUpQueue);
        } else if (ImGui::TabItemButton(label.c_str())) {
            codeTabRequest = k;
            if (k < 0)
                settings.windowFlags[static_cast<std::size_t>(layoutInUse)][0] = true;
        }
        if (editor && ImGui::IsItemHovered() && !editor->path().empty())
            ImGui::SetTooltip("%s", editor->path().string().c_str());
    }
    ImGui::EndTabBar();
}

bool App::SaveChangedCodeEditors() {
    bool all = true;
    for (const auto& editor : codeEditors) {
        if (!editor->hasUnsavedChanges())
            continue;
        if (editor->path().empty() && IsQueued(SaveCodeAs)) {
            all = false;
            continue;
        }
        all = editor->SaveFile(popUpQueue) && all;
        if (!editor->errorText.empty()) {
            scene.errorText += editor->errorText;
            editor->errorText.clear();
        }
    }
    return all;
}

CodeEditor* App::SaveAsTarget() {
    for (const auto& editor : codeEditors)
        if (editor->saveAsRequested)
            return editor.get();
    if (focusedCodeEditor >= 0 && focusedCodeEditor < static_cast<int>(codeEditors.size()))
        return codeEditors[static_cast<std::size_t>(focusedCodeEditor)].get();
    return nullptr;
}

void App::CloseCodeEditorDialog() {
    const auto it = std::find_if(codeEditors.begin(), codeEditors.end(), [](const auto& e) { return e->closeRequested; });
    if (it == codeEditors.end()) {
        ClosePopUp();  // the editor went meanwhile (saved through save-as and closed)
        return;
    }
    CodeEditor& editor = **it;
    const float scale = settings.menuScale;
    const std::string name = editor.path().empty() ? LL::get().lookup("Untitled") : editor.path().string();
    ImGui::TextWrapped(LL::get().lookup("codeUnsaved").c_str(), name.c_str());
    if (BottomButton("Save", 3, scale, true) || DialogEnter()) {
        if (editor.path().empty()) {
            // Save as comes on top of this prompt; once it saved, the editor closes.
            editor.closeAfterSave = true;
            editor.SaveFile(popUpQueue);
        } else if (editor.SaveFile(popUpQueue)) {
            editor.open = false;
            ClosePopUp();
        }
    } else if (BottomButton("Don't save", 3, scale, false)) {
        editor.open = false;
        ClosePopUp();
    } else if (BottomButton("Cancel", 3, scale, false) || DialogEscape()) {
        editor.closeRequested = false;
        ClosePopUp();
    }
}

void App::SaveCodeAsDialog() {
    CodeEditor* editor = SaveAsTarget();
    const LL& ll = LL::get();
    const float scale = settings.menuScale;
    if (ImGui::IsWindowAppearing()) {
        const CodeLanguage language = editor ? editor->buffer().getCodeLanguage() : CodeLanguage::None;
        saveCodeAsName = std::string("Untitled") +
                         (language == CodeLanguage::Lua ? ".lua" : language == CodeLanguage::GLSL ? ".glsl" : "");
        ImGui::SetKeyboardFocusHere();
    }
    // Enter in the field confirms at once (the field still has the keys in that frame).
    const bool entered = ImGui::InputText(ll.lookup("File name").c_str(), &saveCodeAsName,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    const fs::path target = projectPaths.folder / saveCodeAsName;
    std::error_code ec;
    if (!saveCodeAsName.empty() && fs::exists(target, ec))
        ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered), "%s",
                           ll.lookup("The file exists and will be replaced.").c_str());
    DialogButtonRow(scale);
    DialogChoice choice = ConfirmCancelRow("Save", true);
    if (entered)
        choice = DialogChoice::Confirm;
    if (choice == DialogChoice::Cancel || !editor) {
        exitSavingCode = false;
        if (editor)
            editor->saveAsRequested = editor->closeAfterSave = false;
        ClosePopUp();
        return;
    }
    if (choice != DialogChoice::Confirm || saveCodeAsName.empty())
        return;
    ClosePopUp();
    editor->saveAsRequested = false;
    editor->ChangeFilePath(target);
    if (!editor->SaveFile(popUpQueue)) {
        // Not saved: the text stays unnamed, so the next save asks again.
        editor->ChangeFilePath({});
        editor->closeAfterSave = false;
        exitSavingCode = false;
        scene.errorText += editor->errorText;
        editor->errorText.clear();
        return;
    }
    if (editor->closeAfterSave)
        editor->open = false;
}

} // namespace rux
