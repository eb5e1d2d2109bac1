#pragma once
// The three-way merge of editor side files (L/N.led), record by record and field by field, as
// level files merge: one side's change is taken, different changes to one field conflict and
// keep ours.
#include "level/LevelMerge.hpp"
#include <string>
#include <string_view>
#include <vector>

namespace rux {

// Merges the side-file images into `out`. False, with `error` saying which input and why,
// when an input is not a whole side file; `out` is then untouched.
bool MergeSideFiles(std::string_view base, std::string_view ours, std::string_view theirs, std::string& out,
                    std::vector<MergeConflict>& conflicts, std::string& error);

} // namespace rux
