#pragma once
// Object kind 12: a linear light gradient along +x, drawn as one textured quad.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <array>
#include <cstdint>
#include <map>

namespace rux {

// The gradient runs from full `color` at x = 0 to transparent at x = size.x.
class DirectionalLight : public sf::Transformable, public sf::Drawable {
public:
    ~DirectionalLight() override = default;

    // Gradient textures by resolution, shared by all directional lights, kept until exit.
    static std::map<std::uint16_t, sf::Texture>& LightTextures();
    // The shared gradient of `resolution` texels, made on first use.
    static const sf::Texture& getLightTexture(std::uint16_t resolution);

    std::array<sf::Vector2f, 4> corners{{{0.f, -0.5f}, {1.f, -0.5f}, {1.f, 0.5f}, {0.f, 0.5f}}}; // the quad, in units of `size`
    float intensity = 0.6f;             // alpha of the light's colour, 0..1
    sf::Color color = sf::Color::White; // the light's colour (its alpha is ignored)
    std::uint16_t resolution = 512;     // texels of the gradient (see ClampLightResolution)
    sf::Vector2f size{50.f, 50.f};      // length along +x and width of the lit area

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
};

} // namespace rux
