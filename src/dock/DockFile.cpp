/*
 * Saves and restores a docking layout as one section of an INI-style text, and builds a split tree
 * from panel rectangles. WriteSection emits the tree in pre-order as Tabs= and Split= lines,
 * followed by Float= lines. ReadSection parses the same shape back with Reader, rejecting
 * malformed, duplicate or oversized input rather than repairing it. WithoutSection strips the
 * section out of the text. TreeFromRects checks that the rectangles tile their bounding box, then
 * Cut finds straight cuts through them and recurses into each side.
 */
#include "dock/DockFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace rux::dock {

namespace {

// These limits bound the input: c_maxNodes caps tree nodes, input rectangles and floating panels,
// and c_maxDepth caps recursion in ReadNode and Cut.
constexpr std::size_t c_maxNodes = 255;
constexpr int c_maxDepth = 32;

std::string Number(float v) {
    char text[32];
    // "%.9g" keeps enough significant digits for any float to read back unchanged through strtof.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

void WriteNode(const Tree& tree, int node, std::string& out) {
    const Node& n = tree.nodes[static_cast<std::size_t>(node)];
    if (n.axis == Axis::None) {
        out += "Tabs=" + std::to_string(n.active);
        for (const std::string& id : n.tabs)
            out += "," + id;
        out += "\n";
        return;
    }
    out += std::string("Split=") + (n.axis == Axis::X ? "X" : "Y") + "," + Number(n.ratio) + "," +
           Number(n.defaultRatio) + "\n";
    // Children follow their split in pre-order, first then second, which is the order ReadNode
    // expects.
    WriteNode(tree, n.first, out);
    WriteNode(tree, n.second, out);
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, ','))
        out.push_back(field);
    // getline drops an empty last field, so a trailing comma adds it back: "a,b," gives three
    // fields, while empty text gives none.
    if (!text.empty() && text.back() == ',')
        out.emplace_back();
    return out;
}

// A finite float from the whole of `text`.
std::optional<float> ParseFloat(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The whole text must be consumed and the value must be finite, so "1.5x", "inf" and "nan" are
    // rejected.
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

float Ratio(const std::string& text) {
    const std::optional<float> v = ParseFloat(text);
    // An unreadable ratio falls back to 0.5; a readable one is clamped to [0.02, 0.98].
    return v ? std::clamp(*v, 0.02f, 0.98f) : 0.5f;
}

// Panel names are printable: a control character (a carriage return above all, which line
// reading drops at a line's end) would not read back as it was written.
bool GoodId(const std::string& id) {
    return !id.empty() && id.size() < 256 &&
           std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

struct Reader {
    explicit Reader(const std::vector<std::string>& lines) : lines(lines) {}
    const std::vector<std::string>& lines;
    // next is the index of the first unread line and ids collects every tab id read so far;
    // ReadSection keeps using both for the Float= lines.
    std::size_t next = 0;
    std::set<std::string> ids;
    Tree tree;

    // Reads one node in pre-order; -1 when the text does not hold one.
    int ReadNode(int depth) {
        if (depth > c_maxDepth || next >= lines.size() || tree.nodes.size() >= c_maxNodes)
            return -1;
        const std::string& line = lines[next++];
        // The node's slot is taken before its children are read, so a split's index is lower than
        // its children's and the root gets index 0.
        const int index = static_cast<int>(tree.nodes.size());
        tree.nodes.emplace_back();
        if (line.rfind("Tabs=", 0) == 0) {
            const std::vector<std::string> f = Fields(line.substr(5));
            if (f.size() < 2)
                return -1;
            Node leaf;
            for (std::size_t i = 1; i < f.size(); ++i) {
                // Any bad id, or one already seen anywhere in the section, fails the whole read.
                if (!GoodId(f[i]) || !ids.insert(f[i]).second)
                    return -1;
                leaf.tabs.push_back(f[i]);
            }
            const std::optional<float> active = ParseFloat(f[0]);
            const float last = static_cast<float>(leaf.tabs.size() - 1);
            // The active index is truncated and clamped to the tab range: "Tabs=5,a,b" gives 1,
            // and "Tabs=x,a" gives 0.
            leaf.active = active ? static_cast<int>(std::clamp(*active, 0.f, last)) : 0;
            tree.nodes[static_cast<std::size_t>(index)] = std::move(leaf);
            return index;
        }
        if (line.rfind("Split=", 0) != 0)
            return -1;
        const std::vector<std::string> f = Fields(line.substr(6));
        if (f.size() != 3 || (f[0] != "X" && f[0] != "Y"))
            return -1;
        Node split;
        split.axis = f[0] == "X" ? Axis::X : Axis::Y;
        split.ratio = Ratio(f[1]);
        split.defaultRatio = Ratio(f[2]);
        split.first = ReadNode(depth + 1);
        if (split.first < 0)
            return -1;
        split.second = ReadNode(depth + 1);
        if (split.second < 0)
            return -1;
        tree.nodes[static_cast<std::size_t>(index)] = std::move(split);
        return index;
    }
};

// The lines of the dock section, without line ends.
std::vector<std::string> SectionLines(const std::string& ini, bool& found) {
    std::vector<std::string> lines;
    std::istringstream in(ini);
    std::string line;
    bool inside = false;
    found = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Only the first section with the header is read; later copies are ignored, as are
            // blank lines.
            inside = line == c_sectionHeader && !found;
            found = found || inside;
            continue;
        }
        if (inside && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Needs at least one rect; every caller rules out an empty list first.
Rect Bounds(const std::vector<std::pair<std::string, Rect>>& rects) {
    float left = rects[0].second.x, top = rects[0].second.y;
    float right = left + rects[0].second.w, bottom = top + rects[0].second.h;
    for (const auto& [id, r] : rects) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
    }
    return {left, top, right - left, bottom - top};
}

std::optional<int> Cut(const std::vector<std::pair<std::string, Rect>>& rects, float tolerance, Tree& tree, int depth) {
    if (rects.empty() || depth > c_maxDepth)
        return std::nullopt;
    const int index = static_cast<int>(tree.nodes.size());
    tree.nodes.emplace_back();
    if (rects.size() == 1) {
        tree.nodes[static_cast<std::size_t>(index)].tabs = {rects[0].first};
        return index;
    }
    const Rect box = Bounds(rects);
    for (const Axis axis : {Axis::X, Axis::Y}) {
        const auto start = [&](const Rect& r) { return axis == Axis::X ? r.x : r.y; };
        const auto end = [&](const Rect& r) { return axis == Axis::X ? r.x + r.w : r.y + r.h; };
        std::vector<float> cuts;
        for (const auto& [id, r] : rects)
            cuts.push_back(start(r));
        std::sort(cuts.begin(), cuts.end());
        for (const float at : cuts) {
            if (at <= start(box) + tolerance)
                continue;
            // The cut is clean when no rect crosses it by more than the tolerance.
            const bool clean = std::none_of(rects.begin(), rects.end(), [&](const auto& e) {
                return start(e.second) < at - tolerance && end(e.second) > at + tolerance;
            });
            if (!clean)
                continue;
            std::vector<std::pair<std::string, Rect>> before, after;
            // Each rect goes to the side that holds its centre, compared as start + end against 2
            // * at.
            for (const auto& e : rects)
                (start(e.second) + end(e.second) < 2 * at ? before : after).push_back(e);
            if (before.empty() || after.empty())
                continue;
            // The two sides must fill the box across the cut, or there is a hole.
            const Rect a = Bounds(before), b = Bounds(after);
            const float across = axis == Axis::X ? box.h : box.w;
            if (std::abs((axis == Axis::X ? a.h : a.w) - across) > tolerance ||
                std::abs((axis == Axis::X ? b.h : b.w) - across) > tolerance)
                continue;
            const float room = axis == Axis::X ? box.w : box.h;
            // E.g. a box from 0 to 100 holding rects [0, 40) and [40, 100): the cut at 40 gives a
            // ratio of 0.4.
            const float ratio = std::clamp((at - start(box)) / room, 0.02f, 0.98f);
            const std::optional<int> first = Cut(before, tolerance, tree, depth + 1);
            // The first cut that passes is kept; a failure inside either side fails the whole tree
            // instead of trying another cut.
            if (!first)
                return std::nullopt;
            const std::optional<int> second = Cut(after, tolerance, tree, depth + 1);
            if (!second)
                return std::nullopt;
            Node& split = tree.nodes[static_cast<std::size_t>(index)];
            split.axis = axis;
            split.ratio = split.defaultRatio = ratio;
            split.first = *first;
            split.second = *second;
            return index;
        }
    }
    // There is no clean cut on either axis: the rects cannot be split into two groups that each
    // span the box across the cut.
    return std::nullopt;
}

} // namespace

std::string WriteSection(const Layout& layout) {
    std::string out = std::string(c_sectionHeader) + "\n";
    // An out-of-range root writes no tree, so only Float= lines follow the header.
    if (layout.tree.root >= 0 && layout.tree.root < static_cast<int>(layout.tree.nodes.size()))
        WriteNode(layout.tree, layout.tree.root, out);
    for (const Floating& f : layout.floating)
        out += "Float=" + f.id + "," + Number(f.rect.x) + "," + Number(f.rect.y) + "," + Number(f.rect.w) + "," +
               Number(f.rect.h) + "\n";
    return out + "\n";
}

std::optional<Layout> ReadSection(const std::string& ini) {
    bool found = false;
    const std::vector<std::string> lines = SectionLines(ini, found);
    if (!found)
        return std::nullopt;
    Reader reader(lines);
    Layout layout;
    // A section that is empty or starts with a Float= line has no tree; otherwise the tree must
    // parse and take index 0.
    if (!lines.empty() && lines[0].rfind("Float=", 0) != 0) {
        if (reader.ReadNode(0) != 0)
            return std::nullopt;
        layout.tree = std::move(reader.tree);
        layout.tree.root = 0;
    }
    for (std::size_t i = reader.next; i < lines.size(); ++i) {
        if (lines[i].rfind("Float=", 0) != 0)
            return std::nullopt;
        const std::vector<std::string> f = Fields(lines[i].substr(6));
        // Float ids share the id set with the tab ids, so an id may appear only once in the whole
        // section.
        if (f.size() != 5 || !GoodId(f[0]) || !reader.ids.insert(f[0]).second || layout.floating.size() >= c_maxNodes)
            return std::nullopt;
        float v[4];
        for (int k = 0; k < 4; ++k) {
            const std::optional<float> n = ParseFloat(f[static_cast<std::size_t>(k + 1)]);
            if (!n || std::abs(*n) > 1e6f)
                return std::nullopt;
            v[k] = *n;
        }
        // Coordinates must lie within 1e6 in magnitude, and width and height must be positive.
        if (v[2] <= 0 || v[3] <= 0)
            return std::nullopt;
        layout.floating.push_back({f[0], {v[0], v[1], v[2], v[3]}});
    }
    return layout;
}

std::string WithoutSection(const std::string& ini) {
    std::string out;
    std::istringstream in(ini);
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        const std::string bare = !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        // Every section with the header is skipped until the next section header. Kept lines get
        // "\n" appended, so a non-empty result always ends with a line end.
        if (!bare.empty() && bare[0] == '[')
            skipping = bare == c_sectionHeader;
        if (!skipping)
            out += line + "\n";
    }
    return out;
}

std::optional<Tree> TreeFromRects(const std::vector<std::pair<std::string, Rect>>& rects, float tolerance) {
    std::vector<std::pair<std::string, Rect>> usable;
    // Adding all four fields lets one isfinite check reject NaN or infinity in any of them.
    for (const auto& e : rects)
        if (e.second.w > 0 && e.second.h > 0 && std::isfinite(e.second.x + e.second.y + e.second.w + e.second.h))
            usable.push_back(e);
    if (usable.empty() || usable.size() > c_maxNodes)
        return std::nullopt;
    // The pieces must add up to the box, or they overlap somewhere.
    const Rect box = Bounds(usable);
    float area = 0;
    for (const auto& e : usable)
        area += e.second.w * e.second.h;
    // Two 50 by 100 rects side by side give an area of 10000, equal to the 100 by 100 box. An
    // overlap alone or a hole alone moves the sum beyond the allowed error.
    if (std::abs(area - box.w * box.h) > tolerance * (box.w + box.h) * static_cast<float>(usable.size()))
        return std::nullopt;
    Tree tree;
    if (!Cut(usable, tolerance, tree, 0))
        return std::nullopt;
    tree.root = 0;
    Compact(tree);
    return tree;
}

} // namespace rux::dock
