// A layout file's dock section on any bytes (layout files are the user's to edit), then what the
// editor does with what it read: lay it out, move a splitter, dock and undock, write it back.
#include "dock/DockFile.hpp"
#include "dock/DockGeometry.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace rux::dock;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string ini(reinterpret_cast<const char*>(data), size);
    std::optional<Layout> layout = ReadSection(ini);
    if (!layout)
        return 0;
    const Rect area{0, 40, 1280, 680};
    const ShownFn shown = [](const std::string& id) { return id.size() % 3 != 0; };
    const Placement placed = Place(layout->tree, area, {150, 75}, shown);
    for (std::size_t i = 0; i < placed.rects.size(); ++i)
        if (placed.shown[i] && !std::isfinite(placed.rects[i].w + placed.rects[i].h))
            __builtin_trap();
    for (const Splitter& s : placed.splitters)
        MoveSplitter(layout->tree, s.node, 37, area, {150, 75}, shown);
    const std::vector<std::string> panels = Panels(layout->tree);
    if (!panels.empty()) {
        Remove(layout->tree, panels.front());
        Insert(layout->tree, panels.front(), layout->tree.root, Side::Right, 0.3f);
        if (FindLeaf(layout->tree, panels.front()) < 0)
            __builtin_trap();
    }
    // What is written reads back as the same tree.
    const std::optional<Layout> again = ReadSection(WriteSection(*layout));
    if (!again || !(again->tree == layout->tree))
        __builtin_trap();
    return 0;
}
