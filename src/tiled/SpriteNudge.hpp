#pragma once
// Where RUX's drawing of a sprite and Tiled's disagree only because both are exactly balanced
// between two answers, an imported sprite's origin is moved a hair so that RUX picks Tiled's.
#include <SFML/System/Vector2.hpp>

namespace tiled::detail {

// How far (in texels) to move the origin of a sprite turned by `rotation` degrees and scaled by
// `scale` (negative for a flip) from the exact one.
sf::Vector2f PictureNudge(float rotation, sf::Vector2f scale);

// The origin as it was before PictureNudge, when `origin` is a nudged one on a grid of 1/32
// texel; `origin` itself otherwise.
sf::Vector2f WithoutNudge(sf::Vector2f origin, float rotation, sf::Vector2f scale);

} // namespace tiled::detail
