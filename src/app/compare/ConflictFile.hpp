#pragma once
// The conflicts file `rux-level merge` leaves beside a level it could not merge cleanly
// (N.rux.conflicts): the conflicts, each kept as ours in the level, and their version of the
// level, from which the editor takes their side.
#include "level/LevelMerge.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace rux {

struct ConflictFile {
    std::vector<MergeConflict> conflicts;
    std::string theirs; // their level file's bytes
};

// The side file of `levelFile`.
std::filesystem::path ConflictFilePath(const std::filesystem::path& levelFile);
// Reads a conflicts file; false with the reason in `error` when it is not one.
bool ReadConflictFile(const std::filesystem::path& file, ConflictFile& out, std::string& error);
// The same from the file's bytes.
bool ParseConflictFile(const std::string& bytes, ConflictFile& out, std::string& error);
// The file's text: the level's name, the conflicts and their level.
std::string ConflictFileText(const std::string& level, const ConflictFile& content);
// Writes the conflicts (those left open) with their level, in one step.
bool WriteConflictFile(const std::filesystem::path& file, const std::filesystem::path& levelFile,
                       const ConflictFile& content, std::string& error);

} // namespace rux
