#pragma once
// Laying a dock tree over a rectangle, and moving its splitters, in whole pixels. Panels that are
// not shown (closed) take no room: a leaf without a shown tab disappears and its sibling gets the
// room, so the shown leaves always cover the rectangle without overlapping.
#include "dock/DockTree.hpp"

#include <functional>

namespace rux::dock {

// A width and height in pixels.
struct Size {
    float w = 0, h = 0;  // width, height
};

// Whether a panel is open.
using ShownFn = std::function<bool(const std::string& panel)>;

// The border between the two children of a split that both show.
struct Splitter {
    int node = -1;           // the split
    Axis axis = Axis::X;     // X: a vertical border between left and right
    Rect line;               // the border: zero width (X) or height (Y), across the split's room
};

// Where every node goes.
struct Placement {
    std::vector<Rect> rects;          // per node; all zero for nodes that do not show
    std::vector<bool> shown;          // per node: a leaf with a shown tab, or a split above one
    std::vector<Splitter> splitters;  // parents before children
};

// The room each node takes in `area`: a split gives its first child `ratio` of the room, rounded
// to whole pixels and held between the two sides' minimum sizes (`minimum` for each leaf).
Placement Place(const Tree& tree, const Rect& area, Size minimum, const ShownFn& shown);
// The smallest room node `node` can take.
Size MinimumSize(const Tree& tree, int node, Size minimum, const ShownFn& shown);

// Moves the splitter of `node` by `delta` pixels (right or down when positive), as far as the
// minimum sizes allow. Only the panels next to the splitter change size: splits of the same axis
// further away keep their panels' pixel sizes.
void MoveSplitter(Tree& tree, int node, float delta, const Rect& area, Size minimum, const ShownFn& shown);
// Moves the splitter of `node` back to its default ratio, as MoveSplitter moves it.
void ResetSplitter(Tree& tree, int node, const Rect& area, Size minimum, const ShownFn& shown);

// The shown leaf at (x, y), or -1.
int LeafAt(const Tree& tree, const Placement& placement, float x, float y);
// The part of `room` a panel docked on `side` of it would take with `share` of the room.
Rect SidePart(const Rect& room, Side side, float share = 0.5f);

} // namespace rux::dock
