/*
 * Builds and edits the list of files the package dialogs tick. The Prepare functions fill
 * `selection`, keyed by full path, with each file's depth and size, taken from the disk for saving
 * or from a listing for importing. SetFileSelected and SetFolderSelected then change ticks and,
 * when asked, keep `estimatedSize` equal to the bytes ticked. Folder operations scan the whole map
 * and test each path lexically against the folder.
 */
#include "package/PackageSelection.hpp"

#include "package/PackageFormat.hpp"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {

// Folder levels of `name` (a record name) below the project's parent.
int NameDepth(const std::string& name) {
    if (IsBesideName(name))
        return 0;
    // Counts components: "a.png" is 1 and "levels/x.rux" is 2. Beside names are 0 because they sit
    // next to the folder.
    int depth = 1;
    for (const char c : name)
        depth += c == '/';
    return depth;
}

bool Below(const fs::path& file, const fs::path& folder) {
    const fs::path inside = file.lexically_relative(folder);
    // A purely lexical test: the file must lie strictly inside the folder, not be the folder
    // itself or outside it.
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

void Reset(PackageStorage& storage) {
    storage.selection.clear();
    storage.folderStates.clear();
    storage.estimatedSize = 0;
}

} // namespace

void PrepareSaveSelection(PackageStorage& storage, const fs::path& project) {
    Reset(storage);
    const fs::path projectFolder = NormalProjectFolder(project);
    std::error_code ec;
    const auto options = fs::directory_options::skip_permission_denied;
    // Unreadable subfolders are skipped. Any other error ends the walk without throwing, and files
    // found so far stay.
    for (fs::recursive_directory_iterator it(projectFolder, options, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc))
            continue;
        // Only files that have a record name are offered, so a file such as L/N/.rux never
        // appears.
        const auto name = PackageName(projectFolder, it->path());
        if (!name)
            continue;
        // These files start unticked, so their sizes are not added to the estimate yet.
        storage.selection[it->path()] = {NameDepth(*name), false, it->file_size(fileEc)};
    }
    // The beside .rux, .led and .world files that exist start ticked, and their sizes form the
    // starting estimate. A size that cannot be read counts as 0.
    for (const char* name : {".rux", ".led", ".world"}) {
        const auto beside = PackageTarget(projectFolder, name);
        if (!beside || !fs::is_regular_file(*beside, ec))
            continue;
        const std::uint64_t size = fs::file_size(*beside, ec);
        storage.selection[*beside] = {0, true, ec ? 0 : size};
        storage.estimatedSize += ec ? 0 : size;
    }
}

void PrepareImportSelection(PackageStorage& storage, const PackageListing& listing, const fs::path& projectFolder) {
    Reset(storage);
    for (const PackageRecord& record : listing.records) {
        // Only records unpacking would write are offered: no empty or unread names, and no names
        // PackageTarget refuses.
        if (record.nameTooLong || record.name.empty())
            continue;
        if (const auto target = PackageTarget(projectFolder, record.name))
            storage.selection[*target] = {NameDepth(record.name), false, record.size};
    }
}

void SetFileSelected(PackageStorage& storage, const fs::path& file, bool selected, bool countSizes) {
    const auto it = storage.selection.find(file);
    // Unknown files and unchanged ticks do nothing, so repeated calls never count a size twice.
    if (it == storage.selection.end() || it->second.selected == selected)
        return;
    it->second.selected = selected;
    if (!countSizes)
        return;
    if (selected)
        storage.estimatedSize += it->second.size;
    else
        storage.estimatedSize -= std::min(storage.estimatedSize, it->second.size);
}

void SetFolderSelected(PackageStorage& storage, const fs::path& folder, bool selected, bool countSizes) {
    // The folder's box is stored even when no file lies below it.
    storage.folderStates[folder] = selected;
    for (auto& [file, state] : storage.selection)
        if (Below(file, folder))
            SetFileSelected(storage, file, selected, countSizes);
}

bool FolderFullySelected(const PackageStorage& storage, const fs::path& folder) {
    bool any = false;
    for (const auto& [file, state] : storage.selection)
        if (Below(file, folder)) {
            if (!state.selected)
                return false;
            any = true;
        }
    // A folder with no files reports false, so its box shows unticked.
    return any;
}

std::vector<fs::path> SelectedFiles(const PackageStorage& storage) {
    std::vector<fs::path> files;
    for (const auto& [file, state] : storage.selection)
        if (state.selected)
            files.push_back(file);
    return files;
}

std::string EstimateText(std::uint64_t bytes) {
    char text[96];
    // Decimal units: 1500000 bytes gives "1.50 MB", and 123456 gives "123.46 KB".
    if (bytes >= 500000)
        std::snprintf(text, sizeof text, "Estimated package size: %.2f MB", static_cast<double>(bytes) * 1e-6);
    else
        std::snprintf(text, sizeof text, "Estimated package size: %.2f KB", static_cast<double>(bytes) * 0.001);
    return text;
}

} // namespace rux
