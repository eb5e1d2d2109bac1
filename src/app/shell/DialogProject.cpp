#include "app/shell/DialogProject.hpp"

#include "app/kit/DialogButtons.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"

#include <SFML/Window/Clipboard.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace fs = std::filesystem;

namespace rux {

namespace {

} // namespace

ExitPromptDialog::ExitPromptDialog(ProjectSession& session, CodeEditorHost& code, DialogQueue& dialogs,
                                   const float& scale, std::function<void()> quit, std::function<void()> cancelled)
    : Dialog(ExitPrompt), session(session), code(code), dialogs(dialogs), scale(scale), quit(std::move(quit)),
      cancelled(std::move(cancelled)) {}

sf::Vector2f ExitPromptDialog::size(float menuScale, sf::Vector2f display) const {
    // Room for the list of unsaved code texts, when there is one.
    return code.AnyChanged() ? sf::Vector2f(420, 190) * menuScale : Dialog::size(menuScale, display);
}

void ExitPromptDialog::draw() {
    if (!checked) {
        checked = true;
        // Once per opening: it reads the level file, which may be large (or not a file at all).
        levelChanged = session.HasUnsavedChanges();
        if (!levelChanged && !code.AnyChanged()) {
            session.DropRecovery();
            quit();
            return;
        }
    }
    const LL& ll = LL::get();
    ImGui::BeginChild("##ExitUnsaved", {0, -30 * scale});
    if (levelChanged)
        ImGui::TextWrapped("%s", ll.lookup("ruxSave1").c_str());
    if (code.AnyChanged()) {
        ImGui::TextWrapped("%s", ll.lookup("codeUnsavedList").c_str());
        for (const std::string& name : code.ChangedNames())
            ImGui::BulletText("%s", name.c_str());
    }
    ImGui::TextWrapped("%s", ll.lookup("ruxSave2").c_str());
    ImGui::EndChild();
    // After a save-as the prompt asked for, saving goes on by itself.
    const bool goOn = code.savingOnAfterSaveAs() && !dialogs.has(SaveCodeAs);
    if (BottomButton("Save", 3, scale, true) || goOn) {
        code.SaveOnAfterSaveAs(false);
        // A failed save leaves the prompt open under the error dialog; an unnamed text
        // brings the save-as dialog, and the prompt goes on from there.
        if (!levelChanged)
            session.DropRecovery();  // nothing of the level to keep; saving drops it otherwise
        if ((!levelChanged || session.Save()) && code.SaveChanged())
            quit();
        else if (dialogs.has(SaveCodeAs))
            code.SaveOnAfterSaveAs(true);
    } else if (BottomButton("Don't save", 3, scale, false)) {
        session.DropRecovery();
        quit();
    } else if (BottomButton("Cancel", 3, scale, false)) {
        close();
        cancelled();
        code.SaveOnAfterSaveAs(false);
    }
}

void ErrorMessageDialog::draw() {
    ImGui::InputTextMultiline("##Error message", &errorText, {-1, -30 * scale}, ImGuiInputTextFlags_ReadOnly);
    if (BottomButton("OK", 2, scale, true) || DialogEnter(input())) {
        errorText.clear();
        close();
    } else if (BottomButton("Copy message", 2, scale, false)) {
        sf::Clipboard::setString(sf::String::fromUtf8(errorText.begin(), errorText.end()));
    }
}

} // namespace rux
