#pragma once

#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <cmath>

namespace rux::tessly {

// Narrows [low, high] (offsets from a shape's centre along one row, dy below it) to where
// the row crosses the band |p . edge| <= |edge|^2, as the row-scoring pass does; an empty
// span comes back with low > high. Shared by the row sums and the stack of placed shapes,
// which must cover the very same pixels.
inline void ClipRowToBand(sf::Vector2f edge, float dy, float& low, float& high) {
    const float reach = edge.x * edge.x + edge.y * edge.y;
    if (edge.x == 0.f) {
        if (std::abs(dy * edge.y) > reach)
            low = 1.f, high = 0.f;
        return;
    }
    const float a = (-reach - dy * edge.y) / edge.x;
    const float b = (reach - dy * edge.y) / edge.x;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
}

} // namespace rux::tessly
