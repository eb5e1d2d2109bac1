#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <vector>

namespace rux::tessly {

// Running sums along every row of what painting a uniform shape would change there, so that
// a shape can be scored by its rows rather than its pixels. For a shape texel of alpha a,
// painting colour c turns the current pixel C into a t c + (1 - a) C; with u = T - (1 - a) C
// entry x of row y holds, over the pixels left of x:
//   [0..2] the sum of u_k (bytes)   [3] the sum of |T - C|^2 - |u|^2 ((0..255)^2 units)
// The table lives in an integer texture of (width + 1) x height texels, row y = image row y.
class RowSums {
public:
    RowSums() = default;
    ~RowSums();
    RowSums(const RowSums&) = delete;
    RowSums& operator=(const RowSums&) = delete;

    // Sizes the table for a target of RGBA pixels (kept by the caller) and a shape of alpha
    // `alpha` (0..1), with an all-black current image, and binds its texture to texture unit
    // `unit`. Needs a current context.
    void create(const std::uint8_t* target, unsigned width, unsigned height, float alpha, unsigned unit);

    // Recomputes rows [first, first + count) from the current image's full rows (RGBA, first
    // row = image row `first`) and uploads them.
    void update(unsigned first, unsigned count, const std::uint8_t* current);

    // The counters the row pass adds for the square centre + s edgeA + r edgeB (s, r in
    // [-1, 1], image pixels), computed here from the table, so that a few shapes are scored
    // without a GPU pass. Fills counters[0..5] as tessly::SumsFromRows reads them.
    void sumSquare(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, std::int32_t* counters) const;

    unsigned texture() const { return m_name; }
    // Entry x of row y, four values.
    const std::int32_t* entry(unsigned x, unsigned y) const {
        return &m_table[(std::size_t(y) * (m_width + 1) + x) * 4];
    }

private:
    void computeRow(unsigned y, const std::uint8_t* current);

    const std::uint8_t* m_target = nullptr;
    unsigned m_width = 0;
    unsigned m_height = 0;
    float m_keep = 0;
    unsigned m_unit = 0; // 1 - alpha: the share of the current pixel painting leaves
    std::vector<std::int32_t> m_table;
    unsigned m_name = 0;
};

} // namespace rux::tessly
