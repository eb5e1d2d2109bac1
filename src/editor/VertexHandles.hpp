#pragma once
// The handles the editor draws on a vertex object's vertices while its vertices are edited.
#include "level/VertexObject.hpp"

#include <SFML/Graphics/VertexArray.hpp>

namespace rux {

// Half the side of a handle, in the object's units.
inline constexpr float c_vertexHandleExtent = 2.82842f;

// One small square per vertex (six vertices, two triangles, texture coordinates over a 64-pixel
// icon), in the object's space; black, the one of vertex `selected` white.
sf::VertexArray VertexHandleIcons(const VertexObject& object, int selected);

} // namespace rux
