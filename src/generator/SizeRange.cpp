#include "generator/SizeRange.hpp"

#include <algorithm>
#include <cmath>

namespace rux::tessly {

SizeRange::SizeRange(int minSize, int maxSize) : m_min(minSize), m_max(std::max(minSize, maxSize)) {}

void SizeRange::record(int size) {
    m_recent[m_count % c_window] = size;
    ++m_count;
}

float SizeRange::bound() const {
    if (m_count < c_window)
        return float(m_max);
    // Twice the largest recent winner leaves room for a larger shape to win again.
    const int largest = *std::max_element(m_recent.begin(), m_recent.end());
    return float(std::clamp(2 * largest, std::min(m_min + 2, m_max), m_max));
}

float SizeRange::draw(float r) const {
    const float low = float(m_min), high = bound();
    const float size = std::trunc(low * std::pow((high + 1.f) / low, r));
    return std::clamp(size, low, high);
}

} // namespace rux::tessly
