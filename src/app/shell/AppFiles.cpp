// What a file picked in the files panel or dropped on the main view opens.
#include "app/shell/App.hpp"

#include "app/view/ViewControl.hpp"

namespace fs = std::filesystem;

namespace rux {

FilesTools::Hooks App::FilesHooks() {
    FilesTools::Hooks hooks;
    hooks.open = [this](const ChosenFile& file, sf::Vector2i point) { OpenFileAt(file, point); };
    hooks.unsavedChanges = [this] { return session.HasUnsavedChanges(); };
    hooks.reloadProject = [this] {
        // The level is read again: nothing may keep pointing into the old one, and the unsaved
        // changes the user chose to replace are not offered back after a crash.
        view.DropGizmoTarget();
        session.Load(projectPaths.folder);
        session.DropRecovery();
    };
    hooks.startExport = [this](ExportWorker::Job job) { return exports.Start(std::move(job)); };
    return hooks;
}

LevelDialogHooks App::LevelHooks() {
    LevelDialogHooks hooks;
    hooks.openCode = [this](const fs::path& file) { code.OpenFile(file); };
    hooks.showInView = [this](sf::Vector2f centre) { view.MoveCamera(centre - view.Camera().getCenter()); };
    return hooks;
}

MainViewPanel::Hooks App::ViewHooks() {
    MainViewPanel::Hooks hooks;
    hooks.openFile = [this](const ChosenFile& file, sf::Vector2f world) { OpenFile(file, world); };
    hooks.dialogOpen = [this] { return !dialogs.empty(); };
    hooks.stopScripts = [this] { scripts.Disarm(); };
    hooks.shortcuts = [this](ShortcutStage stage) { RunShortcuts(stage); };
    hooks.command = [this](ActionShortcut action) { shortcuts.Invoke(action); };
    hooks.drawMarks = [this](sf::RenderTarget& target) { compare.DrawMarks(target); };
    return hooks;
}

CompareHooks App::CompareViewHooks() {
    CompareHooks hooks;
    hooks.showInView = [this](sf::Vector2f centre) { view.MoveCamera(centre - view.Camera().getCenter()); };
    return hooks;
}

void App::OpenFileAt(const ChosenFile& file, sf::Vector2i point) {
    OpenFile(file, view.WorldAt(point));
}

void App::OpenFile(const ChosenFile& file, sf::Vector2f world) {
    switch (file.type) {
    case FileType::Package: files.OpenPackage(file); return;
    case FileType::GeneratorFrame:
    case FileType::GeneratorVideo: tessly.OpenFile(file.filePath()); return;
    case FileType::LuaScript: code.OpenFile(file.filePath()); return;
    case FileType::Folder: return;
    default: level.LoadFile(file, world); return;
    }
}

} // namespace rux
