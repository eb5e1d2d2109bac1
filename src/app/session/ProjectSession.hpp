#pragma once
// The open project from the editor's side: its paths, opening and saving it, what the level was
// when opened (to tell unsaved changes), its backups, and crash recovery (the image kept while
// there are unsaved changes, offered again after a crash), with the dialogs that go with them.
#include "app/kit/Dialog.hpp"
#include "app/project/Project.hpp"
#include "app/project/Recovery.hpp"
#include "code/CodeTextImage.hpp"

#include <SFML/System/Clock.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rux {

struct AppSettings;
class Scene;

class ProjectSession {
public:
    // What the session asks of the rest of the editor.
    struct Hooks {
        // The scene is about to be replaced: nothing may keep pointing into it.
        std::function<void()> levelReplaced;
        // The user chose to start the editor again (open failure, missing assets).
        std::function<void()> restart;
        // A level is about to be opened or replaced: a repeated script stops first.
        std::function<void()> stopScripts;
        // The project `paths` was opened (or opened again): the files panel shows it.
        std::function<void(const ProjectPaths& paths)> showFiles;
        // The code editors' unsaved texts, which the recovery image keeps.
        std::function<std::vector<CodeTextImage>()> changedCodeTexts;
        // A code text brought back by crash recovery opens in an editor.
        std::function<void(const CodeTextImage& text)> openRecoveredCode;
    };
    // `paths` is the editor's record of the open project, which only the session changes.
    ProjectSession(ProjectPaths& paths, Scene& scene, AppSettings& settings, DialogQueue& dialogs, Hooks hooks);

    const ProjectPaths& paths() const { return projectPaths; }
    bool open() const { return projectPaths.open(); }

    // Opens the project `target` names: its level (Load), or an empty scene on a folder without
    // one (StartEmpty). False, with nothing changed, when it names no project.
    bool Open(const ProjectTarget& target);
    // Opens the project folder L/N: its level L/N.rux, side file and shaders, queueing the
    // open-failure, upgrade and missing-assets dialogs as needed.
    void Load(const std::filesystem::path& folder);
    // Starts on `folder` with an empty scene; the first save creates its level. A new project
    // has nothing to recover: with `fresh` an image left by a deleted one of that name goes.
    void StartEmpty(const std::filesystem::path& folder, bool fresh);
    // Saves level, side file and (if enabled) a backup. On failure the reason goes to the
    // error text and false is returned.
    bool Save();
    // Whether the scene differs from the level file on disk.
    bool HasUnsavedChanges() const;

    // Every recovery interval: writes the recovery image when the level or a code editor has
    // unsaved changes that differ from the last image, or removes a stale one.
    void KeepRecovery();
    // After a project opened: recovery follows it, and its image is offered when worth it.
    void AfterOpened();
    // The changes were saved or deliberately dropped.
    void DropRecovery();

    // The settings dialog's backup section: backups on or off, travel to one, export as JSON.
    void BackupSection(const InputEvent& input);
    // Lists the project's backups again, newest chosen (the settings dialog shows them).
    void RefillBackupList();

private:
    void TravelToBackup();
    // Loads the recovery image into the scene as unsaved changes and its code texts into editors.
    void RecoverFromImage();

    Scene& scene;
    AppSettings& settings;
    DialogQueue& dialogs;
    Hooks hooks;
    ProjectPaths& projectPaths;
    // The level file on disk could not be read: the first save keeps a copy of it aside.
    bool levelUnread = false;
    // The level image as opened, the comparison when there is no level file yet.
    std::string openedImage;
    std::vector<std::string> backupList;
    int backupIndex = 0;
    RecoveryKeeper recovery;
    RecoveryCheck recoveryFound;
    sf::Clock recoveryClock;
};

} // namespace rux
