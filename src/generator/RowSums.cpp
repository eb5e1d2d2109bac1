#include "ddd/GL.hpp"
#include "generator/RowSums.hpp"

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
                std::copy(sum, sum + 4, entry + 4 * x);
                if (x == m_width)
                    return;
                for (int k = 0; k < 3; ++k)
                {
                    const std::int32_t t = target[4 * x + k], c = current[4 * x + k];
                    sum[k] += t;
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
                const float u = t - m_keep * c;
                error += (t - c) * (t - c);
                left += u * u;
                sum[k] += std::int32_t(std::lround(u));
            }
            sum[3] += std::int32_t(std::lround(error - left));
        }
    }

    void RowSums::update(unsigned first, unsigned count, const std::uint8_t* current)
    {
        if (first >= m_height)
            return;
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
}
