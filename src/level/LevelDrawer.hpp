#pragma once
// Draws level objects one after another, as Level::draw does, at a lower cost per object:
//
// - an object that lies entirely outside the target's view (its drawn rectangle, widened by
//   its selection outline when it has one) is skipped. Sprites, texts, tile maps and vertex
//   objects are culled; particle systems, lights and anything drawn through a vertex shader
//   (the object's own or the caller's) always go to the target.
// - consecutive sprites with the same texture and blend mode, without a shader of their own
//   and without an outline to draw, are collected and submitted as one vertex array.
//
// The order of the objects stays the order of the calls, and each batched sprite's corners
// are computed exactly as the graphics library computes them when it draws a single sprite,
// so the pixels are the same as drawing every object on its own.
//
//   LevelDrawer drawer(target, states, scratch);
//   for (const Level::Object* o : order) drawer.draw(*o);
//   drawer.flush();   // also done by the destructor
#include "level/Level.hpp"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <vector>

namespace sf {
class RenderTarget;
class Shader;
class Texture;
} // namespace sf

namespace rux {

class LevelDrawer {
public:
    // Draws onto `target` with `states` (the level's transform already in it). `scratch` holds
    // the batched vertices; the caller keeps it between frames so that a frame allocates nothing.
    LevelDrawer(sf::RenderTarget& target, const sf::RenderStates& states, std::vector<sf::Vertex>& scratch);
    // Submits what is still collected.
    ~LevelDrawer();
    LevelDrawer(const LevelDrawer&) = delete;
    LevelDrawer& operator=(const LevelDrawer&) = delete;

    // Draws `object` with `outline` on top, or adds it to the sprites collected so far.
    // Hidden objects and cameras draw nothing.
    void draw(const Level::Object& object, Level::Outline outline = Level::Outline::None);
    // Submits the collected sprites; call before drawing anything else onto the target.
    void flush();
    // Draws the objects that follow moved by `move` (inside the level's transform) and with
    // `modulate` multiplied into their colours: the settings of the layer they are in. Objects
    // with a shader of their own keep their colours.
    void setLayer(const sf::Transform& move, sf::Color modulate);
    // Whether `shader` is the one that multiplies a layer's colour in (it moves no vertex).
    static bool isLayerShader(const sf::Shader* shader);

    // Whether `object`, drawn with `outline`, is a sprite that can share a vertex array with
    // its neighbours.
    static bool batchable(const Level::Object& object, Level::Outline outline);

private:
    bool outsideView(const Level::Object& object, Level::Outline outline) const;
    // Draws a non-batched object with the layer's colour multiplied in.
    void drawModulated(const Level::Object& object);

    sf::RenderTarget& m_target;
    sf::RenderStates m_states;
    sf::Transform m_base;                     // the level's transform, before any layer's move
    sf::Color m_modulate = sf::Color::White;  // the current layer's colour
    std::vector<sf::Vertex>& m_vertices;
    const sf::Texture* m_texture = nullptr;
    sf::BlendMode m_blendMode;
    // The view's visible area in world coordinates (after m_states' transform), widened by
    // the outline margin; nothing is culled while m_cull is false.
    sf::FloatRect m_visible;
    sf::Vector2f m_outlinePad; // how far the outline reaches out, in an object's own units
    bool m_cull = false;
};

} // namespace rux
