/*
 * Keeps per-row prefix sums of what painting a uniform shape of one alpha would change against the
 * target. It mirrors them in an integer texture on a chosen unit and reads the same table on the
 * CPU. create must run first: it sizes the table against an all-black image and uploads it whole.
 * update then re-uploads only the rows whose current pixels changed, and sumSquare scores a shape
 * from table differences.
 */
#include "gl3d/GL.hpp"
#include "generator/RowSums.hpp"
#include "generator/RowSpan.hpp"

#include <algorithm>
#include <cmath>

namespace Tessly
{
    RowSums::~RowSums()
    {
        if (m_name)
            glDeleteTextures(1, &m_name);
    }

    void RowSums::create(const std::uint8_t* target, unsigned width, unsigned height, float alpha, unsigned unit)
    {
        m_unit = unit;
        m_target = target;
        m_width = width;
        m_height = height;
        m_keep = 1.f - alpha;
        // Each row has width + 1 entries. Entry 0 stays zero and entry x sums pixels [0, x), so
        // entry x1 minus entry x0 gives any span [x0, x1).
        m_table.assign(std::size_t(width + 1) * height * 4, 0);
        const std::vector<std::uint8_t> black(std::size_t(width) * 4, 0);
        for (unsigned y = 0; y < height; ++y)
            computeRow(y, black.data());
        if (!m_name)
            glGenTextures(1, &m_name);
        glActiveTexture(GL_TEXTURE0 + m_unit);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32I, GLsizei(width + 1), GLsizei(height), 0, GL_RGBA_INTEGER, GL_INT,
                     m_table.data());
        glActiveTexture(GL_TEXTURE0);
    }

    void RowSums::computeRow(unsigned y, const std::uint8_t* current)
    {
        const std::uint8_t* target = m_target + std::size_t(y) * m_width * 4;
        std::int32_t* entry = &m_table[std::size_t(y) * (m_width + 1) * 4];
        std::int32_t sum[4] = {0, 0, 0, 0};
        if (m_keep == 0.f)
        {
            // An opaque shape replaces the pixel: u = T, all in whole numbers.
            for (unsigned x = 0;; ++x)
            {
                // Stores the sum before adding pixel x, which keeps entry x exclusive; the loop
                // runs one step past the last pixel to write entry width.
                std::copy(sum, sum + 4, entry + 4 * x);
                if (x == m_width)
                    return;
                for (int k = 0; k < 3; ++k)
                {
                    const std::int32_t t = target[4 * x + k], c = current[4 * x + k];
                    sum[k] += t;
                    // Per channel, (t - c)^2 - t^2 is the |T - C|^2 - |u|^2 term with u = T: t =
                    // 200, c = 100 adds 10000 - 40000 = -30000.
                    sum[3] += (t - c) * (t - c) - t * t;
                }
            }
        }
        for (unsigned x = 0;; ++x)
        {
            for (int k = 0; k < 4; ++k)
                entry[4 * x + k] = sum[k];
            if (x == m_width)
                break;
            float error = 0, left = 0;
            for (int k = 0; k < 3; ++k)
            {
                const float t = float(target[4 * x + k]), c = float(current[4 * x + k]);
                // With m_keep = 0.5, t = 200 and c = 100, u = 150, so the error term adds 10000 -
                // 22500 = -12500.
                const float u = t - m_keep * c;
                error += (t - c) * (t - c);
                left += u * u;
                // Each pixel's term is rounded before it is summed, so the row stays in whole
                // numbers like the opaque path.
                sum[k] += std::int32_t(std::lround(u));
            }
            sum[3] += std::int32_t(std::lround(error - left));
        }
    }

    void RowSums::update(unsigned first, unsigned count, const std::uint8_t* current)
    {
        if (first >= m_height)
            return;
        // Rows past the image are dropped: height 100, first 95 and count 10 recompute rows 95..99
        // only.
        count = std::min(count, m_height - first);
        for (unsigned i = 0; i < count; ++i)
            computeRow(first + i, current + std::size_t(i) * m_width * 4);
        glActiveTexture(GL_TEXTURE0 + m_unit);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(first), GLsizei(m_width + 1), GLsizei(count), GL_RGBA_INTEGER, GL_INT,
                        entry(0, first));
        glActiveTexture(GL_TEXTURE0);
    }

    void RowSums::sumSquare(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, std::int32_t* counters) const
    {
        std::fill(counters, counters + 6, 0);
        const float h = float(m_height), w = float(m_width);
        const float reach = std::abs(edgeA.y) + std::abs(edgeB.y);
        // A row counts when its centre y + 0.5 lies within the reach: centre.y = 10 and reach = 2
        // give rows 8 to 11.
        const int first = int(std::clamp(std::ceil(centre.y - reach - 0.5f), 0.f, h));
        const int end = int(std::clamp(std::ceil(centre.y + reach - 0.5f), float(first), h));
        std::int64_t change = 0;
        for (int y = first; y < end; ++y)
        {
            const float dy = float(y) + 0.5f - centre.y;
            float low = -1e9f, high = 1e9f;
            ClipRowToBand(edgeA, dy, low, high);
            ClipRowToBand(edgeB, dy, low, high);
            // Across, pixel x counts from the first x with x + 0.5 >= centre.x + low, and x1 stays
            // exclusive.
            const int x0 = int(std::clamp(std::ceil(centre.x + low - 0.5f), 0.f, w));
            const int x1 = int(std::clamp(std::ceil(centre.x + high - 0.5f), 0.f, w));
            if (x1 <= x0)
                continue;
            const std::int32_t* a = entry(unsigned(x0), unsigned(y));
            const std::int32_t* b = entry(unsigned(x1), unsigned(y));
            for (int k = 0; k < 3; ++k)
                counters[k] += b[k] - a[k];
            counters[3] += x1 - x0;
            change += b[3] - a[3];
        }
        // The pass splits the error change into its low 16 bits and the rest.
        counters[5] = std::int32_t(change >> 16);
        // The shift floors, so counters[4] always lands in [0, 65535]. Change = -70000 gives -2
        // and 61072, which SumsFromRows puts back as -2 * 65536 + 61072.
        counters[4] = std::int32_t(change - (change >> 16) * 65536);
    }
}
