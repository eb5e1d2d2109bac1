/*
 * Builds one textured square of side 2·c_vertexHandleExtent around each vertex of a vertex object,
 * as two triangles over a 64-pixel icon; a `selected` index matching no vertex leaves every handle
 * black.
 */
#include "editor/VertexHandles.hpp"

namespace rux {

sf::VertexArray VertexHandleIcons(const VertexObject& object, int selected) {
    // Corners run top-left, top-right, bottom-right, bottom-left, then top-left and bottom-right
    // again to close the second triangle; `pos` follows the same order.
    static const sf::Vector2f tex[6] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}, {0, 0}, {64, 64}};
    const float e = c_vertexHandleExtent;
    const std::size_t count = object.vertices.getVertexCount();
    sf::VertexArray icons(sf::Triangles, count * 6);
    for (std::size_t i = 0; i < count; ++i) {
        const sf::Vector2f p = object.vertices[i].position;
        const sf::Vector2f pos[6] = {{p.x - e, p.y - e}, {p.x + e, p.y - e}, {p.x + e, p.y + e},
                                     {p.x - e, p.y + e}, {p.x - e, p.y - e}, {p.x + e, p.y + e}};
        const sf::Color colour = static_cast<int>(i) == selected ? sf::Color::White : sf::Color::Black;
        for (std::size_t k = 0; k < 6; ++k)
            icons[i * 6 + k] = sf::Vertex(pos[k], colour, tex[k]);
    }
    return icons;
}

} // namespace rux
