/*
 * Edits and queries a dock layout kept as a flat node vector in which splits name their children
 * by index. Insert and Remove reshape the vector in place, leaving moved or orphaned entries, and
 * then call Compact, which copies the reachable nodes into a fresh tree in pre-order. After such
 * an edit a split's first child sits right after it, and equal layouts compare equal node by node.
 */
#include "dock/DockTree.hpp"

#include <algorithm>

namespace rux::dock {

bool Tree::operator==(const Tree& other) const {
    if (nodes.size() != other.nodes.size() || root != other.root)
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& a = nodes[i];
        const Node& b = other.nodes[i];
        if (a.axis != b.axis || a.ratio != b.ratio || a.defaultRatio != b.defaultRatio || a.first != b.first ||
            a.second != b.second || a.tabs != b.tabs || a.active != b.active)
            return false;
    }
    return true;
}

namespace {

bool Valid(const Tree& tree, int node) { return node >= 0 && node < static_cast<int>(tree.nodes.size()); }

// Appends `node` and its subtree in pre-order and points the copy's children at their new slots.
// The first child always lands at index + 1; the second goes after the whole first subtree, which
// is why its slot is read only once that copy is done.
void CopyPreOrder(const Tree& from, int node, Tree& to) {
    const int index = static_cast<int>(to.nodes.size());
    to.nodes.push_back(from.nodes[static_cast<std::size_t>(node)]);
    const Node& source = from.nodes[static_cast<std::size_t>(node)];
    if (source.axis == Axis::None)
        return;
    CopyPreOrder(from, source.first, to);
    to.nodes[static_cast<std::size_t>(index)].first = index + 1;
    const int second = static_cast<int>(to.nodes.size());
    CopyPreOrder(from, source.second, to);
    to.nodes[static_cast<std::size_t>(index)].second = second;
}

} // namespace

// Returns the first leaf in vector order that holds the panel; splits are skipped.
int FindLeaf(const Tree& tree, const std::string& panel) {
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const auto& tabs = tree.nodes[i].tabs;
        if (tree.nodes[i].axis == Axis::None && std::find(tabs.begin(), tabs.end(), panel) != tabs.end())
            return static_cast<int>(i);
    }
    return -1;
}

int ParentOf(const Tree& tree, int node) {
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].axis != Axis::None && (tree.nodes[i].first == node || tree.nodes[i].second == node))
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> Panels(const Tree& tree) {
    std::vector<std::string> out;
    for (const Node& node : tree.nodes)  // pre-order: leaves come left to right
        if (node.axis == Axis::None)
            out.insert(out.end(), node.tabs.begin(), node.tabs.end());
    return out;
}

void Compact(Tree& tree) {
    Tree out;
    if (Valid(tree, tree.root)) {
        CopyPreOrder(tree, tree.root, out);
        out.root = 0;
    }
    tree = std::move(out);
}

bool Insert(Tree& tree, const std::string& panel, int target, Side side, float share) {
    // A tree without a usable root becomes one leaf holding only the panel; target and side are
    // ignored.
    if (tree.nodes.empty() || !Valid(tree, tree.root)) {
        tree = {};
        tree.nodes.push_back({});
        tree.nodes[0].tabs = {panel};
        tree.root = 0;
        return true;
    }
    if (!Valid(tree, target))
        return false;
    if (side == Side::Centre) {
        Node& leaf = tree.nodes[static_cast<std::size_t>(target)];
        if (leaf.axis != Axis::None)
            return false;
        leaf.tabs.push_back(panel);
        leaf.active = static_cast<int>(leaf.tabs.size()) - 1;
        return true;
    }
    share = std::clamp(share, 0.05f, 0.95f);
    const bool before = side == Side::Left || side == Side::Top;
    // The target moves to a new slot; the split takes its place, so its parent needs no change.
    Node added;
    added.tabs = {panel};
    const int moved = static_cast<int>(tree.nodes.size());
    tree.nodes.push_back(tree.nodes[static_cast<std::size_t>(target)]);
    tree.nodes.push_back(std::move(added));
    // The reference is taken after both push_backs, which may move the elements. Example: target 2
    // of three nodes, side Right, share 0.3: the old node goes to 3 and the new leaf to 4, and the
    // split gets first 3, second 4 and ratio 0.7.
    Node& split = tree.nodes[static_cast<std::size_t>(target)];
    split = Node{};
    split.axis = side == Side::Left || side == Side::Right ? Axis::X : Axis::Y;
    split.first = before ? moved + 1 : moved;
    split.second = before ? moved : moved + 1;
    split.ratio = split.defaultRatio = before ? share : 1.f - share;
    Compact(tree);
    return true;
}

bool Remove(Tree& tree, const std::string& panel) {
    const int leaf = FindLeaf(tree, panel);
    if (leaf < 0)
        return false;
    Node& node = tree.nodes[static_cast<std::size_t>(leaf)];
    const auto at = std::find(node.tabs.begin(), node.tabs.end(), panel) - node.tabs.begin();
    node.tabs.erase(node.tabs.begin() + at);
    // Keeps the same panel chosen when an earlier tab goes, and steps back when the chosen last
    // tab goes. Example: tabs A B C with active 2: removing A gives 1 (C); removing C gives 1 (B).
    if (node.active > at || node.active >= static_cast<int>(node.tabs.size()))
        node.active = std::max(0, node.active - 1);
    if (!node.tabs.empty())
        return true;
    const int parent = ParentOf(tree, leaf);
    // Only the root has no parent, so the tree becomes empty.
    if (parent < 0) {
        tree = {};
        return true;
    }
    // The sibling takes the split's place, and with it the room.
    const Node& split = tree.nodes[static_cast<std::size_t>(parent)];
    const int sibling = split.first == leaf ? split.second : split.first;
    // The emptied leaf and the sibling's old slot become unreachable, and Compact drops them.
    tree.nodes[static_cast<std::size_t>(parent)] = tree.nodes[static_cast<std::size_t>(sibling)];
    Compact(tree);
    return true;
}

void Activate(Tree& tree, const std::string& panel) {
    const int leaf = FindLeaf(tree, panel);
    if (leaf < 0)
        return;
    Node& node = tree.nodes[static_cast<std::size_t>(leaf)];
    node.active = static_cast<int>(std::find(node.tabs.begin(), node.tabs.end(), panel) - node.tabs.begin());
}

} // namespace rux::dock
