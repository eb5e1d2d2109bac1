#pragma once

#include <array>

namespace rux::tessly {

// Where fresh candidates' sizes come from. Early in a job large shapes pay; later only
// small ones still improve the picture, and candidates drawn larger than that are wasted
// evaluations. The range's upper end follows the largest of the last placed shapes.
class SizeRange {
public:
    SizeRange(int minSize = 3, int maxSize = 512);

    // Notes the size of a placed shape.
    void record(int size);

    // The largest size fresh candidates are drawn with now.
    float bound() const;

    // A whole-pixel size within [min, bound()] from r in [0, 1], spread evenly on a log scale
    // so that small shapes, which each cover little, are tried more often.
    float draw(float r) const;

    // How many of the last placed shapes set the range.
    static constexpr int c_window = 8;

private:
    int m_min;
    int m_max;
    std::array<int, c_window> m_recent{};
    int m_count = 0;
};

} // namespace rux::tessly
