/*
 * Lays a dock tree over a rectangle in whole pixels and changes split ratios when a splitter
 * moves. Place walks the tree from the root: each shown split cuts its room along its axis, and
 * each shown node's rect, plus each splitter line, goes into a Placement. A split with one hidden
 * child gives that child's room to the other and draws no splitter. MoveSplitter and ResetSplitter
 * first place the tree as it stands, set one split's ratio, then let Keep walk down both sides so
 * that same-axis panels away from the moved border keep their pixel sizes.
 */
#include "dock/DockGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace rux::dock {

namespace {

// The extent along a split's axis: the width for X, the height for any other axis.
float Along(Axis axis, const Rect& r) { return axis == Axis::X ? r.w : r.h; }
float Along(Axis axis, const Size& s) { return axis == Axis::X ? s.w : s.h; }

const Node& At(const Tree& tree, int node) { return tree.nodes[static_cast<std::size_t>(node)]; }

// A leaf shows when any of its tabs is shown, so a leaf without tabs never shows; an empty `shown`
// function counts every tab as shown. A split shows when either child does.
bool Shows(const Tree& tree, int node, const ShownFn& shown) {
    const Node& n = At(tree, node);
    if (n.axis == Axis::None)
        return std::any_of(n.tabs.begin(), n.tabs.end(), [&](const std::string& id) { return !shown || shown(id); });
    return Shows(tree, n.first, shown) || Shows(tree, n.second, shown);
}

// The first child's room along the split: the ratio's, held between both sides' minimums; when
// both minimums do not fit, the room is shared in their proportion.
float FirstPart(float room, float ratio, float minFirst, float minSecond) {
    // Example: room 300 with both minimums 200 gives 400 > 300, so the first part is round(300 *
    // 200 / 400) = 150.
    if (minFirst + minSecond > room)
        return std::round(room * minFirst / std::max(1.f, minFirst + minSecond));
    // Example: room 500 at ratio 0.1 rounds to 50, which is held up to a minFirst of 100; the
    // upper bound room - minSecond leaves the second side its minimum.
    return std::clamp(std::round(room * ratio), minFirst, room - minSecond);
}

void PlaceNode(const Tree& tree, int node, const Rect& room, Size minimum, const ShownFn& shown, Placement& out) {
    const auto index = static_cast<std::size_t>(node);
    // Hidden nodes keep the zero rect and false flag that Place sized the vectors with.
    out.shown[index] = Shows(tree, node, shown);
    if (!out.shown[index])
        return;
    out.rects[index] = room;
    const Node& n = At(tree, node);
    if (n.axis == Axis::None)
        return;
    // At least one child shows here, since the node itself does; with one hidden, the shown child
    // takes the whole room and no splitter is recorded.
    const bool a = Shows(tree, n.first, shown), b = Shows(tree, n.second, shown);
    if (!a || !b) {
        PlaceNode(tree, a ? n.first : n.second, room, minimum, shown, out);
        return;
    }
    const float part = FirstPart(Along(n.axis, room), n.ratio, Along(n.axis, MinimumSize(tree, n.first, minimum, shown)),
                                 Along(n.axis, MinimumSize(tree, n.second, minimum, shown)));
    Rect first = room, second = room;
    if (n.axis == Axis::X) {
        first.w = part;
        second.x = room.x + part;
        second.w = room.w - part;
        // The splitter is pushed before recursing, so parents come before children in `splitters`.
        out.splitters.push_back({node, n.axis, {room.x + part, room.y, 0.f, room.h}});
    } else {
        first.h = part;
        second.y = room.y + part;
        second.h = room.h - part;
        out.splitters.push_back({node, n.axis, {room.x, room.y + part, room.w, 0.f}});
    }
    PlaceNode(tree, n.first, first, minimum, shown, out);
    PlaceNode(tree, n.second, second, minimum, shown, out);
}

// After the room of `node` along `axis` changed to `room`, sets the ratios below it so that the
// panels away from the moved border keep their sizes; `borderAtEnd` when the border that moved is
// the node's right (bottom) one.
void Keep(Tree& tree, const Placement& before, int node, Axis axis, float room, bool borderAtEnd, Size minimum,
          const ShownFn& shown) {
    const auto index = static_cast<std::size_t>(node);
    // A hidden node or a leaf has no ratio to keep.
    if (!before.shown[index] || tree.nodes[index].axis == Axis::None)
        return;
    const Node n = tree.nodes[index];
    const bool a = before.shown[static_cast<std::size_t>(n.first)], b = before.shown[static_cast<std::size_t>(n.second)];
    if (!a || !b) {
        Keep(tree, before, a ? n.first : n.second, axis, room, borderAtEnd, minimum, shown);
        return;
    }
    // A split across the other axis spans the whole room along `axis` on both sides, so both
    // children get the same new room.
    if (n.axis != axis) {
        Keep(tree, before, n.first, axis, room, borderAtEnd, minimum, shown);
        Keep(tree, before, n.second, axis, room, borderAtEnd, minimum, shown);
        return;
    }
    const float minFirst = Along(axis, MinimumSize(tree, n.first, minimum, shown));
    const float minSecond = Along(axis, MinimumSize(tree, n.second, minimum, shown));
    const float oldFirst = Along(axis, before.rects[static_cast<std::size_t>(n.first)]);
    const float oldSecond = Along(axis, before.rects[static_cast<std::size_t>(n.second)]);
    float first = 0;
    // Example, border at the end: room 500, oldFirst 300, minSecond 100 gives first =
    // max(minFirst, min(300, 400)) = 300, and the second side absorbs the change. Otherwise the
    // second side keeps its size: oldSecond 300 with minFirst 100 gives first = 500 - 300 = 200.
    if (borderAtEnd)  // the far (first) side keeps its size if it can
        first = std::max(minFirst, std::min(oldFirst, room - minSecond));
    else
        first = room - std::max(minSecond, std::min(oldSecond, room - minFirst));
    // A room of zero or less returns before the division and leaves the ratio as it was.
    if (room <= 0)
        return;
    tree.nodes[index].ratio = first / room;
    // Only a child whose size changed needs its own ratios adjusted.
    if (first != oldFirst)
        Keep(tree, before, n.first, axis, first, borderAtEnd, minimum, shown);
    if (room - first != oldSecond)
        Keep(tree, before, n.second, axis, room - first, borderAtEnd, minimum, shown);
}

} // namespace

// Leaves need `minimum`; an X split adds the widths and takes the larger height, so two leaves of
// 100x50 need 200x50. A hidden side adds nothing.
Size MinimumSize(const Tree& tree, int node, Size minimum, const ShownFn& shown) {
    const Node& n = At(tree, node);
    if (n.axis == Axis::None)
        return minimum;
    const bool a = Shows(tree, n.first, shown), b = Shows(tree, n.second, shown);
    if (!a || !b)
        return MinimumSize(tree, a ? n.first : n.second, minimum, shown);
    const Size first = MinimumSize(tree, n.first, minimum, shown), second = MinimumSize(tree, n.second, minimum, shown);
    if (n.axis == Axis::X)
        return {first.w + second.w, std::max(first.h, second.h)};
    return {std::max(first.w, second.w), first.h + second.h};
}

Placement Place(const Tree& tree, const Rect& area, Size minimum, const ShownFn& shown) {
    Placement out;
    out.rects.resize(tree.nodes.size());
    out.shown.resize(tree.nodes.size());
    // A root outside the nodes, as in an empty tree, leaves every node hidden with a zero rect.
    if (tree.root >= 0 && tree.root < static_cast<int>(tree.nodes.size()))
        PlaceNode(tree, tree.root, area, minimum, shown, out);
    return out;
}

void MoveSplitter(Tree& tree, int node, float delta, const Rect& area, Size minimum, const ShownFn& shown) {
    if (node < 0 || node >= static_cast<int>(tree.nodes.size()) || tree.nodes[static_cast<std::size_t>(node)].axis == Axis::None)
        return;
    const Placement before = Place(tree, area, minimum, shown);
    const Node n = tree.nodes[static_cast<std::size_t>(node)];
    // Both children must show, or this split has no splitter to move.
    if (!before.shown[static_cast<std::size_t>(n.first)] || !before.shown[static_cast<std::size_t>(n.second)])
        return;
    const float room = Along(n.axis, before.rects[static_cast<std::size_t>(node)]);
    const float minFirst = Along(n.axis, MinimumSize(tree, n.first, minimum, shown));
    const float minSecond = Along(n.axis, MinimumSize(tree, n.second, minimum, shown));
    // When the room cannot hold both minimums, the split is left as Place shares it.
    if (room <= 0 || minFirst + minSecond > room)
        return;
    const float oldFirst = Along(n.axis, before.rects[static_cast<std::size_t>(n.first)]);
    // Example: oldFirst 200 and delta 37.4 give round(237.4) = 237, held between the two sides'
    // minimums.
    const float first = std::clamp(std::round(oldFirst + delta), minFirst, room - minSecond);
    tree.nodes[static_cast<std::size_t>(node)].ratio = first / room;
    // The first child's moved border is its end, and the second child's is its start.
    Keep(tree, before, n.first, n.axis, first, true, minimum, shown);
    Keep(tree, before, n.second, n.axis, room - first, false, minimum, shown);
}

void ResetSplitter(Tree& tree, int node, const Rect& area, Size minimum, const ShownFn& shown) {
    if (node < 0 || node >= static_cast<int>(tree.nodes.size()) || tree.nodes[static_cast<std::size_t>(node)].axis == Axis::None)
        return;
    const Placement now = Place(tree, area, minimum, shown);
    const Node& n = tree.nodes[static_cast<std::size_t>(node)];
    const float room = Along(n.axis, now.rects[static_cast<std::size_t>(node)]);
    const float first = Along(n.axis, now.rects[static_cast<std::size_t>(n.first)]);
    // The delta is measured from the current first size. Example: room 1000 at default ratio 0.2
    // wants 200; a first side of 350 gives a delta of -150, clamped and kept as a drag would be.
    MoveSplitter(tree, node, std::round(room * n.defaultRatio) - first, area, minimum, shown);
}

int LeafAt(const Tree& tree, const Placement& placement, float x, float y) {
    // Returns the lowest-indexed shown leaf holding the point. Rects are half-open, so x on a
    // shared border belongs to the right or lower leaf.
    for (std::size_t i = 0; i < tree.nodes.size() && i < placement.rects.size(); ++i) {
        const Rect& r = placement.rects[i];
        if (tree.nodes[i].axis == Axis::None && placement.shown[i] && x >= r.x && x < r.x + r.w && y >= r.y &&
            y < r.y + r.h)
            return static_cast<int>(i);
    }
    return -1;
}

Rect SidePart(const Rect& room, Side side, float share) {
    // std::round rounds halves away from zero: a width of 801 at share 0.5 gives 401, and the
    // Right part starts at x + 400.
    const float w = std::round(room.w * share), h = std::round(room.h * share);
    switch (side) {
    case Side::Left: return {room.x, room.y, w, room.h};
    case Side::Right: return {room.x + room.w - w, room.y, w, room.h};
    case Side::Top: return {room.x, room.y, room.w, h};
    case Side::Bottom: return {room.x, room.y + room.h - h, room.w, h};
    case Side::Centre: break;
    }
    // Centre takes the whole room.
    return room;
}

} // namespace rux::dock
