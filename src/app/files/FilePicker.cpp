// The check-box tree of the package dialogs: the files of the package selection under their
// folders, below the folder that holds the project folder.
#include "app/files/FilesTools.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rux {

void PackageFilePicker(PackageStorage& packageStorage, const fs::path& projectFolder, bool countSizes) {
    const fs::path root = projectFolder.parent_path();
    // The folders of the rows drawn last, outermost first; one indentation step each.
    std::vector<fs::path> open;
    int label = 0;
    // Toggles apply once the tree is drawn, so that one frame shows one state throughout.
    fs::path toggledFolder, toggledFile;
    bool toggledTo = false;
    for (const auto& [file, state] : packageStorage.selection) {
        std::vector<fs::path> folders;
        for (fs::path f = file.parent_path(); f != root && !f.empty() && f.has_relative_path(); f = f.parent_path())
            folders.insert(folders.begin(), f);
        std::size_t same = 0;
        while (same < open.size() && same < folders.size() && open[same] == folders[same])
            ++same;
        for (; open.size() > same; open.pop_back())
            ImGui::Unindent();
        for (; open.size() < folders.size(); ImGui::Indent()) {
            const fs::path& folder = folders[open.size()];
            bool checked = FolderFullySelected(packageStorage, folder);
            const std::string text = folder.filename().string() + "##" + std::to_string(label++);
            if (ImGui::Checkbox(text.c_str(), &checked)) {
                toggledFolder = folder;
                toggledTo = checked;
            }
            open.push_back(folder);
        }
        bool checked = state.selected;
        const std::string text = file.filename().string() + "##" + std::to_string(label++);
        if (ImGui::Checkbox(text.c_str(), &checked)) {
            toggledFile = file;
            toggledTo = checked;
        }
    }
    for (; !open.empty(); open.pop_back())
        ImGui::Unindent();
    if (!toggledFolder.empty())
        SetFolderSelected(packageStorage, toggledFolder, toggledTo, countSizes);
    if (!toggledFile.empty())
        SetFileSelected(packageStorage, toggledFile, toggledTo, countSizes);
}

} // namespace rux
