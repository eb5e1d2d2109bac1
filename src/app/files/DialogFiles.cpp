// The copy-files and new-folder dialogs and the file operations they run.
#include "app/files/DialogFiles.hpp"

#include "app/files/FilesTools.hpp"
#include "app/kit/DialogButtons.hpp"
#include "app/kit/PathInput.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "env/LL.hpp"
#include "files/FileType.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rux {

namespace {

// Opens the file read-only and fsyncs it, flushing its data to storage. Returns false when it
// cannot be opened or the flush fails; the descriptor is closed either way.
bool SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Empty when the copy worked; otherwise why not.
std::string CopyOne(const fs::path& source, const fs::path& target, bool& skipped) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return "not a file or not found";
    // When the target is the same file as the source, copying would overwrite the source with
    // itself. So it is counted as skipped and returned as success.
    if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) {
        skipped = true;
        return {};
    }
    // The temporary sits in the target's folder, so the rename stays within one file system. For
    // example, target /p/a.png with pid 42 gives /p/.a.png.part42; the pid keeps two running
    // processes from sharing one temporary name.
    const fs::path temp =
        target.parent_path() / ("." + target.filename().string() + ".part" + std::to_string(::getpid()));
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(temp, ec);
        return ec ? ec.message() : "cannot copy";
    }
    // Flushing before the rename means the target name is only switched to a copy whose bytes were
    // already written out.
    if (!SyncFile(temp)) {
        fs::remove(temp, ec);
        return "cannot write the copy";
    }
    // The rename replaces an existing target in one step, so readers see either the old file or
    // the complete copy.
    fs::rename(temp, target, ec);
    if (ec) {
        // The message is kept first because the remove below reuses and overwrites ec.
        const std::string why = ec.message();
        fs::remove(temp, ec);
        return why;
    }
    return {};
}

} // namespace

CopyReport CopyFilesInto(const std::vector<std::string>& files, const fs::path& destination) {
    CopyReport report;
    std::error_code ec;
    // Checked once for the whole list; when the destination is not a folder, every file fails with
    // the same reason.
    const bool folder = fs::is_directory(destination, ec);
    for (std::string path : files) {
        // Backslashes become slashes so Windows-style paths also yield a name: C:\in\a.png gives
        // a.png. Without any separator, find_last_of returns npos and npos + 1 wraps to 0, so the
        // whole path is the name.
        std::replace(path.begin(), path.end(), '\\', '/');
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::string why;
        bool skipped = false;
        if (!folder)
            why = "the destination is not a folder";
        else if (name.empty() || name == "." || name == "..")
            why = "no file name";
        else
            why = CopyOne(path, destination / name, skipped);
        if (!why.empty())
            report.failures.push_back("Cannot copy " + path + " to " + (destination / name).string() + ": " + why);
        else if (skipped)
            ++report.skipped;
        else
            ++report.copied;
        // Skipped files are listed as placed too, since the file already sits at its target and
        // can still be opened.
        if (why.empty())
            report.placed.push_back(destination / name);
    }
    return report;
}

bool CreateNewFolder(const fs::path& folder, const std::string& name, std::string& error) {
    // Rejects names that would not make exactly one folder inside `folder`. For example, "a/b" or
    // ".." fails here instead of reaching create_directory.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        error = "\"" + name + "\" is not a folder name";
        return false;
    }
    const fs::path target = folder / name;
    std::error_code ec;
    // Checked first because create_directory returns false without an error code when the entry
    // already exists.
    if (fs::exists(target, ec)) {
        error = target.string() + " already exists";
        return false;
    }
    if (!fs::create_directory(target, ec)) {
        error = "Cannot create " + target.string() + ": " + (ec ? ec.message() : "unknown reason");
        return false;
    }
    return true;
}

// Copies the files dropped from the desktop into the project, then opens the first one the
// main view knows where they were let go.
class CopyFilesDialog : public Dialog {
public:
    explicit CopyFilesDialog(FilesContext& tools) : Dialog(CopyFiles), tools(tools) {}
    void draw() override;

private:
    FilesContext& tools;
    // tools is declared first, so it is initialised before this member and CurrentFolder sees a
    // bound reference.
    std::string destination = CurrentFolder(tools).string();
    bool toCurrent = true;
};

// Makes a folder in the folder the files panel shows.
class NewFolderDialog : public Dialog {
public:
    explicit NewFolderDialog(FilesContext& tools) : Dialog(NewFolder), tools(tools) {}
    void draw() override;

private:
    FilesContext& tools;
    std::string name = "New_folder";
};

void OpenCopyFilesDialog(FilesContext& tools) { tools.dialogs.open<CopyFilesDialog>(tools); }
void OpenNewFolderDialog(FilesContext& tools) { tools.dialogs.open<NewFolderDialog>(tools); }

void CopyFilesDialog::draw() {
    const float scale = tools.settings.menuScale;
    const LL& ll = LL::get();
    // While the box is ticked, the destination follows the panel's folder every frame. Unticking
    // keeps the last folder as an editable starting point.
    if (toCurrent)
        destination = CurrentFolder(tools).string();
    ImGui::BeginChild("##CopyFiles", {0, -30 * scale});
    ImGui::TextWrapped(ll.lookup("copyFiles").c_str(), static_cast<int>(tools.dropped.size()), destination.c_str());
    ImGui::Checkbox(ll.lookup("workingDirectory").c_str(), &toCurrent);
    ImGui::BeginDisabled(toCurrent);
    InputPath(ll.lookup("destinationFolder").c_str(), destination);
    ImGui::EndDisabled();
    ImGui::EndChild();
    if (ImGui::Button(ll.lookup("Copy").c_str(), {HalfWidth(), 0}) || DialogEnter(input())) {
        // Every failure is appended to the error text as its own line; the dialog closes whatever
        // the outcome.
        const CopyReport report = CopyFilesInto(tools.dropped, destination);
        for (const std::string& line : report.failures)
            tools.scene.state.errorText += line + "\n";
        // The list is emptied so that files dropped later start a new list, and CollectDrops opens
        // a new dialog once this one is closed.
        tools.dropped.clear();
        tools.files.Refresh();
        close();
        // Opens the first copied file the view can show, at the point where the files were let go.
        OpenCopied(tools, report.placed);
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || DialogEscape(input())) {
        tools.dropped.clear();
        close();
    }
}

void NewFolderDialog::draw() {
    const float scale = tools.settings.menuScale;
    const LL& ll = LL::get();
    // Read every frame, so the prompt and the target follow the panel if it changes folder while
    // the dialog is open.
    const fs::path folder = CurrentFolder(tools);
    ImGui::BeginChild("##NewFolder", {0, -30 * scale});
    ImGui::TextWrapped(ll.lookup("createFolder").c_str(), name.c_str(), folder.string().c_str());
    ImGui::InputText(ll.lookup("destinationFolder").c_str(), &name);
    ImGui::EndChild();
    const DialogChoice choice = ConfirmCancelRow("Create", true, input());
    // The panel is refreshed after the attempt whether or not the folder was made.
    if (choice == DialogChoice::Confirm) {
        std::string error;
        if (!CreateNewFolder(folder, name, error))
            tools.scene.state.errorText += error + "\n";
        tools.files.Refresh();
    }
    // Confirm and Cancel both close the dialog.
    if (choice != DialogChoice::None)
        close();
}

} // namespace rux
