#pragma once
// The dock layout in a layout file: a section of its own beside Dear ImGui's window entries,
//   [Dock][Layout]
//   Split=X,0.2,0.2        a split: axis, ratio, default ratio; its two children follow
//   Tabs=0,###Scene        a leaf: the chosen tab, then the panels
//   Float=###History,x,y,w,h
// with the tree written in pre-order. Layout files from before docking have only the window
// entries; TreeFromRects makes a tree from the places they keep.
#include "dock/DockTree.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rux::dock {

// The section header; ImGui skips sections of types it does not know.
inline constexpr const char* c_sectionHeader = "[Dock][Layout]";

// The section for `layout`, ending with an empty line.
std::string WriteSection(const Layout& layout);
// The layout in the section of `ini` (a whole layout file), or nothing when the file has no such
// section or it does not hold a sound tree: a split without two children, a leaf without panels,
// a panel named twice, more nodes or depth than any real layout has.
std::optional<Layout> ReadSection(const std::string& ini);
// `ini` without its dock section.
std::string WithoutSection(const std::string& ini);

// The tree that cuts the rectangles' bounding box into these rectangles by straight cuts through
// the whole box, each cut keeping the ratios of the rectangles' sizes; nothing when the rectangles
// overlap or leave a hole no cut explains (more than `tolerance` pixels off).
std::optional<Tree> TreeFromRects(const std::vector<std::pair<std::string, Rect>>& rects, float tolerance = 2.f);

} // namespace rux::dock
