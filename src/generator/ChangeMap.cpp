/*
 * Builds a summed-area table of the pixels that changed beyond a threshold between two frames, so
 * the changed share of any rectangle costs four lookups. A size mismatch instead sets a flag that
 * makes both queries report full change. DifferentPixels is a separate exact count that uses no
 * threshold.
 */
#include "generator/ChangeMap.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rux::tessly {

void ChangeMap::create(const sf::Image& before, const sf::Image& after, int threshold) {
    m_size = after.getSize();
    m_everywhere = before.getSize() != m_size;
    const std::size_t w = m_size.x, h = m_size.y;
    m_sums.assign((w + 1) * (h + 1), 0);
    if (m_everywhere || w == 0 || h == 0)
        return;
    const std::uint8_t* a = before.getPixelsPtr();
    const std::uint8_t* b = after.getPixelsPtr();
    for (std::size_t y = 0; y < h; ++y) {
        std::uint32_t row = 0;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = (y * w + x) * 4;
            // Only red, green and blue are compared, and a difference equal to the threshold does
            // not count.
            const int d =
                std::max({std::abs(a[i] - b[i]), std::abs(a[i + 1] - b[i + 1]), std::abs(a[i + 2] - b[i + 2])});
            row += d > threshold ? 1u : 0u;
            // Entry (x+1, y+1) counts the changed pixels in columns 0..x of rows 0..y: this row's
            // running count plus the entry one row up.
            m_sums[(y + 1) * (w + 1) + x + 1] = m_sums[y * (w + 1) + x + 1] + row;
        }
    }
}

float ChangeMap::fraction(sf::IntRect area) const {
    const int x0 = std::clamp(area.left, 0, int(m_size.x)), y0 = std::clamp(area.top, 0, int(m_size.y));
    const int x1 = std::clamp(area.left + area.width, x0, int(m_size.x));
    const int y1 = std::clamp(area.top + area.height, y0, int(m_size.y));
    if (m_everywhere || x1 == x0 || y1 == y0)
        return 1.f;
    const std::size_t stride = m_size.x + 1;
    const auto at = [&](int x, int y) { return std::int64_t(m_sums[std::size_t(y) * stride + std::size_t(x)]); };
    // For a 2x2 area holding one changed pixel, count is 1 and the result is 0.25.
    const std::int64_t count = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    return float(count) / float(std::int64_t(x1 - x0) * (y1 - y0));
}

std::uint64_t ChangeMap::changed() const {
    if (m_everywhere)
        return std::uint64_t(m_size.x) * m_size.y;
    return m_sums.empty() ? 0 : m_sums.back();
}

std::uint64_t DifferentPixels(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize())
        return std::uint64_t(b.getSize().x) * b.getSize().y;
    const std::uint8_t* p = a.getPixelsPtr();
    const std::uint8_t* q = b.getPixelsPtr();
    std::uint64_t n = 0;
    for (std::size_t i = 0, end = std::size_t(a.getSize().x) * a.getSize().y * 4; i < end; i += 4)
        n += std::memcmp(p + i, q + i, 3) != 0 ? 1 : 0;
    return n;
}

} // namespace rux::tessly
