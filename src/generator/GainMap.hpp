#pragma once

#include "generator/ErrorMap.hpp"

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <vector>

namespace rux::tessly {

// Where a shape of a given size would help most: per block of the image, the error a block
// painted in one colour would remove, which is the current error less the target's own
// spread there. Fine texture (fur, foliage) keeps a large error that no shape of that size
// can remove; drawing candidates by the plain error would crowd them there.
class GainMap {
public:
    // Blocks of 4, 8, ... pixels a side, one map per block size.
    static constexpr int c_levels = 5;
    static constexpr int c_smallestBlock = 4;

    // Takes the target's spread per block.
    void reset(const sf::Image& target);

    // Recomputes every block's gain from the current errors.
    void refresh(const ErrorMap& errors);

    // A pixel of a block drawn with probability proportional to its gain, among the blocks
    // of the largest size not above `size`, from r and s in [0, 1). With no gain anywhere
    // at that size, the block that r picks uniformly.
    sf::Vector2i sample(float size, float r, float s) const;

    // The gain of the block of `level` holding pixel (x, y), in (0..255)^2 units.
    std::uint64_t gain(int level, unsigned x, unsigned y) const;

private:
    struct Level {
        int block = 0;
        unsigned columns = 0, rows = 0;
        std::vector<double> spread;        // sum of |T - mean T|^2 per block
        std::vector<std::uint64_t> error;  // sum of the current error per block
        std::vector<std::uint64_t> before; // running sums of the gains, one more entry than blocks
    };

    unsigned m_width = 0;
    unsigned m_height = 0;
    Level m_levels[c_levels];
};

} // namespace rux::tessly
