// Opening, creating, saving and restoring projects from the editor's side: the files are
// handled in ProjectFiles.cpp, here they meet the dialogs, the title and the settings.
#include "app/App.hpp"
#include "app/DragDrop.hpp"
#include "editor/InternalResource.hpp"

#include "env/LL.hpp"

#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {
// Returns the local calendar time, which is used as the save request's timestamp. localtime_r is
// the POSIX thread-safe form.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
} // namespace

// Loads the folder's project into the scene, points the paths and files panel at it, and queues
// the dialogs that the outcome calls for. Scripts are disarmed before the scene is replaced.
// AfterProjectOpened is left to the callers.
void App::LoadProject(const fs::path& folder) {
    scripts.Disarm();
    const LoadOutcome outcome = LoadProjectInto(scene, folder, LL::get().lookup("version mismatch"));
    projectPaths = ProjectPaths::Of(folder);
    ShowProjectFiles();
    // A level file that exists but did not load is marked unread, so the next SaveScene passes
    // keepUnread and reports any copy it gets back.
    levelUnread = outcome.levelExists && !outcome.loaded;
    openedImage.clear();
    // openedImage holds the saved form right after loading; HasUnsavedChanges compares against it.
    scene.getSceneSave(openedImage);
    if (!outcome.error.empty()) {
        errorMessage = outcome.error;
        Queue(OpenFailed);
    }
    if (outcome.upgrade)
        Queue(UpgradeProject);
    // Only the dialogs above count: the level-select entry below them is about to go.
    const bool dialogQueued = !outcome.error.empty() || outcome.upgrade;
    // MissingAssets is queued only when neither OpenFailed nor UpgradeProject was queued.
    if (outcome.missingAssets && !dialogQueued)
        Queue(MissingAssets);
}

// Saves the level and side data of the open project. It returns false when no project is open or
// the save fails, with the failure written to errorText and sf::err. On success it drops the
// recovery image and, with backups on, lists the backups again.
bool App::SaveScene() {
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
    if (!result.unreadCopy.empty()) {
        // Cleared once the unread level has been copied, so later saves no longer ask for a copy.
        levelUnread = false;
        scene.errorText += LL::get().lookup("unreadKept") + " " + fs::absolute(result.unreadCopy).string() + "\n";
    }
    if (!result.ok) {
        scene.errorText += LL::get().lookup("saveFailed") + " " + result.error + "\n";
        sf::err() << "Save failed: " << result.error << std::endl;
        return false;
    }
    DropRecovery();
    if (settings.enableBackups)
        RefillBackupList();
    return true;
}

// True only when a project is open and LevelDiffers finds the current save differs, given the
// level file and openedImage.
bool App::HasUnsavedChanges() {
    if (!projectPaths.open())
        return false;
    std::string image;
    scene.getSceneSave(image);
    return LevelDiffers(image, projectPaths.levelFile(), openedImage);
}

// The common end of every open and create. It sets the title, the default import and export
// locations and render file inside the project, turns drag and drop on, clears the pending path,
// closes level select, and points recovery at the project before offering it.
void App::AfterProjectOpened(const fs::path& folder, const std::string& title) {
    appTitle = title;
    const ProjectPaths paths = ProjectPaths::Of(folder);
    exportLocation = importLocation = paths.folder.string();
    properties.exportFileName = (paths.folder / "render.png").string();
    DragDrop::get().accepting = true;
    projectToOpen.clear();
    dialogs.remove(LevelSelect);
    recovery.SetProject(paths);
    OfferRecovery();
}

// Resolves projectToOpen. A level is loaded, a bare folder becomes an empty scene, and anything
// else is logged and dropped without AfterProjectOpened, so level select stays open.
void App::OpenProjectFromCommandLine() {
    const ProjectTarget target = ResolveProjectPath(projectToOpen);
    switch (target.kind) {
    case ProjectTarget::Level:
        LoadProject(target.folder);
        break;
    case ProjectTarget::FolderOnly:
        // No level yet: the scene starts empty and the first save creates L/N.rux.
        scene.ResetAll();
        projectPaths = ProjectPaths::Of(target.folder);
        scene.projectFolder = projectPaths.folder;
        // If the terrain sets fail to load they are emptied and the reason is logged; the project
        // still opens.
        if (std::string why; !scene.terrainSets.load(scene.projectFolder, &why)) {
            scene.terrainSets.sets.clear(); // never the last project's sets
            sf::err() << why << std::endl;
        }
        ShowProjectFiles();
        levelUnread = false;
        openedImage.clear();
        scene.getSceneSave(openedImage);
        break;
    case ProjectTarget::None:
        sf::err() << "Not a project: " << projectToOpen.string() << std::endl;
        projectToOpen.clear();
        return;
    }
    AfterProjectOpened(target.folder, target.title);
}

void App::ShowProjectFiles() {
    // Reopening the same project (after an import) keeps the panel in its folder.
    if (files.started() && files.projectFolder() == projectPaths.folder)
        files.Refresh();
    else
        files.Start(projectPaths.parent, projectPaths.name, settings.alwaysShowImages);
}

void App::OpenListedProject(const fs::path& folder) {
    LoadProject(folder);
    AfterProjectOpened(folder, "RUX - " + ProjectPaths::Of(folder).name);
}

// Runs once, guarded by levelSelectListed. A pending path from the command line or a restart is
// opened first. Otherwise the auto-open setting applies, but only on the first start and only when
// nothing came from the command line.
void App::LevelSelectFirstFrame() {
    levelSelectListed = true;
    // "Projects" is a relative path, so it is resolved against the working directory.
    projectEntries = ListProjects("Projects");
    projectList.clear();
    for (const ProjectEntry& entry : projectEntries)
        projectList.push_back(entry.folder.string());
    if (!projectToOpen.empty()) {
        if (openedFromCommandLine) {
            OpenProjectFromCommandLine();
            return;
        }
        for (const ProjectEntry& entry : projectEntries)
            if (entry.folder == projectToOpen) {
                OpenListedProject(entry.folder);
                return;
            }
        // Handed over by a restart but not under "Projects": open it like a command-line path.
        OpenProjectFromCommandLine();
        return;
    }
    // restartCount == 0 keeps a restart from auto-opening the setting's level again.
    if (restartCount == 0 && !openedFromCommandLine && !settings.autoOpenLevel.empty())
        for (const ProjectEntry& entry : projectEntries)
            if (entry.folder.string() == settings.autoOpenLevel) {
                OpenListedProject(entry.folder);
                return;
            }
}

// Makes a new project folder from newLevelName and newLevelLocation. It stops when
// CreateProjectProblem reports a problem or create_directory returns false, which also happens
// when the folder already exists.
void App::CreateProject() {
    createProblem = CreateProjectProblem(newLevelName, newLevelLocation);
    if (!createProblem.empty())
        return;
    const fs::path folder = fs::path(newLevelLocation) / newLevelName;
    std::error_code ec;
    if (!fs::create_directory(folder, ec)) {
        errorMessage = "cannot create " + folder.string() + ": " + ec.message();
        scene.errorText += errorMessage + "\n";
        return;
    }
    scripts.Disarm();
    scene.ResetAll();
    projectPaths = ProjectPaths::Of(folder);
    scene.projectFolder = projectPaths.folder;
    if (std::string why; !scene.terrainSets.load(scene.projectFolder, &why)) {
        scene.terrainSets.sets.clear(); // never the last project's sets
        sf::err() << why << std::endl;
    }
    ShowProjectFiles();
    levelUnread = false;
    openedImage.clear();
    scene.getSceneSave(openedImage);
    // A new project has nothing to recover; an image left by a deleted one of that name goes.
    recovery.SetProject(projectPaths);
    recovery.Discard();
    // A nonzero startExample selects a built-in package that is unpacked into the new folder.
    if (startExample != 0) {
        // A project made from the example is the example unpacked and opened.
        const std::string example = InternalResource::getResource(startExample);
        sf::MemoryInputStream stream;
        stream.open(example.data(), example.size());
        bool unpacked = false;
        if (example.empty())
            scene.errorText += std::string("The example ") + InternalResource::getPath(startExample) + " is missing.\n";
        else
            unpacked = LoadPackage(stream, true).status == PackageListing::Status::Ok;
        // The level is loaded only when the unpack succeeded and a level file now exists.
        // Otherwise the empty project stays and the panel refreshes to show whatever was written.
        if (unpacked && fs::exists(projectPaths.levelFile(), ec))
            LoadProject(folder);
        else
            files.Refresh();
    }
    AfterProjectOpened(folder, "RUX - " + newLevelName);
    newLevelName.clear();
    // The problem text is reset to match the name field, which is now empty.
    createProblem = "empty name";
}

void App::RefillBackupList() {
    backupList = ListBackups("Backups", projectPaths.name);
    // Selects the last listed backup, or 0 when the list is empty.
    backupIndex = backupList.empty() ? 0 : static_cast<int>(backupList.size()) - 1;
}

// Does nothing when no project is open or backupIndex is out of range. The gizmo target is cleared
// and scripts are disarmed before the scene is replaced from the backup file.
void App::TravelToBackup() {
    if (!projectPaths.open() || backupIndex < 0 || backupIndex >= static_cast<int>(backupList.size()))
        return;
    const fs::path file = fs::path("Backups") / projectPaths.name / backupList[static_cast<std::size_t>(backupIndex)];
    std::string error;
    gizmo.target = nullptr;
    scripts.Disarm();
    if (!RestoreBackupInto(scene, projectPaths, file, error))
        scene.errorText += LL::get().lookup("travelFailed") + " " + error + "\n";
}

// Called each frame. While errorText is not empty it keeps an ErrorMessage dialog on top, queuing
// it again when another dialog is above it. Once the text is empty it removes the dialog if it is
// on top.
void App::ErrorDialogUpkeep() {
    if (!scene.errorText.empty()) {
        if (dialogs.empty() || dialogs.topKind() != ErrorMessage) {
            // Any older ErrorMessage entry is removed first, so at most one is open.
            dialogs.remove(ErrorMessage);
            Queue(ErrorMessage);
        }
    } else if (!dialogs.empty() && dialogs.topKind() == ErrorMessage) {
        dialogs.remove(ErrorMessage);
    }
}

} // namespace rux
