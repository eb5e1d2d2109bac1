// The files panel's side of the editor: its window, what a picked file opens, deleting a
// file, and packages written and unpacked for the open project.
#include "app/App.hpp"
#include "app/DialogButtons.hpp"

#include "env/InputEvent.hpp"
#include "env/LL.hpp"
#include "package/PackageWriter.hpp"

#include <imgui.h>

#include <system_error>

namespace fs = std::filesystem;

namespace rux {

// Returns the folder the files panel is browsing, or the scene's project folder while the panel
// has not been started, so a caller always gets a folder.
fs::path App::FilesCurrentFolder() const { return files.started() ? files.currentFolder() : scene.projectFolder; }

// Runs the files panel for one frame and acts on the single event it returns. Panels calls it only
// while the Files window is shown.
void App::FilesPanel() {
    const FilesEvent event = files.Update(InputEvent::Get(), settings.menuScale);
    switch (event.kind) {
    case FilesEvent::Kind::Open:
        chosenFile = files.chosen;
        // Objects made from a double-clicked file appear where the main view looks.
        OpenChosenFile(MainCamera().getCenter());
        break;
    case FilesEvent::Kind::Delete:
        // The panel's choice is copied into chosenFile before the dialog is queued, because
        // DeleteFileDialog reads chosenFile on later frames.
        chosenFile = files.chosen;
        Queue(DeleteFile);
        break;
    case FilesEvent::Kind::NewFolder:
        Queue(NewFolder);
        popUpFreshOpen[NewFolder] = true;
        break;
    case FilesEvent::Kind::Failed:
        // The message only goes into errorText; ErrorDialogUpkeep then raises the error dialog on
        // a later frame.
        scene.errorText += event.message + "\n";
        break;
    case FilesEvent::Kind::None:
        break;
    }
}

// Decides what a chosen file turns into. Images, particle systems and tile maps reach the
// LoadAsset dialog with a free name for their kind, and shaders and fonts reach it with kind None.
// Text files, packages, generator files and Lua scripts are sent elsewhere and return early, and
// folders do nothing. chosenFile must be set before the call.
void App::OpenChosenFile(sf::Vector2f dropPosition) {
    // Stored first, because the LoadAsset dialog queued below runs on later frames and reads it
    // from mainViewState.
    mainViewState.dropPosition = dropPosition;
    ObjectType kind = ObjectType::None;
    switch (chosenFile.type) {
    // An image's object kind comes from the asset type last chosen in the main view state, not
    // from the file.
    case FileType::Image: kind = LoadTypeKind(mainViewState.loadAssetType); break;
    case FileType::ParticleSystem: kind = ObjectType::ParticleSystem; break;
    case FileType::TileMap: kind = ObjectType::TileMap; break;
    case FileType::Shader:
    case FileType::Font: break;
    case FileType::Text: Queue(CannotOpen); return;
    case FileType::Package:
        importListing.reset();  // a fresh opening lists the package again
        Queue(ImportPackage);
        return;
    case FileType::GeneratorFrame:
    case FileType::GeneratorVideo: tessly.OpenFile(chosenFile.filePath()); return;
    case FileType::LuaScript: code.OpenFile(chosenFile.filePath()); return;
    case FileType::Folder: return;
    }
    newObjectName = scene.getFreeNextObjectName(kind);
    Queue(LoadAsset);
}

// Drawn every frame while the delete dialog is open. OK or Enter closes it and keeps the file; the
// Delete button or the Delete key removes the file.
void App::DeleteFileDialog() {
    const float scale = settings.menuScale;
    const LL& ll = LL::get();
    const fs::path file = chosenFile.filePath();
    std::error_code ec;
    // This overload of file_size reports failure through ec instead of throwing, so a missing or
    // unreadable file shows its size as "?".
    const std::uintmax_t size = fs::file_size(file, ec);
    std::string name = ll.lookup("File name") + ": " + chosenFile.name;
    std::string bytes = ll.lookup("File size") + ": " + (ec ? std::string("?") : std::to_string(size)) + "B";
    ImGui::BeginChild("##DeleteFile", {0, -30 * scale});
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0);
    ImGui::SetNextItemWidth(350 * scale / 1.1f);
    // A read-only InputText over a std::string buffer; the buffer size is size() + 1 to count the
    // terminating null that data() provides.
    ImGui::InputText("##File name", name.data(), name.size() + 1, ImGuiInputTextFlags_ReadOnly);
    ImGui::SetNextItemWidth(350 * scale / 1.1f);
    ImGui::InputText("##File size", bytes.data(), bytes.size() + 1, ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleColor();
    ImGui::EndChild();
    if (ImGui::Button(ll.lookup("OK").c_str(), {HalfWidth(), 0}) || DialogEnter()) {
        ClosePopUp();
        return;
    }
    ImGui::SameLine();
    // The Delete key counts only while no text field is taking input, so pressing Delete while
    // typing does not remove the file.
    const bool deleteKey = InputEvent::Get().keyPressed[sf::Keyboard::Delete] && !Global::Get().textInputActive;
    if (ImGui::Button(ll.lookup("Delete").c_str(), {-1, 0}) || deleteKey) {
        // fs::remove returns false without setting ec when nothing was there to remove, which is
        // why that case reads "it is gone".
        if (!fs::remove(file, ec))
            scene.errorText += "Cannot delete " + file.string() + ": " + (ec ? ec.message() : "it is gone") + "\n";
        // The panel refreshes whether or not the removal worked, so it matches what is on disk.
        files.Refresh();
        ClosePopUp();
    }
}

void App::PrepareSavePackage() {
    PrepareSaveSelection(packageStorage, projectPaths.folder);
    Queue(PopUpState::SavePackage);
    popUpFreshOpen[PopUpState::SavePackage] = true;
}

// The file list, the project folder and the path are copied into the job, so the worker reads none
// of packageStorage or projectPaths. It returns false when StartExport refuses because another
// export is running.
bool App::SavePackage(const fs::path& path) {
    const std::vector<fs::path> chosen = SelectedFiles(packageStorage);
    const fs::path folder = projectPaths.folder;
    return StartExport([chosen, folder, path](std::atomic<float>& progress) {
        return PackFailureText(WritePackage(path, chosen, folder, &progress));
    });
}

namespace {
// Only the targets ticked in the import dialog, or everything.
UnpackFilter ChosenTargets(const PackageStorage& storage, bool all) {
    if (all)
        return {};
    // Captures storage by reference, so the filter is valid only while packageStorage lives. A
    // target counts only when the dialog's selection lists it and it is ticked.
    return [&storage](const fs::path& target) {
        const auto it = storage.selection.find(target);
        return it != storage.selection.end() && it->second.selected;
    };
}

// Appends the overall error and then every problem line to errorText, and returns the report so
// the caller can still check its status.
UnpackReport Reported(UnpackReport report, std::string& errorText) {
    if (!report.error.empty())
        errorText += report.error + "\n";
    for (const std::string& line : report.problems)
        errorText += line + "\n";
    return report;
}
} // namespace

// Unpacks into the open project folder. The stream overload is the one CreateProject uses for the
// built-in example.
UnpackReport App::LoadPackage(sf::InputStream& stream, bool all) {
    return Reported(UnpackPackage(stream, projectPaths.folder, ChosenTargets(packageStorage, all)), scene.errorText);
}

UnpackReport App::LoadPackage(const fs::path& path, bool all) {
    return Reported(UnpackPackage(path, projectPaths.folder, ChosenTargets(packageStorage, all)), scene.errorText);
}

} // namespace rux
