// The save-package and import-package dialogs.
#include "app/files/FilesTools.hpp"
#include "app/project/Project.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "package/PackageWriter.hpp"
#include "app/kit/DialogButtons.hpp"
#include "app/kit/PathInput.hpp"

#include "env/LL.hpp"

#include <imgui.h>

#include <atomic>
#include <optional>

namespace fs = std::filesystem;

namespace rux {

// The project's files to pack, with the size estimate, and the package's name.
class SavePackageDialog : public Dialog {
public:
    explicit SavePackageDialog(FilesContext& tools) : Dialog(PopUpState::SavePackage), tools(tools) {}
    void draw() override;

private:
    FilesContext& tools;
};

// What a package holds, to unpack into the open project (all of it or the files ticked).
class ImportPackageDialog : public Dialog {
public:
    ImportPackageDialog(FilesContext& tools, ChosenFile package) : Dialog(ImportPackage), tools(tools), package(std::move(package)) {}
    void draw() override;

private:
    void Import();
    FilesContext& tools;
    ChosenFile package;
    std::optional<PackageListing> listing;  // read on the first frame
};

void OpenSavePackageDialog(FilesContext& tools) { tools.dialogs.open<SavePackageDialog>(tools); }

void OpenImportPackageDialog(FilesContext& context, const ChosenFile& package) {
    context.dialogs.open<ImportPackageDialog>(context, package);
}

void FilesTools::OpenPackage(const ChosenFile& package) { OpenImportPackageDialog(context, package); }

void SavePackageDialog::draw() {
    const float scale = tools.settings.menuScale;
    const LL& ll = LL::get();
    ImGui::TextUnformatted("Select files and folders:");
    ImGui::BeginChild("AllFiles", {0, -80 * scale}, true);
    PackageFilePicker(tools.packageStorage, tools.project.folder, true);
    ImGui::EndChild();
    ImGui::TextUnformatted(EstimateText(tools.packageStorage.estimatedSize).c_str());
    // A reference, so the typed path stays in the shared export location for the other export
    // dialogs.
    std::string& exportLocation = tools.exportLocation;
    InputPath(ll.lookup("File name").c_str(), exportLocation);
    DialogButtonRow(scale);
    const DialogChoice choice = ConfirmCancelRow("Export", true, input());
    if (choice == DialogChoice::Cancel) {
        close();
    } else if (choice == DialogChoice::Confirm) {
        // A path naming only a folder (ending in a separator) gets the project's name, then the
        // extension is forced. With project demo, out/ gives out/demo.rpk and out/demo.zip gives
        // out/demo.rpk.
        fs::path path = exportLocation;
        if (path.filename().empty())
            path /= tools.project.name;
        path.replace_extension(".rpk");
        // The progress dialog replaces this one on the queue.
        close();
        // The selection, folder and path are captured by value because the job runs on the worker
        // thread, independent of the dialog and the storage.
        const std::vector<fs::path> chosen = SelectedFiles(tools.packageStorage);
        const fs::path folder = tools.project.folder;
        // The writer reports into the worker's progress value; the job's returned text becomes the
        // worker's result.
        const bool started = tools.hooks.startExport([chosen, folder, path](std::atomic<float>& progress) {
            return PackFailureText(WritePackage(path, chosen, folder, &progress));
        });
        // When refused, this dialog is already closed and no package was written.
        if (!started)
            tools.scene.state.errorText += "An export is still running; the package was not written.\n";
    }
}

void ImportPackageDialog::draw() {
    const float scale = tools.settings.menuScale;
    const LL& ll = LL::get();
    // The package is read and the selection prepared only on the first frame; later frames reuse
    // the stored listing. Edit mode is switched off at the same moment.
    if (!listing) {
        tools.scene.state.editModeFlag = false;
        listing = ListPackage(package.filePath());
        PrepareImportSelection(tools.packageStorage, *listing, tools.project.folder);
    }
    const PackageListing& shown = *listing;
    const ImVec4 red(1, 0, 0, 1);
    // Each status gets one heading line: three shown in red, and Ok with the usual prompt.
    switch (shown.status) {
    case PackageListing::Status::CannotOpen: ImGui::TextColored(red, "Cannot open file!"); break;
    case PackageListing::Status::NotAPackage: ImGui::TextColored(red, "Invalid version!"); break;
    case PackageListing::Status::Damaged: ImGui::TextColored(red, "%s", shown.error.c_str()); break;
    case PackageListing::Status::Ok: ImGui::TextUnformatted("Select files and folders:"); break;
    }
    ImGui::BeginChild("AllFiles", {0, -50 * scale}, true);
    PackageFilePicker(tools.packageStorage, tools.project.folder, false);
    ImGui::EndChild();
    ImGui::TextColored({1, 200 / 255.f, 0, 1}, "Warning: files with same names will be replaced!");
    DialogButtonRow(scale);
    // Import stays disabled unless the listing is Ok. Enter is checked against ok() separately
    // because the key bypasses the disabled button.
    ImGui::BeginDisabled(!shown.ok());
    const bool import = ImGui::Button(ll.lookup("Import").c_str(), {HalfWidth(), 0}) || (shown.ok() && DialogEnter(input()));
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancel = ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || DialogEscape(input());
    if (import) {
        // Unpacking reloads the project: unsaved edits would be lost without a word.
        if (tools.hooks.unsavedChanges())
            ImGui::OpenPopup("##ImportConfirm");
        else
            Import();
    } else if (cancel && !ImGui::IsPopupOpen("##ImportConfirm")) {
        // Escape while the confirm popup is open is left to the popup below, which closes only
        // itself, not the dialog.
        close();
    }
    // Drawn every frame, but it only shows after OpenPopup was called above; its Import performs
    // the same unpack.
    if (ImGui::BeginPopupModal("##ImportConfirm", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(ll.lookup("importUnsaved").c_str());
        if (ImGui::Button(ll.lookup("Import").c_str())) {
            ImGui::CloseCurrentPopup();
            Import();
        }
        ImGui::SameLine();
        if (ImGui::Button(ll.lookup("Cancel").c_str()) || DialogEscape(input()))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// Closes first, then unpacks only the ticked targets (all is false). The project is then reloaded
// so it reads the unpacked files.
void ImportPackageDialog::Import() {
    close();
    LoadPackage(tools, package.filePath(), false);
    tools.hooks.reloadProject();
}

} // namespace rux
