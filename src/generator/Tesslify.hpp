#pragma once

#include <SFML/System/Vector2.hpp>

#include <array>
#include <string>
#include <string_view>

namespace rux {

// The generator's shared tables: the unit quad and the shader sources. One read-only instance
// per process; every job (Tesslify::RUXtyu) builds its own GL objects from them.
class Tesslify {
public:
    class RUXtyu;

    // The GLSL version line every generator shader starts with.
    static constexpr std::string_view c_version = "#version 420";

    static const Tesslify& Get();

    // The corners of the unit quad in drawing order: two triangles.
    const std::array<sf::Vector2f, 6>& quad() const { return m_quad; }
    const std::string& renderingVertexSource() const { return m_renderingVertex; }
    const std::string& renderingFragmentSource() const { return m_renderingFragment; }

    // The scoring program: one pass gives every candidate its best colour and the error it
    // removes (tessly::ScoreFromCounters).
    static std::string ScoringVertexSource();
    static std::string ScoringFragmentSource();
    // The row-scoring program, for shapes whose texture is one colour: one fragment per image
    // row a candidate spans, summed from tessly::RowSums.
    static std::string RowScoringVertexSource();
    static std::string RowScoringFragmentSource();

private:
    Tesslify();

    std::array<sf::Vector2f, 6> m_quad;
    std::string m_renderingVertex;
    std::string m_renderingFragment;
};

} // namespace rux
