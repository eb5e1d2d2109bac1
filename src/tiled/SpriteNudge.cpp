#include "SpriteNudge.hpp"
#include <algorithm>
#include <cmath>

namespace tiled::detail {
namespace {

// Where a pixel centre falls exactly on the border of two texels, which one shows is up to
// rounding. Tiled's renderer walks a row of pixels in 16.16 fixed point with the step per pixel
// cut toward zero: along an image axis whose texels run backwards across the row (flipped, or
// turned half way) the error piles up toward the higher texel; on every other axis the lower one
// wins. The GPU leans neither way, so the origin leans for it, by far less than a pixel.
constexpr double c_tieNudge = 1.0 / 256;

double TieNudge(double texelsPerPixel) {
    const double step = texelsPerPixel * 65536;
    const bool drifts = texelsPerPixel < 0 && std::abs(step - std::round(step)) > 1e-6;
    return drifts ? c_tieNudge : -c_tieNudge;
}

// Tiled gives a pixel centre lying on an edge that rises to the right to the side below the
// edge; the GPU gives it to the side above. Such edges only come with turns off the quarter
// turns, where texel borders meet pixel centres no more, so the picture may move 1/64 pixel up
// and left (the least step the GPU's rasteriser does not round away).
constexpr double c_edgeNudge = 1.0 / 64;

} // namespace

sf::Vector2f PictureNudge(float rotation, sf::Vector2f scale) {
    if (scale.x == 0 || scale.y == 0) return {0, 0};
    const double quarters = std::round(double(rotation) / 90);
    const double turn = double(rotation) * 3.14159265358979323846 / 180;
    if (std::abs(double(rotation) - quarters * 90) < 1e-6) {
        // Texels per pixel along a row of the screen, for each axis of the image.
        const double c = std::round(std::cos(turn)), s = std::round(std::sin(turn));
        return {float(TieNudge(c / scale.x)), float(TieNudge(-s / scale.y))};
    }
    // The texels that one step of (1, 1) on the screen crosses, backwards.
    const double c = std::cos(turn), s = std::sin(turn);
    return {float(c_edgeNudge * (c + s) / scale.x), float(c_edgeNudge * (c - s) / scale.y)};
}

sf::Vector2f WithoutNudge(sf::Vector2f origin, float rotation, sf::Vector2f scale) {
    const sf::Vector2f exact = origin - PictureNudge(rotation, scale);
    auto onGrid = [](float v) { return std::abs(v * 32 - std::round(v * 32)) < 1e-3f; };
    if (onGrid(exact.x) && onGrid(exact.y)) return {std::round(exact.x * 32) / 32, std::round(exact.y * 32) / 32};
    return origin;
}

} // namespace tiled::detail
