#pragma once
// The three-way merge of levels: per object, field, property, tile map cell and asset. What
// one side changed is taken, the same change on both sides is taken once, and different
// changes to the same item are conflicts, for which the result keeps ours.
#include "level/LevelDiff.hpp"
#include <string>
#include <vector>

namespace rux {

// One item both sides changed differently.
struct MergeConflict {
    std::string object;     // the object's name in the result ("" for an asset)
    std::string theirsName; // the object's name in theirs ("" when theirs has none)
    // The field's name, "property NAME", "cells", "name" (renamed differently), "object"
    // (removed on one side and changed on the other, or added differently on both),
    // "asset PATH", "layers" (the layer table, merged whole) or "tile set PATH" (an atlas's
    // tile data, merged whole).
    std::string field;
    std::string ours;   // our value, as diffs show it
    std::string theirs; // their value
    CellRect cells;     // for "cells": the rectangle, ours in `before`, theirs in `after`
};

// Merges into `ours` what `theirs` changed since `base`; returns the conflicts, each left as
// ours had it. The result is always a whole level.
std::vector<MergeConflict> MergeLevels(const Level& base, Level& ours, const Level& theirs);

// Takes their side of one conflict into `level` (a merge result): the object's field, property,
// cells, name, whole object, asset settings or layer table as `theirs` has them.
void ResolveTheirs(Level& level, const Level& theirs, const MergeConflict& conflict);

// One line per conflict: the object and field (or tile map and cell rectangle), both values.
std::string ConflictText(const std::vector<MergeConflict>& conflicts);
// The conflicts as a JSON array.
std::string ConflictJson(const std::vector<MergeConflict>& conflicts);

} // namespace rux
