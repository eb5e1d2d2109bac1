#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstdint>

namespace rux::tessly {

// What painting one shape changes, summed over the pixels it covers. With shape texel
// colour t and alpha a, target T and current image C (all 0..1), painting colour c turns a
// pixel into w c + (1 - a) C with w = a t; with u = T - (1 - a) C:
struct ShapeSums {
    double wu[3] = {0, 0, 0}; // sum of w_k u_k
    double ww[3] = {0, 0, 0}; // sum of w_k^2
    double change = 0;        // sum of |T - C|^2 - |u|^2
};

struct ShapeScore {
    sf::Color colour{0, 0, 0, 255};
    std::int64_t gain = 0; // fall of the summed squared error, in (0..255)^2 units
};

// The colour (opaque, rounded to bytes) that brings the covered pixels closest to the target
// in the least-squares sense, and the fall in squared error that painting it brings. A shape
// that covers no pixel gets black and no gain.
ShapeScore BestColour(const ShapeSums& sums);

// Each candidate has this many 32-bit counters in the scoring passes.
inline constexpr int c_countersPerShape = 7;

// The pixel pass adds per covered pixel: [0..2] w_k u_k * colour, [3..5] w_k^2 * colour,
// [6] (|T - C|^2 - |u|^2) * error, each rounded.
struct ScoreScales {
    float colour = 0; // a multiple of 255, so the sums of an opaque white shape are whole
    float error = 0;
};

// Scales that keep every counter within 32 bits for shapes covering at most `pixels` pixels.
ScoreScales ScalesFor(double pixels);
ShapeSums SumsFromPixels(const std::int32_t* counters, const ScoreScales& scales);

// The row pass (uniform shapes, tessly::RowSums) adds per covered row: [0..2] the sum of u_k
// in bytes, [3] the pixel count, [4] and [5] the low 16 and the high bits of the sum of
// |T - C|^2 - |u|^2 in (0..255)^2 units. `w` is the shape's a t, the same for every pixel.
ShapeSums SumsFromRows(const std::int32_t* counters, const float w[3]);

} // namespace rux::tessly
