/*
 * Cuts an atlas image into a grid of equal cells, reads each chosen cell's alpha channel into a
 * mask, and turns that mask into outlines. A fully opaque cell becomes one rectangle; any other
 * cell goes through TraceGrid, then SimplifyLoop, then KeepArea. TraceJson writes the resulting
 * cells as text, with AppendLoop and AppendNumber formatting each point.
 */
#include "level/TraceAlpha.hpp"
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rux {

namespace {

// Whole values print as integers. Others print with three decimals and then lose their trailing
// zeros, so 2.5 gives "2.500" and then "2.5", and 7.0 gives "7".
void AppendNumber(std::string& out, float v) {
    // Traced points lie on pixel corners or halfway along a pixel's edge.
    if (v == std::floor(v) && std::abs(v) < 1e9f) {
        out += std::to_string(static_cast<long long>(v));
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    // A value such as 3.0004 prints as "3.000", which loses every zero and then the point, leaving
    // "3".
    if (text.back() == '.') text.pop_back();
    out += text;
}

void AppendLoop(std::string& out, const std::vector<sf::Vector2f>& loop) {
    out += '[';
    for (std::size_t i = 0; i < loop.size(); ++i) {
        // Each point is a two-element list, and every point after the first is preceded by a
        // comma.
        out += i ? ", [" : "[";
        AppendNumber(out, loop[i].x);
        out += ", ";
        AppendNumber(out, loop[i].y);
        out += ']';
    }
    out += ']';
}

} // namespace

std::vector<TracedCell> TraceAlpha(const sf::Image& atlas, const TraceSettings& s,
                                   const std::vector<std::uint16_t>& cells) {
    std::vector<TracedCell> result;
    const sf::Vector2u size = atlas.getSize();
    // A zero cell size counts as one pixel, which keeps both steps at one or more for the
    // divisions below.
    const unsigned w = std::max(1u, s.cellSize.x), h = std::max(1u, s.cellSize.y);
    const std::uint64_t stepX = std::uint64_t(w) + s.gap.x, stepY = std::uint64_t(h) + s.gap.y;
    if (size.x < w || size.y < h) return result;
    // Counts only the cells that fit whole. With a 100-pixel-wide atlas, 16-pixel cells and a
    // 2-pixel gap, (100 - 16) / 18 + 1 gives 5 columns, starting at 0, 18, 36, 54 and 72.
    const auto columns = static_cast<std::uint64_t>((size.x - w) / stepX + 1);
    const auto rows = static_cast<std::uint64_t>((size.y - h) / stepY + 1);
    // Ids are 16-bit, so at most 65536 cells can be named.
    const std::uint64_t total = std::min<std::uint64_t>(columns * rows, 65536);
    std::vector<std::uint16_t> ids = cells;
    if (ids.empty())
        for (std::uint64_t id = 0; id < total; ++id) ids.push_back(static_cast<std::uint16_t>(id));
    const std::uint8_t* pixels = atlas.getPixelsPtr();
    std::vector<std::uint8_t> mask(std::size_t(w) * h);
    for (const std::uint16_t id : ids) {
        // Ids past the atlas's last whole cell are skipped without a trace.
        if (id >= total) continue;
        const std::uint64_t left = id % columns * stepX, top = id / columns * stepY;
        bool any = false, all = true;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                // Pixels are four RGBA bytes each, so +3 picks the alpha byte of the pixel at
                // (left + x, top + y).
                const std::size_t at = ((top + y) * size.x + left + x) * 4 + 3;
                const bool opaque = pixels[at] > s.alpha;
                // The one mask serves every cell; each of its w * h entries is rewritten before
                // TraceGrid reads it.
                mask[std::size_t(y) * w + x] = opaque;
                any = any || opaque;
                all = all && opaque;
            }
        if (!any) continue;
        TracedCell cell;
        cell.id = id;
        if (all) {
            cell.polygons.push_back({{{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}}, {}});
        } else {
            cell.polygons = TraceGrid(mask, w, h);
            for (Outline& o : cell.polygons) {
                // This is the area before simplifying, summed over the outer loop and its holes as
                // LoopArea gives it; KeepArea moves edges back toward this figure.
                double pixels = LoopArea(o.outer);
                for (const auto& hole : o.holes) pixels += LoopArea(hole);
                const std::size_t before = o.outer.size();
                o.outer = SimplifyLoop(o.outer, s.tolerance);
                // KeepArea runs only when some loop lost points, so an outline that simplifying
                // left alone keeps its exact pixel edges.
                bool simplified = o.outer.size() != before;
                for (auto& hole : o.holes) {
                    const std::size_t points = hole.size();
                    hole = SimplifyLoop(hole, s.tolerance);
                    simplified = simplified || hole.size() != points;
                }
                // Moving the edges out also stretches them; a second pass takes up what that adds.
                if (simplified)
                    for (int pass = 0; pass < 2; ++pass) KeepArea(o, pixels, s.tolerance / 4);
            }
        }
        result.push_back(std::move(cell));
    }
    return result;
}

std::string TraceJson(const std::vector<TracedCell>& cells) {
    std::string out = "{\"tiles\": [";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"id\": " + std::to_string(cells[i].id) + ", \"polygons\": [";
        for (std::size_t k = 0; k < cells[i].polygons.size(); ++k) {
            const Outline& o = cells[i].polygons[k];
            out += k ? ", " : "";
            out += "{\"outer\": ";
            AppendLoop(out, o.outer);
            out += ", \"holes\": [";
            for (std::size_t h = 0; h < o.holes.size(); ++h) {
                out += h ? ", " : "";
                AppendLoop(out, o.holes[h]);
            }
            out += "]}";
        }
        out += "]}";
    }
    // The text ends with a newline after the closing brace.
    out += "]}\n";
    return out;
}

} // namespace rux
