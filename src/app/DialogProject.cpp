// The project dialogs: level select (create and open screens), exit prompt, error message,
// open failure, upgrade notice, missing assets, and the settings dialog's backup section.
#include "app/App.hpp"
#include "app/DialogButtons.hpp"
#include "app/ToolTip.hpp"

#include "env/Global.hpp"
#include "env/InputEvent.hpp"
#include "env/LL.hpp"
#include "level/AtomicFile.hpp"

#include <SFML/Window/Clipboard.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>

namespace fs = std::filesystem;

namespace rux {

namespace {
// A key counts only while no text field has input focus, so Escape in a text field does not cancel
// the dialog.
bool KeyNoText(sf::Keyboard::Key key) {
    return InputEvent::Get().keyPressed[key] && !Global::Get().textInputActive;
}
bool EnterNoText() { return KeyNoText(sf::Keyboard::Enter); }

// The accent is the style's hovered-button colour, so warnings follow the theme.
ImVec4 AccentColour() { return ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered]; }
} // namespace

void App::LevelCreateScreen() {
    const float scale = settings.menuScale;
    const LL& ll = LL::get();
    ImGui::TextWrapped("%s", ll.lookup("menuLevel1").c_str());
    ImGui::Spacing();
    // The flag is read before it is cleared, so focusing the field and the first check of the name
    // happen on the first frame only.
    const bool fresh = popUpFreshOpen[LevelSelect];
    popUpFreshOpen[LevelSelect] = false;
    if (fresh)
        ImGui::SetKeyboardFocusHere();  // type the name straight away
    bool changed = ImGui::InputText(ll.lookup("Level name").c_str(), &newLevelName);
    changed |= ImGui::InputText(ll.lookup("Location").c_str(), &newLevelLocation);
    // The name and location are checked only when one of them changed, or on the first frame, not
    // on every frame.
    if (changed || fresh) {
        createProblem = CreateProjectProblem(newLevelName, newLevelLocation);
    }
    ImGui::TextUnformatted(ll.lookup("Start from example").c_str());
    ImGui::RadioButton(ll.lookup("None").c_str(), &startExample, 0);
    ImGui::SameLine();
    // The chosen radio value is stored in startExample.
    ImGui::RadioButton(ll.lookup("Default example").c_str(), &startExample, 150);
    // A problem is shown only once a name has been typed, so a fresh dialog does not open with a
    // warning; the button stays disabled all the same.
    if (!createProblem.empty() && !newLevelName.empty())
        ImGui::TextColored(AccentColour(), "%s", ll.lookup(createProblem).c_str());

    ImGui::BeginDisabled(!createProblem.empty());
    // Enter is taken here even while the name field is being typed in, so Enter in the field
    // creates the project, but only if the name raised no problem.
    const bool create = BottomButton("Create new", 2, scale, true) ||
                        (createProblem.empty() && InputEvent::Get().keyPressed[sf::Keyboard::Enter]);
    ImGui::EndDisabled();
    const bool cancel = BottomButton("Cancel", 2, scale, false) || KeyNoText(sf::Keyboard::Escape);
    if (create && createProblem.empty()) {
        CreateProject();
        // The popup is closed only if creating the project removed LevelSelect from the queue;
        // otherwise this screen stays open.
        if (!dialogs.has(LevelSelect)) {
            ImGui::CloseCurrentPopup();
            levelSelectScreen = 0;
        }
    } else if (cancel) {
        levelSelectScreen = 0;
        // Back to screen 0, with the current dialog placed in the centre again.
        dialogs.current()->recentre();
    }
}

void App::LevelOpenScreen() {
    const float scale = settings.menuScale;
    // The list fills the window less the 30 * scale kept for the Cancel button.
    ImGui::BeginChild("##Projects", {0, -30 * scale}, true);
    std::string chosen;
    for (std::size_t i = 0; i < projectEntries.size(); ++i) {
        const ProjectEntry& entry = projectEntries[i];
        std::string label = entry.folder.filename().string();
        if (entry.hasLevel && entry.version) {
            char version[32];
            // The low byte is shown first and the higher bits second: version 263 (0x0107) reads
            // "v.7.1".
            std::snprintf(version, sizeof version, "v.%d.%d", entry.version & 0xff, entry.version >> 8);
            label += "   " + ListDate(entry.written) + "   " + version;
        }
        // The index after "##" is not shown. It keeps each entry's identity unique when two
        // folders have the same name.
        label += "##project" + std::to_string(i);
        if (ImGui::Selectable(label.c_str()))
            chosen = entry.folder.string();
    }
    ImGui::EndChild();
    const bool cancel = BottomButton("Cancel", 1, scale, true) || KeyNoText(sf::Keyboard::Escape);
    // The choice is acted on after the list is complete, so the child window is always closed
    // first.
    if (!chosen.empty()) {
        OpenListedProject(chosen);
        ImGui::CloseCurrentPopup();
        levelSelectScreen = 0;
    } else if (cancel) {
        levelSelectScreen = 0;
        dialogs.current()->recentre();
    }
}

void App::RestartNow() {
    ClosePopUp();
    restartRequested = true;  // back to the level-select screen, with everything read afresh
    window.close();
}

void App::ExitPromptDialog() {
    const float scale = settings.menuScale;
    if (exitCheckPending) {
        exitCheckPending = false;
        // Once per opening: it reads the level file, which may be large (or not a file at all).
        exitLevelChanged = HasUnsavedChanges();
        // With nothing unsaved, the program closes without asking, and the recovery image is
        // dropped so that it is not offered at the next start.
        if (!exitLevelChanged && !code.AnyChanged()) {
            DropRecovery();
            window.close();
            return;
        }
    }
    // The prompt shows what was found when it opened, not a value computed again on each frame.
    const bool levelChanged = exitLevelChanged;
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
            DropRecovery();  // nothing of the level to keep; saving drops it otherwise
        // The level is saved only if it changed. The window closes only if both the level save and
        // the save of the changed texts succeed.
        if ((!levelChanged || SaveScene()) && code.SaveChanged())
            window.close();
        else if (dialogs.has(SaveCodeAs))
            code.SaveOnAfterSaveAs(true);
    } else if (BottomButton("Don't save", 3, scale, false)) {
        DropRecovery();
        window.close();
    } else if (BottomButton("Cancel", 3, scale, false)) {
        ClosePopUp();
        // Cancelling also undoes a pending restart, sets up a fresh check for the next opening and
        // stops an ongoing save from continuing.
        restartRequested = false;
        exitCheckPending = true;
        code.SaveOnAfterSaveAs(false);
    }
}

void App::RecoverChangesDialog() {
    const float scale = settings.menuScale;
    ImGui::TextWrapped("%s", LL::get().lookup("recoverText").c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, AccentColour());
    ImGui::TextWrapped("%s %s", LL::get().lookup("recoverTime").c_str(), ListDate(recoveryFound.written).c_str());
    if (!recoveryFound.code.empty()) {
        std::string names;
        // The first name gets a leading space and the rest are joined with commas; an unnamed text
        // shows as Untitled. For example, "a.lua" and an unnamed text give " a.lua, Untitled".
        for (const CodeTextImage& t : recoveryFound.code)
            names += (names.empty() ? " " : ", ") +
                     (t.path.empty() ? LL::get().lookup("Untitled") : t.path.filename().string());
        ImGui::TextWrapped("%s%s", LL::get().lookup("recoverCode").c_str(), names.c_str());
    }
    ImGui::PopStyleColor();
    // The popup is closed before the image is restored; Enter also chooses Recover.
    if (BottomButton("Recover", 2, scale, true) || EnterNoText()) {
        ClosePopUp();
        RecoverFromImage();
    } else if (BottomButton("Discard", 2, scale, false)) {
        ClosePopUp();
        DropRecovery();
    }
}

void App::ErrorMessageDialog() {
    const float scale = settings.menuScale;
    // The message is shown read-only, but it can be selected and copied.
    ImGui::InputTextMultiline("##Error message", &scene.errorText, {-1, -30 * scale}, ImGuiInputTextFlags_ReadOnly);
    if (BottomButton("OK", 2, scale, true) || EnterNoText()) {
        // The text is cleared on OK, so the next error starts a fresh message.
        scene.errorText.clear();
        ClosePopUp();
    } else if (BottomButton("Copy message", 2, scale, false)) {
        // The message is copied to the clipboard as UTF-8 text.
        sf::Clipboard::setString(sf::String::fromUtf8(scene.errorText.begin(), scene.errorText.end()));
    }
}

void App::OpenFailedDialog() {
    const float scale = settings.menuScale;
    ImGui::TextWrapped("%s", LL::get().lookup("openFail").c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, AccentColour());
    ImGui::TextWrapped("%s: %s", LL::get().lookup("errorMessage").c_str(), errorMessage.c_str());
    ImGui::PopStyleColor();
    // Restart returns to the level-select screen; "Use anyway" only closes the dialog and keeps
    // the project as opened.
    if (BottomButton("Restart", 2, scale, true) || EnterNoText())
        RestartNow();
    else if (BottomButton("Use anyway", 2, scale, false))
        ClosePopUp();
}

void App::UpgradeProjectDialog() {
    const float scale = settings.menuScale;
    ImGui::TextWrapped("%s %d.%d.", LL::get().lookup("upgradeProject1").c_str(), 1, 7);
    ImGui::PushStyleColor(ImGuiCol_Text, AccentColour());
    ImGui::TextWrapped("%s", LL::get().lookup("upgradeProject2").c_str());
    ImGui::PopStyleColor();
    ImGui::TextWrapped("%s", LL::get().lookup("upgradeProject3").c_str());
    if (BottomButton("OK", 1, scale, true) || EnterNoText())
        ClosePopUp();
}

void App::MissingAssetsDialog() {
    const float scale = settings.menuScale;
    // The flag is cleared whenever this dialog is drawn.
    scene.assetsMissing = false;
    ImGui::TextColored(AccentColour(), "RUX was unable to load some assets!");
    ImGui::TextUnformatted("There are two options:");
    ImGui::BulletText("Fix missing assets and restart RUX");
    ImGui::BulletText("Continue using with missing assets");
    ImGui::TextWrapped("If you choose the second option, upon saving RUX will redirect objects to use the "
                       "\"missing\" asset replacements.");
    if (BottomButton("Restart", 2, scale, true))
        RestartNow();
    else if (BottomButton("Edit anyway", 2, scale, false))
        ClosePopUp();
}

void App::BackupSection() {
    const LL& ll = LL::get();
    // Checkbox returns true on a change, so the list is refilled only when backups are just
    // switched on.
    if (ImGui::Checkbox(ll.lookup("Enable backups").c_str(), &settings.enableBackups) && settings.enableBackups)
        RefillBackupList();
    ToolTip(ll.lookup("ruxTooltip22").c_str());
    // The backup list and the export act on the open project only.
    const bool open = projectPaths.open();
    ImGui::BeginDisabled(!open || backupList.empty());
    // The last index is kept at no less than 0, so an empty list still gives the slider a valid
    // range.
    const int last = std::max(0, static_cast<int>(backupList.size()) - 1);
    // The index is kept in range even if the list has shrunk: with 3 backups, an index of 5
    // becomes 2.
    backupIndex = std::clamp(backupIndex, 0, last);
    // With no backups, the slider shows an empty label.
    const char* shown = backupList.empty() ? "" : backupList[static_cast<std::size_t>(backupIndex)].c_str();
    ImGui::SliderInt(ll.lookup("Backup").c_str(), &backupIndex, 0, last, shown, ImGuiSliderFlags_AlwaysClamp);
    if (ImGui::Button(ll.lookup("Travel").c_str())) {
        // With unsaved changes, going to a backup must be confirmed first, because it would
        // replace them.
        if (HasUnsavedChanges()) {
            travelConfirm = true;
            ImGui::OpenPopup("##TravelConfirm");
        } else {
            TravelToBackup();
        }
    }
    ImGui::EndDisabled();
    ToolTip(ll.lookup("ruxTooltip23").c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!open);
    if (ImGui::Button(ll.lookup("Export as json").c_str())) {
        std::string json;
        scene.saveJSON(json);
        std::string error;
        fs::path target = projectPaths.folder;
        // The suffix is added to the folder path itself, so the file sits next to the folder:
        // "levels/castle" gives "levels/castle.json".
        target += ".json";
        // A failed write is reported in the scene's error text.
        if (!WriteFileAtomically(target, json, &error))
            scene.errorText += ll.lookup("saveFailed") + " " + error + "\n";
    }
    ImGui::EndDisabled();
    ToolTip(ll.lookup("ruxTooltip24").c_str());

    // The confirmation is drawn after EndDisabled, so its buttons are not disabled along with the
    // slider.
    if (ImGui::BeginPopupModal("##TravelConfirm", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(ll.lookup("travelUnsaved").c_str());
        if (ImGui::Button(ll.lookup("Travel").c_str())) {
            TravelToBackup();
            travelConfirm = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button(ll.lookup("Cancel").c_str()) || KeyNoText(sf::Keyboard::Escape)) {
            travelConfirm = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

} // namespace rux
