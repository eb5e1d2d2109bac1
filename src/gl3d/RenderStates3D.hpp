#pragma once
// What one draw call uses besides its vertices: blend mode, transform, texture, program.
#include "gl3d/Transform3D.hpp"

#include <SFML/Graphics/BlendMode.hpp>

namespace rux::gl3d {

class Texture3D;
class Shader3D;

struct RenderStates3D {
    enum CoordinateType { Normalized, Pixels };

    sf::BlendMode blendMode = sf::BlendAlpha;
    Transform3D transform;
    const Texture3D* texture = nullptr;
    Shader3D* shader = nullptr;
    CoordinateType coordinateType = Pixels;
};

} // namespace rux::gl3d
