#pragma once
// Collision polygons from pictures: each atlas cell's opaque area, traced along its pixels'
// edges and simplified within a tolerance.
#include "level/Outline.hpp"
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace sf { class Image; }

namespace rux {

// The traced polygons of one atlas cell, in the cell's pixels.
struct TracedCell {
    std::uint16_t id = 0;           // the atlas cell, counted row by row from 0
    std::vector<Outline> polygons;  // one per island of opaque pixels, with its holes
};

// How a trace reads the atlas.
struct TraceSettings {
    sf::Vector2u cellSize{16, 16}; // pixels of one cell
    sf::Vector2u gap{0, 0};        // pixels between cells
    std::uint8_t alpha = 0;        // a pixel is opaque when its alpha is above this
    float tolerance = 1.f;         // how far, in pixels, a simplified edge may stray from the pixels
};

// Traces the cells whose ids are in `cells` (every whole cell of the atlas when empty); cells
// without an opaque pixel are left out. A fully opaque cell gives one rectangle.
std::vector<TracedCell> TraceAlpha(const sf::Image& atlas, const TraceSettings& settings,
                                   const std::vector<std::uint16_t>& cells = {});
// The trace as build pipelines read it: {"tiles": [{"id": N, "polygons": [{"outer": [[x, y],
// ...], "holes": [[[x, y], ...], ...]}, ...]}, ...]}.
std::string TraceJson(const std::vector<TracedCell>& cells);

} // namespace rux
