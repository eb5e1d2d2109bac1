#pragma once
// The cells of one tile map changed since its last undo step, noted by the edits that change
// them (strokes, scripts), so that recording the step looks at those cells and not at the
// whole map: a one-cell stroke on a huge map then costs what it changed.
#include <SFML/System/Vector2.hpp>

#include <map>
#include <utility>

namespace rux {

struct TileChanges {
    // Column -> the first and last row changed in it. One span per column keeps the record in
    // the column-major order of a whole-map comparison, and small for a stroke.
    std::map<unsigned, std::pair<unsigned, unsigned>> columns;
    // Set when an edit may have changed cells anywhere (a new map size): the whole map is
    // compared then.
    bool whole = false;

    void add(sf::Vector2u cell);
    void addAll() { whole = true; }
};

} // namespace rux
