#pragma once
// How level loads treat what lies outside the level file, for tools that read level files away
// from their projects (diffs and merges of versions git hands over).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace rux {

// Whether loads open asset files (on by default). Off, every record keeps the asset path it
// names, present or not, and nothing is marked missing.
void SetAssetFilesChecked(bool checked);
bool AssetFilesChecked();

// The number of object records a level image holds (a name used twice counts twice), read from
// its header and asset table; false when the image is too damaged to tell.
bool CountObjectRecords(std::string_view image, std::size_t& count);

class Level;

// Reads a level file to compare or merge it: asset files are not opened (the level keeps every
// path it names), and a file whose object records share a name is refused, since the reader
// would keep only one of them. False with the reason in `error`; `level` must be empty.
bool LoadLevelForCompare(const std::filesystem::path& file, Level& level, std::string& error);

} // namespace rux
