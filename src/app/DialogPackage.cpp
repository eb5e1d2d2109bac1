// The save-package and import-package dialogs.
#include "app/App.hpp"
#include "app/DialogButtons.hpp"
#include "app/PathInput.hpp"

#include "env/LL.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {

void App::SavePackageDialog() {
    const float scale = settings.menuScale;
    const LL& ll = LL::get();
    popUpFreshOpen[PopUpState::SavePackage] = false;
    ImGui::TextUnformatted("Select files and folders:");
    // The file tree gets the window's height less 80 * scale, kept for the size estimate, the file
    // name and the buttons.
    ImGui::BeginChild("AllFiles", {0, -80 * scale}, true);
    FilePicker(true);
    ImGui::EndChild();
    // The estimate is shown as computed in packageStorage.
    ImGui::TextUnformatted(EstimateText(packageStorage.estimatedSize).c_str());
    InputPath(ll.lookup("File name").c_str(), exportLocation);
    DialogButtonRow(scale);
    const DialogChoice choice = ConfirmCancelRow("Export", true);
    if (choice == DialogChoice::Cancel) {
        ClosePopUp();
    } else if (choice == DialogChoice::Confirm) {
        fs::path path = exportLocation;
        // An empty file name, as in a path ending with a separator, takes the project's name:
        // "out/" becomes "out/<project name>".
        if (path.filename().empty())
            path /= projectPaths.name;
        // Any extension is replaced: "pack.zip" and "pack" both become "pack.rpk".
        path.replace_extension(".rpk");
        // The progress dialog replaces this one on the queue.
        ClosePopUp();
        // SavePackage returns false when an earlier export is still running; the error is noted in
        // that case.
        if (!SavePackage(path))
            scene.errorText += "An export is still running; the package was not written.\n";
    }
}

void App::ImportPackageDialog() {
    const float scale = settings.menuScale;
    const LL& ll = LL::get();
    // The package is listed once per opening. importListing is reset on cancel and on import, so
    // the next opening reads the chosen file again.
    if (!importListing) {
        scene.editModeFlag = false;
        importListing = ListPackage(chosenFile.filePath());
        PrepareImportSelection(packageStorage, *importListing, projectPaths.folder);
    }
    const PackageListing& listing = *importListing;
    const ImVec4 red(1, 0, 0, 1);
    // One status line is shown above the file tree; only Ok invites a selection.
    switch (listing.status) {
    case PackageListing::Status::CannotOpen: ImGui::TextColored(red, "Cannot open file!"); break;
    case PackageListing::Status::NotAPackage: ImGui::TextColored(red, "Invalid version!"); break;
    case PackageListing::Status::Damaged: ImGui::TextColored(red, "%s", listing.error.c_str()); break;
    case PackageListing::Status::Ok: ImGui::TextUnformatted("Select files and folders:"); break;
    }
    ImGui::BeginChild("AllFiles", {0, -50 * scale}, true);
    FilePicker(false);
    ImGui::EndChild();
    ImGui::TextColored({1, 200 / 255.f, 0, 1}, "Warning: files with same names will be replaced!");
    DialogButtonRow(scale);
    // Disabling the button does not stop the Enter key, so Enter is checked against listing.ok()
    // itself.
    ImGui::BeginDisabled(!listing.ok());
    const bool import = ImGui::Button(ll.lookup("Import").c_str(), {HalfWidth(), 0}) || (listing.ok() && DialogEnter());
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Escape also cancels. Cancel is ignored while the confirmation is open (see below), so Escape
    // then closes only the confirmation.
    const bool cancel = ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || DialogEscape();
    if (import) {
        // Unpacking reloads the project: unsaved edits would be lost without a word.
        if (HasUnsavedChanges())
            ImGui::OpenPopup("##ImportConfirm");
        else
            ImportChosenPackage();
    } else if (cancel && !ImGui::IsPopupOpen("##ImportConfirm")) {
        // Dropping the listing makes the next opening read the package afresh.
        importListing.reset();
        ClosePopUp();
    }
    // The confirmation asks about losing unsaved changes; its Import goes straight to the import.
    if (ImGui::BeginPopupModal("##ImportConfirm", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(ll.lookup("importUnsaved").c_str());
        if (ImGui::Button(ll.lookup("Import").c_str())) {
            ImGui::CloseCurrentPopup();
            ImportChosenPackage();
        }
        ImGui::SameLine();
        if (ImGui::Button(ll.lookup("Cancel").c_str()) || DialogEscape())
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

void App::ImportChosenPackage() {
    // The package path is taken before the listing is dropped and the dialog closed.
    const fs::path package = chosenFile.filePath();
    importListing.reset();
    ClosePopUp();
    LoadPackage(package, false);
    // The level is read again: nothing may keep pointing into the old one, and the unsaved
    // changes the user chose to replace are not offered back after a crash.
    gizmo.target = nullptr;
    // The project folder is read again, so what was unpacked is what the editor now shows.
    LoadProject(projectPaths.folder);
    DropRecovery();
}

} // namespace rux
