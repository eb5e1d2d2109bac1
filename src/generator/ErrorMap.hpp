#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <cstdint>
#include <vector>

namespace rux::tessly {

// The squared error of every pixel of the current image against the target, kept up to
// date region by region, so that the search can tell where the picture is still wrong.
class ErrorMap {
public:
    // Starts from an all-black current image.
    void reset(const sf::Image& target);

    // Takes the current image's pixels of `area` (RGBA bytes, rows of area.width pixels,
    // first row = image row area.top) and refreshes the error there.
    void update(const sf::IntRect& area, const std::uint8_t* rgba);

    // A pixel drawn with probability proportional to its error, from r in [0, 1). With no
    // error left anywhere, the pixel that r picks uniformly.
    sf::Vector2i sample(float r) const;

    std::uint64_t total() const { return m_total; }
    std::uint32_t error(unsigned x, unsigned y) const { return m_error[std::size_t(y) * m_width + x]; }

private:
    void sumRow(unsigned y);

    unsigned m_width = 0;
    unsigned m_height = 0;
    std::vector<std::uint8_t> m_target; // RGBA
    std::vector<std::uint32_t> m_error;
    std::vector<std::uint64_t> m_rowError;
    std::vector<std::uint64_t> m_rowsBefore; // prefix sums of m_rowError, one more entry than rows
    std::uint64_t m_total = 0;
};

} // namespace rux::tessly
