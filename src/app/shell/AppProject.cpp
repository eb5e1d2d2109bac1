// Opening, creating, saving and restoring projects from the editor's side: the files are
// handled in ProjectFiles.cpp, here they meet the dialogs, the title and the settings.
#include "app/shell/App.hpp"
#include "app/kit/DragDrop.hpp"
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

ProjectSession::Hooks App::SessionHooks() {
    ProjectSession::Hooks hooks;
    hooks.levelReplaced = [this] {
        view.DropGizmoTarget();
        compare.LevelReplaced();
    };
    hooks.restart = [this] {
        restartRequested = true;  // back to the level-select screen, with everything read afresh
        window.close();
    };
    hooks.stopScripts = [this] { scripts.Disarm(); };
    hooks.showFiles = [this](const ProjectPaths& paths) { files.ShowProject(paths); };
    hooks.changedCodeTexts = [this] { return code.ChangedTexts(); };
    hooks.openRecoveredCode = [this](const CodeTextImage& text) { code.OpenRecovered(text); };
    return hooks;
}

void App::AfterProjectOpened(const fs::path& folder, const std::string& title) {
    appTitle = title;
    const ProjectPaths paths = ProjectPaths::Of(folder);
    level.ProjectOpened(paths.folder);
    properties.exportFileName = (paths.folder / "render.png").string();
    DragDrop::get().accepting = true;
    projectToOpen.clear();
    dialogs.remove(LevelSelect);
    session.AfterOpened();
    compare.ProjectOpened(paths.levelFile());
}

bool App::OpenProject(const ProjectTarget& target) {
    if (!session.Open(target))
        return false;
    AfterProjectOpened(target.folder, target.title);
    return true;
}

void App::OpenListedProject(const fs::path& folder) {
    // A listed project opens its level, or starts one where it has none yet.
    session.Load(folder);
    AfterProjectOpened(folder, "RUX - " + ProjectPaths::Of(folder).name);
}

void App::LevelSelectFirstFrame() {
    projectEntries = ListProjects("Projects");
    if (!startPath.empty()) {
        // Named on the command line or handed over by a restart, and judged once by Start.
        if (!OpenProject(startProject))
            sf::err() << "Not a project: " << startPath.string() << std::endl;
        startPath.clear();
        return;
    }
    if (restartCount == 0 && !openedFromCommandLine && !settings.autoOpenLevel.empty())
        for (const ProjectEntry& entry : projectEntries)
            if (entry.folder.string() == settings.autoOpenLevel) {
                OpenListedProject(entry.folder);
                return;
            }
}

void App::CreateProject(const fs::path& location, const std::string& name, int startExample) {
    if (!CreateProjectProblem(name, location).empty())
        return;
    const fs::path folder = location / name;
    std::error_code ec;
    if (!fs::create_directory(folder, ec)) {
        scene.state.errorText += "cannot create " + folder.string() + ": " + ec.message() + "\n";
        return;
    }
    session.StartEmpty(folder, true);
    if (startExample != 0) {
        // A project made from the example is the example unpacked and opened.
        const std::string example = InternalResource::getResource(startExample);
        sf::MemoryInputStream stream;
        stream.open(example.data(), example.size());
        bool unpacked = false;
        if (example.empty())
            scene.state.errorText += std::string("The example ") + InternalResource::getPath(startExample) + " is missing.\n";
        else
            unpacked = files.LoadPackage(stream, true).status == PackageListing::Status::Ok;
        if (unpacked && fs::exists(projectPaths.levelFile(), ec))
            session.Load(folder);
        else
            files.panel().Refresh();
    }
    AfterProjectOpened(folder, "RUX - " + name);
}

void App::ErrorDialogUpkeep() {
    if (!scene.state.errorText.empty()) {
        if (dialogs.empty() || dialogs.topKind() != ErrorMessage) {
            dialogs.remove(ErrorMessage);
            Queue(ErrorMessage);
        }
    } else if (!dialogs.empty() && dialogs.topKind() == ErrorMessage) {
        dialogs.remove(ErrorMessage);
    }
}

} // namespace rux
