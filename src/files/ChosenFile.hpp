#pragma once
// The file the user last picked: double-clicked or right-clicked in the files panel, or
// dragged from it onto the main view. The dialogs that act on a file read it from here.
#include "files/FileType.hpp"

#include <filesystem>
#include <string>

namespace rux {

struct ChosenFile {
    std::filesystem::path folder; // the folder the file lies in, as a full path
    std::string name;
    FileType type = FileType::Folder;

    // The path inside the project folder, the form assets are kept in.
    std::filesystem::path assetPath(const std::filesystem::path& projectFolder) const;
    // The file on disk.
    std::filesystem::path filePath() const { return folder / name; }
};

} // namespace rux
