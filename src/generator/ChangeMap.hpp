#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <cstdint>
#include <vector>

namespace rux::tessly {

// Where one video frame differs from the one before: a pixel counts as changed when any
// channel moved by more than the threshold, so that compression noise does not count.
// Answers for any rectangle in constant time.
class ChangeMap {
public:
    // Pictures of different sizes count as changed everywhere.
    void create(const sf::Image& before, const sf::Image& after, int threshold);

    // Share of changed pixels in the rectangle, clipped to the picture (1 when nothing is left).
    float fraction(sf::IntRect area) const;
    // Changed pixels in the whole picture.
    std::uint64_t changed() const;
    sf::Vector2u size() const { return m_size; }

private:
    sf::Vector2u m_size;
    bool m_everywhere = false;
    std::vector<std::uint32_t> m_sums; // (w + 1) x (h + 1) summed-area table
};

// Pixels whose colour differs at all between two pictures of the same size.
std::uint64_t DifferentPixels(const sf::Image& a, const sf::Image& b);

} // namespace rux::tessly
