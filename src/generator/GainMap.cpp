/*
 * Builds, for five block sizes, a per-block score of how much error a one-colour shape could
 * remove, and draws pixels in proportion to it. reset takes the target's colour spread per block
 * once per image; refresh sums the current errors into the finest level, folds each level into the
 * next and turns error less spread into running sums. sample and gain read only those running
 * sums, so right after reset every gain is zero and sample picks uniformly until refresh runs.
 */
#include "generator/GainMap.hpp"

#include <algorithm>
#include <cmath>

namespace rux::tessly {

void GainMap::reset(const sf::Image& target) {
    m_width = target.getSize().x;
    m_height = target.getSize().y;
    const std::uint8_t* pixels = target.getPixelsPtr();
    for (int l = 0; l < c_levels; ++l) {
        Level& level = m_levels[l];
        level.block = c_smallestBlock << l;
        // Ceiling division: a width of 10 with blocks of 4 gives 3 columns, the last holding only
        // pixels 8 and 9.
        level.columns = (m_width + unsigned(level.block) - 1) / unsigned(level.block);
        level.rows = (m_height + unsigned(level.block) - 1) / unsigned(level.block);
        const std::size_t blocks = std::size_t(level.columns) * level.rows;
        // sum keeps three channel sums per block; squares keeps one total over all channels; count
        // keeps the pixels per block.
        std::vector<double> sum(blocks * 3, 0.0), squares(blocks, 0.0), count(blocks, 0.0);
        for (unsigned y = 0; y < m_height; ++y)
            for (unsigned x = 0; x < m_width; ++x) {
                const std::size_t b =
                    std::size_t(y / unsigned(level.block)) * level.columns + x / unsigned(level.block);
                // Pixels are RGBA, four bytes each; alpha is not summed.
                const std::uint8_t* p = pixels + (std::size_t(y) * m_width + x) * 4;
                for (int k = 0; k < 3; ++k) {
                    sum[b * 3 + std::size_t(k)] += p[k];
                    squares[b] += double(p[k]) * p[k];
                }
                count[b] += 1;
            }
        level.spread.assign(blocks, 0.0);
        for (std::size_t b = 0; b < blocks; ++b) {
            // Sum of squares less sum squared over count, per channel, is the squared distance
            // from the block's mean colour: reds 0 and 10 give 100 - 100/2 = 50. Count is never
            // zero, since ceiling division leaves no empty block; the clamp absorbs negative
            // rounding.
            double spread = squares[b];
            for (int k = 0; k < 3; ++k)
                spread -= sum[b * 3 + std::size_t(k)] * sum[b * 3 + std::size_t(k)] / count[b];
            level.spread[b] = std::max(0.0, spread);
        }
        level.error.assign(blocks, 0);
        // One more entry than blocks, so before[b + 1] - before[b] is block b's gain and back()
        // the level's total.
        level.before.assign(blocks + 1, 0);
    }
}

void GainMap::refresh(const ErrorMap& errors) {
    if (m_width == 0 || m_height == 0)
        return;
    Level& finest = m_levels[0];
    std::fill(finest.error.begin(), finest.error.end(), 0);
    for (unsigned y = 0; y < m_height; ++y) {
        std::uint64_t* row = &finest.error[std::size_t(y / unsigned(finest.block)) * finest.columns];
        for (unsigned x = 0; x < m_width; ++x)
            row[x / unsigned(finest.block)] += errors.error(x, y);
    }
    // Each coarser block is four blocks of the level below.
    for (int l = 1; l < c_levels; ++l) {
        Level& level = m_levels[l];
        const Level& below = m_levels[l - 1];
        std::fill(level.error.begin(), level.error.end(), 0);
        // Blocks double per level, so block (y, x) below lands in (y/2, x/2); the column counts
        // agree because halving a ceiling division rounds up the same way.
        for (unsigned y = 0; y < below.rows; ++y)
            for (unsigned x = 0; x < below.columns; ++x)
                level.error[std::size_t(y / 2) * level.columns + x / 2] +=
                    below.error[std::size_t(y) * below.columns + x];
    }
    for (Level& level : m_levels)
        for (std::size_t b = 0; b < level.error.size(); ++b) {
            // Integer truncation drops fractions of a unit before each gain enters the running
            // sum.
            const double gain = std::max(0.0, double(level.error[b]) - level.spread[b]);
            level.before[b + 1] = level.before[b] + std::uint64_t(gain);
        }
}

std::uint64_t GainMap::gain(int level, unsigned x, unsigned y) const {
    const Level& l = m_levels[level];
    const std::size_t b = std::size_t(y / unsigned(l.block)) * l.columns + x / unsigned(l.block);
    return l.before[b + 1] - l.before[b];
}

sf::Vector2i GainMap::sample(float size, float r, float s) const {
    if (m_width == 0 || m_height == 0)
        return {0, 0};
    int l = 0;
    // The largest block not above size: size 10 stops at the 8-pixel level; any size under 8 keeps
    // the 4-pixel level.
    while (l + 1 < c_levels && float(m_levels[l + 1].block) <= size)
        ++l;
    const Level& level = m_levels[l];
    const std::size_t blocks = level.error.size();
    std::size_t b = 0;
    const std::uint64_t total = level.before.back();
    if (total == 0)
        b = std::min(blocks - 1, std::size_t(double(r) * double(blocks)));
    else {
        // Goal lies in [0, total - 1]; the first running sum above it closes block b. Gains 3, 0,
        // 5 give before 0, 3, 3, 8: goal 4 finds 8 and picks block 2, goal 2 finds 3 and picks
        // block 0, and a zero-gain block is never picked.
        const std::uint64_t goal = std::min<std::uint64_t>(std::uint64_t(double(r) * double(total)), total - 1);
        b = std::size_t(std::upper_bound(level.before.begin() + 1, level.before.end(), goal) - level.before.begin() -
                        1);
    }
    // A pixel of the block, which may be cut by the image's edge.
    const unsigned x0 = unsigned(b % level.columns) * unsigned(level.block);
    const unsigned y0 = unsigned(b / level.columns) * unsigned(level.block);
    // Edge blocks are narrower: a width of 10 with 8-pixel blocks gives the last column x0 8 and w
    // 2.
    const unsigned w = std::min(unsigned(level.block), m_width - x0),
                   h = std::min(unsigned(level.block), m_height - y0);
    // s picks one of the w * h pixels row by row; the min keeps s close to 1 inside the block.
    const unsigned i = std::min(w * h - 1, unsigned(double(s) * double(w * h)));
    return {int(x0 + i % w), int(y0 + i / w)};
}

} // namespace rux::tessly
