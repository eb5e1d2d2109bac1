/*
 * Turns the counters of the pixel and row passes into ShapeSums, and from those picks a shape's
 * best opaque colour and its fall in squared error. ScalesFor chooses the pixel pass's fixed-point
 * factors to keep its 32-bit counters in range.
 */
#include "generator/ShapeScore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rux::tessly {

ShapeScore BestColour(const ShapeSums& sums) {
    ShapeScore score;
    double gain = sums.change;
    sf::Uint8* channels[3] = {&score.colour.r, &score.colour.g, &score.colour.b};
    for (int k = 0; k < 3; ++k) {
        if (sums.ww[k] <= 0)
            continue;
        // Per channel the least-squares colour is sum w u over sum w^2: wu = 0.5 and ww = 1 give
        // 0.5 * 255 = 127.5, rounded to 128.
        const long byte = std::clamp(std::lround(sums.wu[k] / sums.ww[k] * 255.0), 0L, 255L);
        *channels[k] = static_cast<sf::Uint8>(byte);
        const double c = double(byte) / 255.0;
        // Painting turns a channel's error from u^2 into (u - w c)^2, so the fall grows by 2 c w u
        // - c^2 w^2, summed over pixels.
        gain += 2.0 * c * sums.wu[k] - c * c * sums.ww[k];
    }
    score.gain = std::llround(gain * 255.0 * 255.0);
    return score;
}

ScoreScales ScalesFor(double pixels) {
    // Rounding in the shader adds up to half a unit per pixel; 1 % headroom covers it.
    const double budget = double(std::numeric_limits<std::int32_t>::max()) / (std::max(pixels, 1.0) * 1.01);
    ScoreScales scales;
    // Per-pixel colour terms stay below 2^16, where 32-bit floats are still whole numbers.
    scales.colour = float(255.0 * std::clamp(std::floor(budget / 255.0), 1.0, 257.0));
    // |T - C|^2 - |u|^2 lies within [-3, 3].
    scales.error = float(std::min(budget / 3.0, double(1 << 22)));
    return scales;
}

ShapeSums SumsFromPixels(const std::int32_t* counters, const ScoreScales& scales) {
    ShapeSums sums;
    for (int k = 0; k < 3; ++k) {
        sums.wu[k] = double(counters[k]) / scales.colour;
        sums.ww[k] = double(counters[3 + k]) / scales.colour;
    }
    sums.change = double(counters[6]) / scales.error;
    return sums;
}

ShapeSums SumsFromRows(const std::int32_t* counters, const float w[3]) {
    ShapeSums sums;
    const double pixels = double(counters[3]);
    for (int k = 0; k < 3; ++k) {
        // With w the same on every pixel, sum w u is w times the byte sum over 255, and sum w^2 is
        // w^2 per pixel.
        sums.wu[k] = double(w[k]) * double(counters[k]) / 255.0;
        sums.ww[k] = double(w[k]) * double(w[k]) * pixels;
    }
    const std::int64_t change = std::int64_t(counters[5]) * 65536 + std::int64_t(counters[4]);
    sums.change = double(change) / (255.0 * 255.0);
    return sums;
}

} // namespace rux::tessly
