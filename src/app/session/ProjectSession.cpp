/*
 * Ties the open project to the scene: opening, saving, the backup list and travel to a backup, and
 * the crash-recovery image. openedImage holds the scene's save text as it was just after opening.
 * With the level file, it decides whether there are unsaved changes and whether a recovery image
 * is worth keeping. Load, StartEmpty, TravelToBackup and RecoverFromImage call hooks.stopScripts
 * before the scene is replaced. KeepRecovery writes the image at the set interval. AfterOpened
 * looks for an image left behind, and RecoverChangesDialog's answer either restores it or discards
 * it.
 */
#include "app/session/ProjectSession.hpp"

#include "app/kit/DialogButtons.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFiles.hpp"
#include "app/kit/ToolTip.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "env/LL.hpp"
#include "level/AtomicFile.hpp"

#include <SFML/System/Err.hpp>
#include <imgui.h>

#include <algorithm>
#include <ctime>

namespace fs = std::filesystem;

namespace rux {

namespace {
// localtime_r fills a local tm of its own rather than a shared static one.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Taken from the current style, so the accent follows the theme.
ImVec4 AccentColour() { return ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered]; }
} // namespace

// The level could not be read: start again, or edit what could be read.
class OpenFailedDialog : public Dialog {
public:
    OpenFailedDialog(const float& scale, std::string reason, std::function<void()> restart)
        : Dialog(OpenFailed), scale(scale), reason(std::move(reason)), restart(std::move(restart)) {}
    void draw() override {
        ImGui::TextWrapped("%s", LL::get().lookup("openFail").c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, AccentColour());
        ImGui::TextWrapped("%s: %s", LL::get().lookup("errorMessage").c_str(), reason.c_str());
        ImGui::PopStyleColor();
        // The dialog closes before restart runs, so restart is free to open new dialogs.
        if (BottomButton("Restart", 2, scale, true) || DialogEnter(input())) {
            close();
            restart();
        } else if (BottomButton("Use anyway", 2, scale, false)) {
            close();
        }
    }

private:
    const float& scale;
    std::string reason;
    std::function<void()> restart;
};

// A level of an older version: saving writes the current one.
class UpgradeProjectDialog : public Dialog {
public:
    explicit UpgradeProjectDialog(const float& scale) : Dialog(UpgradeProject), scale(scale) {}
    void draw() override {
        ImGui::TextWrapped("%s %d.%d.", LL::get().lookup("upgradeProject1").c_str(), 1, 7);
        ImGui::PushStyleColor(ImGuiCol_Text, AccentColour());
        ImGui::TextWrapped("%s", LL::get().lookup("upgradeProject2").c_str());
        ImGui::PopStyleColor();
        ImGui::TextWrapped("%s", LL::get().lookup("upgradeProject3").c_str());
        if (BottomButton("OK", 1, scale, true) || DialogEnter(input()))
            close();
    }

private:
    const float& scale;
};

// Assets that did not load: start again after fixing them, or edit with the replacements.
class MissingAssetsDialog : public Dialog {
public:
    MissingAssetsDialog(Scene& scene, const float& scale, std::function<void()> restart)
        : Dialog(MissingAssets), scene(scene), scale(scale), restart(std::move(restart)) {}
    void draw() override {
        scene.level.assetsMissing = false;
        ImGui::TextColored(AccentColour(), "RUX was unable to load some assets!");
        ImGui::TextUnformatted("There are two options:");
        ImGui::BulletText("Fix missing assets and restart RUX");
        ImGui::BulletText("Continue using with missing assets");
        ImGui::TextWrapped("If you choose the second option, upon saving RUX will redirect objects to use the "
                           "\"missing\" asset replacements.");
        if (BottomButton("Restart", 2, scale, true)) {
            close();
            restart();
        } else if (BottomButton("Edit anyway", 2, scale, false)) {
            close();
        }
    }

private:
    Scene& scene;
    const float& scale;
    std::function<void()> restart;
};

// Unsaved changes kept from a run that ended without saving: take them back or drop them.
class RecoverChangesDialog : public Dialog {
public:
    // `answer` is called with true to take the changes back, false to drop them.
    RecoverChangesDialog(const RecoveryCheck& found, const float& scale, std::function<void(bool)> answer)
        : Dialog(RecoverChanges), found(found), scale(scale), answer(std::move(answer)) {}
    // The extra room is scaled like the rest: 25 at scale 1, 50 at scale 2.
    sf::Vector2f size(float scale, sf::Vector2f display) const override {
        // Room for the list of code texts, when there are some.
        const float extra = found.code.empty() ? 0.f : 25.f;
        return Dialog::size(scale, display) + sf::Vector2f(0, extra * scale);
    }
    void draw() override {
        ImGui::TextWrapped("%s", LL::get().lookup("recoverText").c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, AccentColour());
        ImGui::TextWrapped("%s %s", LL::get().lookup("recoverTime").c_str(), ListDate(found.written).c_str());
        if (!found.code.empty()) {
            std::string names;
            // The names are joined as " a.lua, Untitled", with a space before the first and a
            // comma before each later one.
            for (const CodeTextImage& t : found.code)
                names += (names.empty() ? " " : ", ") +
                         (t.path.empty() ? LL::get().lookup("Untitled") : t.path.filename().string());
            ImGui::TextWrapped("%s%s", LL::get().lookup("recoverCode").c_str(), names.c_str());
        }
        ImGui::PopStyleColor();
        if (BottomButton("Recover", 2, scale, true) || DialogEnter(input())) {
            // The dialog closes before the answer, so the recovery the answer starts runs with the
            // prompt already gone.
            close();
            answer(true);
        } else if (BottomButton("Discard", 2, scale, false)) {
            close();
            answer(false);
        }
    }

private:
    const RecoveryCheck& found;
    const float& scale;
    std::function<void(bool)> answer;
};

ProjectSession::ProjectSession(ProjectPaths& paths, Scene& scene, AppSettings& settings, DialogQueue& dialogs,
                               Hooks hooks)
    : scene(scene), settings(settings), dialogs(dialogs), hooks(std::move(hooks)), projectPaths(paths) {}

bool ProjectSession::Open(const ProjectTarget& target) {
    // False only when there is nothing to open.
    switch (target.kind) {
    case ProjectTarget::Level:
        Load(target.folder);
        return true;
    case ProjectTarget::FolderOnly:
        // No level yet: the first save creates L/N.rux.
        StartEmpty(target.folder, false);
        return true;
    case ProjectTarget::None:
        break;
    }
    return false;
}

void ProjectSession::Load(const fs::path& folder) {
    hooks.stopScripts();
    const LoadOutcome outcome = LoadProjectInto(scene, folder, LL::get().lookup("version mismatch"));
    projectPaths = ProjectPaths::Of(folder);
    hooks.showFiles(projectPaths);
    // True when a level file exists but could not be read. Save then asks for that file to be kept
    // aside, and the flag clears once a copy has been made.
    levelUnread = outcome.levelExists && !outcome.loaded;
    openedImage.clear();
    // Captured after the load, so it is the reference for later change checks.
    scene.getSceneSave(openedImage);
    if (!outcome.error.empty())
        dialogs.open<OpenFailedDialog>(settings.menuScale, outcome.error, hooks.restart);
    if (outcome.upgrade)
        dialogs.open<UpgradeProjectDialog>(settings.menuScale);
    // Only the dialogs above count: the level-select entry below them is about to go.
    const bool dialogQueued = !outcome.error.empty() || outcome.upgrade;
    if (outcome.missingAssets && !dialogQueued)
        dialogs.open<MissingAssetsDialog>(scene, settings.menuScale, hooks.restart);
}

void ProjectSession::StartEmpty(const fs::path& folder, bool fresh) {
    hooks.stopScripts();
    scene.ResetAll();
    projectPaths = ProjectPaths::Of(folder);
    scene.state.projectFolder = projectPaths.folder;
    if (std::string why; !scene.state.terrainSets.load(scene.state.projectFolder, &why)) {
        // On a failed load, the terrain sets are emptied and the reason goes to the error stream.
        scene.state.terrainSets.sets.clear();  // never the last project's sets
        sf::err() << why << std::endl;
    }
    hooks.showFiles(projectPaths);
    levelUnread = false;
    openedImage.clear();
    scene.getSceneSave(openedImage);
    // Only a fresh start drops the recovery image for the folder. Opening a folder that has no
    // level keeps its image.
    if (fresh) {
        recovery.SetProject(projectPaths);
        recovery.Discard();
    }
}

bool ProjectSession::Save() {
    if (!projectPaths.open())
        return false;
    SaveRequest request;
    std::string level, side;
    scene.getSceneSave(level);
    scene.saveLED(side);
    request.level = level;
    request.side = side;
    request.backup = settings.enableBackups;
    request.now = LocalNow();
    request.keepUnread = levelUnread;
    const SaveResult result = SaveProjectFiles(projectPaths, request);
    // Checked before `ok`, so a kept copy is reported even when the save itself failed.
    if (!result.unreadCopy.empty()) {
        levelUnread = false;
        scene.state.errorText += LL::get().lookup("unreadKept") + " " + fs::absolute(result.unreadCopy).string() + "\n";
    }
    if (!result.ok) {
        scene.state.errorText += LL::get().lookup("saveFailed") + " " + result.error + "\n";
        sf::err() << "Save failed: " << result.error << std::endl;
        return false;
    }
    // A successful save leaves nothing to recover; the backup list is refilled because it may have
    // gained an entry.
    DropRecovery();
    if (settings.enableBackups)
        RefillBackupList();
    return true;
}

bool ProjectSession::HasUnsavedChanges() const {
    if (!projectPaths.open())
        return false;
    std::string image;
    scene.getSceneSave(image);
    return LevelDiffers(image, projectPaths.levelFile(), openedImage);
}

void ProjectSession::RefillBackupList() {
    backupList = ListBackups("Backups", projectPaths.name);
    // Points at the last entry, or 0 when the list is empty.
    backupIndex = backupList.empty() ? 0 : static_cast<int>(backupList.size()) - 1;
}

void ProjectSession::TravelToBackup() {
    // Nothing happens without an open project or with an index outside the list.
    if (!projectPaths.open() || backupIndex < 0 || backupIndex >= static_cast<int>(backupList.size()))
        return;
    const fs::path file = fs::path("Backups") / projectPaths.name / backupList[static_cast<std::size_t>(backupIndex)];
    std::string error;
    hooks.levelReplaced();
    hooks.stopScripts();
    if (!RestoreBackupInto(scene, projectPaths, file, error))
        scene.state.errorText += LL::get().lookup("travelFailed") + " " + error + "\n";
}

void ProjectSession::BackupSection(const InputEvent& input) {
    const LL& ll = LL::get();
    // The list is refilled only when backups are switched on.
    if (ImGui::Checkbox(ll.lookup("Enable backups").c_str(), &settings.enableBackups) && settings.enableBackups)
        RefillBackupList();
    ToolTip(ll.lookup("ruxTooltip22").c_str());
    // The backup list and the export act on the open project only.
    const bool isOpen = projectPaths.open();
    ImGui::BeginDisabled(!isOpen || backupList.empty());
    // Kept at 0 or above so the slider range stays valid for an empty list. The index is clamped
    // each frame because the list can shrink.
    const int last = std::max(0, static_cast<int>(backupList.size()) - 1);
    backupIndex = std::clamp(backupIndex, 0, last);
    const char* shown = backupList.empty() ? "" : backupList[static_cast<std::size_t>(backupIndex)].c_str();
    ImGui::SliderInt(ll.lookup("Backup").c_str(), &backupIndex, 0, last, shown, ImGuiSliderFlags_AlwaysClamp);
    if (ImGui::Button(ll.lookup("Travel").c_str())) {
        // With unsaved changes, travelling waits for the confirmation popup below.
        if (HasUnsavedChanges())
            ImGui::OpenPopup("##TravelConfirm");
        else
            TravelToBackup();
    }
    ImGui::EndDisabled();
    ToolTip(ll.lookup("ruxTooltip23").c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!isOpen);
    if (ImGui::Button(ll.lookup("Export as json").c_str())) {
        std::string json;
        scene.level.saveJSON(json);
        std::string error;
        fs::path target = projectPaths.folder;
        // Appended to the folder's own name, not inside it: folder "Levels/Foo" gives
        // "Levels/Foo.json" beside it.
        target += ".json";
        if (!WriteFileAtomically(target, json, &error))
            scene.state.errorText += ll.lookup("saveFailed") + " " + error + "\n";
    }
    ImGui::EndDisabled();
    ToolTip(ll.lookup("ruxTooltip24").c_str());

    if (ImGui::BeginPopupModal("##TravelConfirm", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(ll.lookup("travelUnsaved").c_str());
        if (ImGui::Button(ll.lookup("Travel").c_str())) {
            TravelToBackup();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        // Escape cancels only while no text field has the keys.
        if (ImGui::Button(ll.lookup("Cancel").c_str()) ||
            (input.keyPressed[sf::Keyboard::Escape] && !input.textInputActive))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

void ProjectSession::KeepRecovery() {
    // An interval of 0 or less turns recovery off. An early return leaves the clock running, so
    // the check is made again on the next call.
    if (settings.recoveryInterval <= 0 || !projectPaths.open() ||
        recoveryClock.getElapsedTime() < sf::seconds(static_cast<float>(settings.recoveryInterval)))
        return;
    // The scene is not changed behind the user's back while the offer is still open.
    if (dialogs.has(RecoverChanges) || recovery.writing())
        return;
    // The clock restarts before the work, so the interval counts from this attempt.
    recoveryClock.restart();
    std::string level;
    scene.getSceneSave(level);
    std::string texts = SerializeCodeTexts(hooks.changedCodeTexts());
    // With no changed code texts and a level that does not differ, nothing is worth keeping.
    if (texts.empty() && !LevelDiffers(level, projectPaths.levelFile(), openedImage)) {
        recovery.Discard();  // undone back to the file: nothing left to recover
        return;
    }
    std::string side;
    scene.saveLED(side);
    recovery.Keep(std::move(level), std::move(side), std::move(texts));
}

void ProjectSession::AfterOpened() {
    recovery.SetProject(projectPaths);
    // Stored in the session because the recovery dialog keeps a reference to it.
    recoveryFound = CheckRecovery(recovery.files(), projectPaths, openedImage);
    switch (recoveryFound.kind) {
    case RecoveryCheck::Offer:
        dialogs.open<RecoverChangesDialog>(recoveryFound, settings.menuScale, [this](bool recover) {
            if (recover)
                RecoverFromImage();
            else
                DropRecovery();
        });
        break;
    case RecoveryCheck::Identical:
        recovery.Discard();
        break;
    default:
        break;  // none, or older than a save made since: left for the next image to replace
    }
    // The first new image comes a full interval after opening.
    recoveryClock.restart();
}

void ProjectSession::RecoverFromImage() {
    const RecoveryFiles& kept = recovery.files();
    std::string error;
    hooks.levelReplaced();
    hooks.stopScripts();
    // The level is restored only when it changed. On failure the code texts are not reopened
    // either, and the image stays.
    if (recoveryFound.levelChanged && !RestoreLevelInto(scene, projectPaths, kept.level(), kept.side(), error)) {
        scene.state.errorText += LL::get().lookup("recoverFailed") + " " + error + "\n";
        return;
    }
    // Each text back in an editor of its own, changed until saved; a named one saves to its file.
    for (const CodeTextImage& t : recoveryFound.code)
        hooks.openRecoveredCode(t);
    // Cleared so the texts are not opened a second time.
    recoveryFound.code.clear();
    // The files hold what the scene now holds: no need to write them again until it changes.
    std::string level, side;
    scene.getSceneSave(level);
    scene.saveLED(side);
    recovery.Remember(std::move(level), std::move(side), SerializeCodeTexts(hooks.changedCodeTexts()));
    recoveryClock.restart();
}

void ProjectSession::DropRecovery() {
    std::string error;
    // A failure to remove the image is only reported to the error stream.
    if (!recovery.Discard(&error))
        sf::err() << "Recovery image not removed: " << error << std::endl;
}

} // namespace rux
