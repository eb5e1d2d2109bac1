#pragma once
// The files panel's side of the editor: the panel and what its choices open, files dropped
// from the desktop and the dialog that copies them into the project, new folders, deleting a
// file, and packages written from and unpacked into the open project.
#include "app/kit/Dialog.hpp"
#include "app/export/ExportWorker.hpp"
#include "files/Files.hpp"
#include "package/PackageReader.hpp"
#include "package/PackageSelection.hpp"

#include <SFML/System/InputStream.hpp>
#include <SFML/System/Vector2.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rux {

struct AppSettings;
struct ProjectPaths;
class Scene;

// What the files panel needs from the rest of the editor.
struct FilesHooks {
    // Opens a file as the main view opens one dragged onto it, from `windowPoint` (in window
    // pixels; (-1, -1) for the middle of the view).
    std::function<void(const ChosenFile& file, sf::Vector2i windowPoint)> open;
    // Whether the level has changes not saved (unpacking reads it again).
    std::function<bool()> unsavedChanges;
    // Reads the open project again after a package was unpacked into it.
    std::function<void()> reloadProject;
    // Starts a job on the export worker; false while an earlier one is still running.
    std::function<bool(ExportWorker::Job)> startExport;
};

// What the files part and its dialogs work on. The part hands its dialogs this, never itself.
struct FilesContext {
    Scene& scene;  // failures go to its error text
    const AppSettings& settings;
    const ProjectPaths& project;
    DialogQueue& dialogs;
    std::string& exportLocation;  // shared with the other export dialogs
    FilesHooks hooks;
    Files files{};
    PackageStorage packageStorage{};
    std::vector<std::string> dropped{};
    // Where files from the desktop were let go, in window pixels.
    sf::Vector2i dropPoint{-1, -1};
};

// The folder the panel shows; the project folder while there is no panel.
std::filesystem::path CurrentFolder(const FilesContext& context);
// Opens the first copied file the main view knows where the files were let go.
void OpenCopied(FilesContext& context, const std::vector<std::filesystem::path>& placed);
// Unpacks into the open project: every file with `all`, else the selected targets. Damaged
// packages and skipped files are reported in the error text.
UnpackReport LoadPackage(FilesContext& context, sf::InputStream& stream, bool all);
UnpackReport LoadPackage(FilesContext& context, const std::filesystem::path& path, bool all);
// The check-box tree of the package selection, below the folder that holds `projectFolder`;
// with `countSizes` the estimate follows.
void PackageFilePicker(PackageStorage& storage, const std::filesystem::path& projectFolder, bool countSizes);

// The dialogs of the files panel open on its dialog queue (DialogFiles.cpp, DialogPackage.cpp).
void OpenCopyFilesDialog(FilesContext& context);
void OpenNewFolderDialog(FilesContext& context);
void OpenSavePackageDialog(FilesContext& context);
void OpenImportPackageDialog(FilesContext& context, const ChosenFile& package);
void OpenDeleteFileDialog(FilesContext& context, const ChosenFile& file);

class FilesTools {
public:
    using Hooks = FilesHooks;
    // Failures go to `scene`'s error text; packages are written from and unpacked into
    // `project`; the save dialog starts at `exportLocation`, which it shares with the other
    // export dialogs.
    FilesTools(Scene& scene, const AppSettings& settings, const ProjectPaths& project, DialogQueue& dialogs,
               std::string& exportLocation, Hooks hooks);

    // The panel itself: started on a project, refreshed after writes.
    Files& panel() { return context.files; }
    // Points the panel at the project `paths`; the same project again (after an import) keeps
    // the panel in its folder and reads it again.
    void ShowProject(const ProjectPaths& paths);
    // Draws the panel's window body and acts on its events.
    void Panel(const InputEvent& input);
    // The folder the panel shows; the project folder while there is no panel.
    std::filesystem::path CurrentFolder() const;
    // Takes the files dragged onto the window from outside (let go at `windowPoint`): one copy
    // dialog copies everything dropped until it closes.
    void TakeDrops(sf::Vector2i windowPoint);
    // Files dropped on the window wait in the drag-and-drop queue; they go to the copy dialog.
    void CollectDrops();
    // Shows what a package holds and unpacks the chosen files into the project.
    void OpenPackage(const ChosenFile& package);
    // Fills the package selection with the project's files and asks where to write them.
    void SavePackage();
    // Unpacks into the open project: every file with `all`, else the selected targets. Damaged
    // packages and skipped files are reported in the error text.
    UnpackReport LoadPackage(sf::InputStream& stream, bool all);
    UnpackReport LoadPackage(const std::filesystem::path& path, bool all);

private:
    FilesContext context;
};

} // namespace rux
