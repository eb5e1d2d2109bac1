#pragma once
// A dock layout as plain data: a binary tree whose inner nodes split their room left | right or
// top / bottom at a ratio, and whose leaves hold panels as tabs. Panels are named by their window
// identity ("###Scene"). Nothing here knows about windows: the free functions below edit the tree,
// lay it over a rectangle and read or write it as text.
#include <cstdint>
#include <string>
#include <vector>

namespace rux::dock {

// A rectangle in window pixels.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // left, top, width, height
    bool operator==(const Rect&) const = default;
};

// How a node divides its room: not at all (a leaf), left | right (X) or top / bottom (Y).
enum class Axis : std::uint8_t { None, X, Y };
// Where a panel goes relative to a node: beside it on one side, or into it as a tab.
enum class Side : std::uint8_t { Left, Right, Top, Bottom, Centre };

struct Node {
    Axis axis = Axis::None;        // None for a leaf
    float ratio = 0.5f;            // the first child's share of the room of a split
    float defaultRatio = 0.5f;     // the share a double-click on the splitter brings back
    int first = -1;                // left or top child of a split
    int second = -1;               // right or bottom child of a split
    std::vector<std::string> tabs; // the panels of a leaf, in tab order
    int active = 0;                // the chosen tab of a leaf
};

// The tree; nodes[root] is the root, and an empty tree has no nodes. Edits keep the nodes in
// pre-order without unused entries, so two equal layouts are equal vectors.
struct Tree {
    std::vector<Node> nodes;
    int root = -1;
    bool operator==(const Tree& other) const;
};

// A panel that floats over the docked ones at `rect`.
struct Floating {
    std::string id;  // window identity
    Rect rect;       // where it floats
};

// What a layout file keeps of the docking: the tree and the floating panels.
struct Layout {
    Tree tree;
    std::vector<Floating> floating;
};

// The leaf holding `panel`, or -1.
int FindLeaf(const Tree& tree, const std::string& panel);
// The split whose child is `node`, or -1 for the root.
int ParentOf(const Tree& tree, int node);
// Every panel of the tree, leaves left to right.
std::vector<std::string> Panels(const Tree& tree);

// Puts `panel` (not yet in the tree) beside node `target` on `side`, taking `share` of its room,
// or into leaf `target` as its chosen tab (Centre). An empty tree becomes one leaf whatever the
// target. False, and no change, when the target does not exist or Centre names a split.
bool Insert(Tree& tree, const std::string& panel, int target, Side side, float share = 0.5f);
// Takes `panel` out of its leaf; a leaf left empty goes, and its split's room goes to the sibling.
// False when the panel is not in the tree.
bool Remove(Tree& tree, const std::string& panel);
// Makes `panel` the chosen tab of its leaf.
void Activate(Tree& tree, const std::string& panel);

// Renumbers the reachable nodes in pre-order and drops the others.
void Compact(Tree& tree);

} // namespace rux::dock
