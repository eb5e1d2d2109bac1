/*
 * Holds the context shared by the files panel and its dialogs, and acts on what the panel and the
 * desktop hand over. Panel events open a file or the delete or new-folder dialog, or add an error
 * line. Desktop drops gather in the context's list, with one copy dialog for them all; OpenCopied
 * then opens the first copied file at the drop point. Saving fills the package selection before
 * its dialog opens. LoadPackage unpacks into the project folder, filtered by that selection, and
 * appends every reported problem to the scene's error text.
 */
#include "app/files/FilesTools.hpp"

#include "app/kit/DialogButtons.hpp"
#include "app/kit/DragDrop.hpp"
#include "app/project/Project.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "package/PackageWriter.hpp"

#include <imgui.h>

#include <system_error>

namespace fs = std::filesystem;

namespace rux {

// Shows a file's name and size before deleting it.
class DeleteFileDialog : public Dialog {
public:
    DeleteFileDialog(FilesContext& tools, ChosenFile file) : Dialog(DeleteFile), tools(tools), file(std::move(file)) {}
    void draw() override;

private:
    FilesContext& tools;
    ChosenFile file;
};

// The context keeps references to scene, settings, project, dialogs and export location, so each
// must outlive this object.
FilesTools::FilesTools(Scene& scene, const AppSettings& settings, const ProjectPaths& project, DialogQueue& dialogs,
                       std::string& exportLocation, Hooks hooks)
    : context{.scene = scene,
              .settings = settings,
              .project = project,
              .dialogs = dialogs,
              .exportLocation = exportLocation,
              .hooks = std::move(hooks)} {}

fs::path CurrentFolder(const FilesContext& context) {
    // Before the panel is started, the scene's project folder stands in, so dialogs opened early
    // still have a folder.
    return context.files.started() ? context.files.currentFolder() : context.scene.state.projectFolder;
}

fs::path FilesTools::CurrentFolder() const { return rux::CurrentFolder(context); }

void OpenDeleteFileDialog(FilesContext& context, const ChosenFile& file) {
    context.dialogs.open<DeleteFileDialog>(context, file);
}

void FilesTools::ShowProject(const ProjectPaths& paths) {
    Files& panel = context.files;
    // For the same project folder, the panel is refreshed in place, keeping the folder shown.
    // Otherwise it is started again at the new project.
    if (panel.started() && panel.projectFolder() == paths.folder)
        panel.Refresh();
    else
        panel.Start(paths.parent, paths.name, context.settings.alwaysShowImages);
}

void FilesTools::Panel(const InputEvent& input) {
    Files& files = context.files;
    const FilesEvent event = files.Update(input, context.settings.menuScale);
    switch (event.kind) {
    case FilesEvent::Kind::Open:
        // Objects made from a double-clicked file appear where the main view looks.
        context.hooks.open(files.chosen, {-1, -1});
        break;
    case FilesEvent::Kind::Delete:
        OpenDeleteFileDialog(context, files.chosen);
        break;
    case FilesEvent::Kind::NewFolder:
        OpenNewFolderDialog(context);
        break;
    case FilesEvent::Kind::Failed:
        context.scene.state.errorText += event.message + "\n";
        break;
    case FilesEvent::Kind::None:
        break;
    }
}

// Only records where the drop happened; the paths themselves arrive through the drag-and-drop
// queue and are taken by CollectDrops.
void FilesTools::TakeDrops(sf::Vector2i windowPoint) {
    context.dropPoint = windowPoint;
}

void FilesTools::CollectDrops() {
    std::vector<std::string>& dropped = context.dropped;
    while (!DragDrop::get().entries.empty()) {
        DragDrop::Entry entry = std::move(DragDrop::get().entries.front());
        DragDrop::get().entries.pop_front();
        std::error_code ec;
        // Folders are passed over. If the check itself fails, ec makes it return false, so that
        // path is still queued.
        if (fs::is_directory(entry.path, ec))
            continue;
        dropped.push_back(entry.path);
        // One dialog copies everything dropped until it closes.
        if (!context.dialogs.has(CopyFiles))
            OpenCopyFilesDialog(context);
    }
}

void OpenCopied(FilesContext& context, const std::vector<fs::path>& placed) {
    // Reset to (-1, -1), so a later open without a fresh drop uses the middle of the view.
    const sf::Vector2i point = context.dropPoint;
    context.dropPoint = {-1, -1};
    for (const fs::path& file : placed) {
        // Only the first file of a kind the view opens is opened. For example, with a text file
        // then an image placed, the image is opened.
        const FileType type = EntryKindOf(file.filename().string(), false).type;
        // Files the main view would not open (texts, unknown kinds) stay where they were copied.
        if (type == FileType::Folder || type == FileType::Text)
            continue;
        context.hooks.open({file.parent_path(), file.filename().string(), type}, point);
        return;
    }
}

void DeleteFileDialog::draw() {
    const float scale = tools.settings.menuScale;
    const LL& ll = LL::get();
    const fs::path path = file.filePath();
    std::error_code ec;
    // Read with an error code, so a file that has vanished shows ? instead of throwing.
    const std::uintmax_t size = fs::file_size(path, ec);
    std::string name = ll.lookup("File name") + ": " + file.name;
    std::string bytes = ll.lookup("File size") + ": " + (ec ? std::string("?") : std::to_string(size)) + "B";
    ImGui::BeginChild("##DeleteFile", {0, -30 * scale});
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0);
    ImGui::SetNextItemWidth(350 * scale / 1.1f);
    // A read-only field displays the text without editing it; the length passed includes the
    // terminator.
    ImGui::InputText("##File name", name.data(), name.size() + 1, ImGuiInputTextFlags_ReadOnly);
    ImGui::SetNextItemWidth(350 * scale / 1.1f);
    ImGui::InputText("##File size", bytes.data(), bytes.size() + 1, ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleColor();
    ImGui::EndChild();
    if (ImGui::Button(ll.lookup("OK").c_str(), {HalfWidth(), 0}) || DialogEnter(input())) {
        close();
        return;
    }
    ImGui::SameLine();
    // The Delete key counts only while no text field takes input, so typing never deletes the
    // file.
    const bool deleteKey = input().keyPressed[sf::Keyboard::Delete] && !input().textInputActive;
    if (ImGui::Button(ll.lookup("Delete").c_str(), {-1, 0}) || deleteKey) {
        // remove returns false without an error code when the file no longer exists, hence the
        // fallback text.
        if (!fs::remove(path, ec))
            tools.scene.state.errorText += "Cannot delete " + path.string() + ": " + (ec ? ec.message() : "it is gone") + "\n";
        tools.files.Refresh();
        close();
    }
}

void FilesTools::SavePackage() {
    // The selection is filled before the dialog opens, since the dialog's picker draws from it.
    PrepareSaveSelection(context.packageStorage, context.project.folder);
    OpenSavePackageDialog(context);
}

namespace {
// Only the targets ticked in the import dialog, or everything.
UnpackFilter ChosenTargets(const PackageStorage& storage, bool all) {
    // With `all` the filter is left empty; otherwise only targets present in the selection and
    // ticked pass.
    if (all)
        return {};
    // The lambda holds a reference to the storage, so it is valid only while the context lives;
    // LoadPackage uses it within the unpack call.
    return [&storage](const fs::path& target) {
        const auto it = storage.selection.find(target);
        return it != storage.selection.end() && it->second.selected;
    };
}

// Appends the overall error, then each per-file problem, one line each, and passes the report on
// unchanged.
UnpackReport Reported(UnpackReport report, std::string& errorText) {
    if (!report.error.empty())
        errorText += report.error + "\n";
    for (const std::string& line : report.problems)
        errorText += line + "\n";
    return report;
}
} // namespace

UnpackReport LoadPackage(FilesContext& context, sf::InputStream& stream, bool all) {
    // Unpacking goes into the project folder; the storage's selection decides the targets when
    // `all` is false.
    return Reported(UnpackPackage(stream, context.project.folder, ChosenTargets(context.packageStorage, all)),
                    context.scene.state.errorText);
}

UnpackReport LoadPackage(FilesContext& context, const fs::path& path, bool all) {
    return Reported(UnpackPackage(path, context.project.folder, ChosenTargets(context.packageStorage, all)),
                    context.scene.state.errorText);
}

UnpackReport FilesTools::LoadPackage(sf::InputStream& stream, bool all) { return rux::LoadPackage(context, stream, all); }

UnpackReport FilesTools::LoadPackage(const fs::path& path, bool all) { return rux::LoadPackage(context, path, all); }

} // namespace rux
