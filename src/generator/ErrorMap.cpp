/*
 * Keeps the squared RGB error of every pixel against a target, per-row sums and their prefix sums.
 * Together they let sample pick a pixel in proportion to its error with a binary search over rows
 * and a scan of one row. reset must come first; update then keeps all three layers consistent for
 * the rectangle it is given.
 */
#include "generator/ErrorMap.hpp"

#include <algorithm>

namespace rux::tessly {

namespace {
std::uint32_t PixelError(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint32_t sum = 0;
    for (int k = 0; k < 3; ++k) {
        const int d = int(a[k]) - int(b[k]);
        // Each channel adds at most 255 squared, so a pixel's error stays within 195075 and fits
        // 32 bits.
        sum += std::uint32_t(d * d);
    }
    return sum;
}
} // namespace

void ErrorMap::reset(const sf::Image& target) {
    m_width = target.getSize().x;
    m_height = target.getSize().y;
    const std::size_t pixels = std::size_t(m_width) * m_height;
    m_target.assign(target.getPixelsPtr(), target.getPixelsPtr() + pixels * 4);
    m_error.resize(pixels);
    m_rowError.assign(m_height, 0);
    const std::uint8_t black[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < pixels; ++i)
        m_error[i] = PixelError(&m_target[i * 4], black);
    for (unsigned y = 0; y < m_height; ++y)
        sumRow(y);
    m_rowsBefore.assign(std::size_t(m_height) + 1, 0);
    for (unsigned y = 0; y < m_height; ++y)
        m_rowsBefore[y + 1] = m_rowsBefore[y] + m_rowError[y];
    m_total = m_rowsBefore.back();
}

void ErrorMap::sumRow(unsigned y) {
    const std::uint32_t* row = &m_error[std::size_t(y) * m_width];
    std::uint64_t sum = 0;
    for (unsigned x = 0; x < m_width; ++x)
        sum += row[x];
    m_rowError[y] = sum;
}

void ErrorMap::update(const sf::IntRect& area, const std::uint8_t* rgba) {
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.left + area.width, int(m_width));
    const int bottom = std::min(area.top + area.height, int(m_height));
    if (left >= right || top >= bottom)
        return;
    for (int y = top; y < bottom; ++y) {
        // The source offset is taken from the unclipped area origin, because rgba covers the whole
        // area even when parts of it lie outside the picture.
        const std::uint8_t* source = rgba + (std::size_t(y - area.top) * area.width + (left - area.left)) * 4;
        for (int x = left; x < right; ++x, source += 4) {
            const std::size_t i = std::size_t(y) * m_width + x;
            m_error[i] = PixelError(&m_target[i * 4], source);
        }
        sumRow(unsigned(y));
    }
    // Rows below the change have their prefix shifted too, so every prefix from top downward is
    // rebuilt.
    for (unsigned y = unsigned(top); y < m_height; ++y)
        m_rowsBefore[y + 1] = m_rowsBefore[y] + m_rowError[y];
    m_total = m_rowsBefore.back();
}

sf::Vector2i ErrorMap::sample(float r) const {
    if (m_width == 0 || m_height == 0)
        return {0, 0};
    if (m_total == 0) {
        // The min keeps r = 1 from indexing one past the last pixel.
        const std::uint64_t i = std::min<std::uint64_t>(std::uint64_t(double(r) * m_width * m_height),
                                                        std::uint64_t(m_width) * m_height - 1);
        return {int(i % m_width), int(i / m_width)};
    }
    // The first pixel whose running error sum passes the drawn amount.
    const std::uint64_t goal = std::min<std::uint64_t>(std::uint64_t(double(r) * double(m_total)), m_total - 1);
    // Finds the first row whose running total passes goal. With row errors 0, 5 and 3 the prefixes
    // are 0, 0, 5 and 8, so a goal of 6 lands on row 2 with 1 left to spend in it.
    const auto row = std::upper_bound(m_rowsBefore.begin() + 1, m_rowsBefore.end(), goal);
    const unsigned y = unsigned(row - m_rowsBefore.begin() - 1);
    std::uint64_t left = goal - m_rowsBefore[y];
    const std::uint32_t* errors = &m_error[std::size_t(y) * m_width];
    for (unsigned x = 0; x < m_width; ++x) {
        if (left < errors[x])
            return {int(x), int(y)};
        left -= errors[x];
    }
    return {int(m_width) - 1, int(y)};
}

} // namespace rux::tessly
