#pragma once
// The files offered by the save-package and import-package dialogs and which of them are
// chosen, with the running size estimate of the save dialog.
#include "package/PackageReader.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rux {

struct PackageFile {
    int depth = 0;             // folder levels below the project's parent: 1 for L/N/a.png, 0 for L/N.rux
    bool selected = false;
    std::uint64_t size = 0;    // bytes, as the estimate counts them
};

struct PackageStorage {
    std::map<std::filesystem::path, PackageFile> selection;  // in path order
    std::map<std::filesystem::path, bool> folderStates;      // the picker's folder boxes
    std::uint64_t estimatedSize = 0;                         // bytes of the selected files
};

// Save dialog: every file below L/N, not selected, and L/N.rux and L/N.led when they exist,
// selected; the estimate is the size of those two.
void PrepareSaveSelection(PackageStorage& storage, const std::filesystem::path& projectFolder);

// Import dialog: the target of every record whose name is accepted, not selected.
void PrepareImportSelection(PackageStorage& storage, const PackageListing& listing,
                            const std::filesystem::path& projectFolder);

// Ticks or unticks one file; with `countSizes` the estimate follows.
void SetFileSelected(PackageStorage& storage, const std::filesystem::path& file, bool selected, bool countSizes);

// Ticks or unticks every file below `folder`, at any depth, and the folder's own box.
void SetFolderSelected(PackageStorage& storage, const std::filesystem::path& folder, bool selected, bool countSizes);

// Whether every file below `folder` is selected (false when there is none).
bool FolderFullySelected(const PackageStorage& storage, const std::filesystem::path& folder);

// The selected files in path order.
std::vector<std::filesystem::path> SelectedFiles(const PackageStorage& storage);

// "Estimated package size: 1.23 MB" from 500000 bytes on, else "... KB".
std::string EstimateText(std::uint64_t bytes);

} // namespace rux
