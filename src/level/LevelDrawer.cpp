#include "level/LevelDrawer.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>

#include <cmath>

namespace rux {
namespace {

// How far outside its rectangle (widened by the outline) an object may colour pixels: the
// width of a line and rasterisation.
constexpr float c_marginPixels = 2.f;

bool finite(const sf::FloatRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Closed intervals: a rectangle of zero width still has an outline to show.
bool overlap(const sf::FloatRect& a, const sf::FloatRect& b) {
    return a.left <= b.left + b.width && b.left <= a.left + a.width && a.top <= b.top + b.height &&
           b.top <= a.top + a.height;
}

// Multiplies the layer's colour into whatever an object draws; `textured` says whether the
// draw binds a texture (sampling none would give black).
const char* const c_layerFragment = R"(
uniform sampler2D texture;
uniform float textured;
uniform vec4 modulate;
void main() {
    vec4 colour = gl_Color;
    if (textured > 0.5) colour *= texture2D(texture, gl_TexCoord[0].xy);
    gl_FragColor = colour * modulate;
}
)";

sf::Shader* s_layerShader = nullptr;

// Compiled on first use; null where shaders are not available, and layers then draw without
// their colour.
sf::Shader* LayerShader() {
    static sf::Shader* const shader = [] {
        if (!sf::Shader::isAvailable()) return static_cast<sf::Shader*>(nullptr);
        static sf::Shader program;
        if (!program.loadFromMemory(c_layerFragment, sf::Shader::Fragment)) return static_cast<sf::Shader*>(nullptr);
        program.setUniform("texture", sf::Shader::CurrentTexture);
        return &program;
    }();
    s_layerShader = shader;
    return shader;
}

bool DrawsTextured(const Level::Object& o) {
    if (o.sprite) return o.sprite->getTexture() != nullptr;
    if (o.tileMap) return o.tileMap->texture != nullptr;
    if (o.text) return true;
    if (o.vertexObject) return o.vertexObject->texture != nullptr;
    if (o.particleSystem) return o.particleSystem->texture != nullptr;
    return o.pointLight || o.directionalLight;
}

} // namespace

bool LevelDrawer::isLayerShader(const sf::Shader* shader) { return shader && shader == s_layerShader; }

void LevelDrawer::setLayer(const sf::Transform& move, sf::Color modulate) {
    flush();
    m_states.transform = m_base * move;
    m_modulate = modulate;
}

void LevelDrawer::drawModulated(const Level::Object& o) {
    sf::Shader* shader = o.shader ? nullptr : LayerShader();
    if (!shader) {
        m_target.draw(o, m_states);
        return;
    }
    shader->setUniform("modulate", sf::Glsl::Vec4(m_modulate));
    shader->setUniform("textured", DrawsTextured(o) ? 1.f : 0.f);
    sf::RenderStates states = m_states;
    states.shader = shader;
    m_target.draw(o, states);
}

LevelDrawer::LevelDrawer(sf::RenderTarget& target, const sf::RenderStates& states, std::vector<sf::Vertex>& scratch)
    : m_target(target), m_states(states), m_base(states.transform), m_vertices(scratch) {
    m_vertices.clear();
    // A shader handed in by the caller may move vertices anywhere.
    if (states.shader) return;
    const sf::View& view = target.getView();
    const sf::FloatRect area = view.getInverseTransform().transformRect({-1.f, -1.f, 2.f, 2.f});
    const sf::IntRect port = target.getViewport(view);
    if (port.width <= 0 || port.height <= 0 || !finite(area)) return;
    const float mx = c_marginPixels * area.width / static_cast<float>(port.width);
    const float my = c_marginPixels * area.height / static_cast<float>(port.height);
    m_visible = {area.left - mx, area.top - my, area.width + 2.f * mx, area.height + 2.f * my};
    // The outline's outermost strip lies two target pixels out, measured in the object's own
    // units (Level::Object's outline rule), so the object's scale stretches it.
    const sf::Vector2u size = target.getSize();
    m_outlinePad = {2.f * std::abs(view.getSize().x) / static_cast<float>(size.x),
                    2.f * std::abs(view.getSize().y) / static_cast<float>(size.y)};
    m_cull = finite(m_visible) && std::isfinite(m_outlinePad.x) && std::isfinite(m_outlinePad.y);
}

LevelDrawer::~LevelDrawer() { flush(); }

bool LevelDrawer::batchable(const Level::Object& o, Level::Outline outline) {
    return o.sprite && o.sprite->getTexture() && !o.shader && outline == Level::Outline::None;
}

bool LevelDrawer::outsideView(const Level::Object& o, Level::Outline outline) const {
    if (!m_cull || !o.transformable || o.vertexShader) return false;
    sf::FloatRect local;
    if (o.sprite) {
        local = o.sprite->getLocalBounds();
    } else if (o.text) {
        // Underline and strike-through lines may lie outside the glyphs' bounds.
        const float pad = 0.5f * static_cast<float>(o.text->getCharacterSize());
        local = o.text->getLocalBounds();
        local = {local.left - pad, local.top - pad, local.width + 2.f * pad, local.height + 2.f * pad};
    } else if (o.tileMap || o.vertexObject) {
        if (!o.getOutlineRect(local)) return false;
    } else {
        return false;
    }
    if (outline != Level::Outline::None)
        local = {local.left - m_outlinePad.x, local.top - m_outlinePad.y, local.width + 2.f * m_outlinePad.x,
                 local.height + 2.f * m_outlinePad.y};
    sf::Transform transform = m_states.transform;
    transform *= o.transformable->getTransform();
    const sf::FloatRect bounds = transform.transformRect(local);
    return finite(bounds) && !overlap(bounds, m_visible);
}

void LevelDrawer::draw(const Level::Object& o, Level::Outline outline) {
    if (!o.visible || o.camera || outsideView(o, outline)) return;
    if (!batchable(o, outline)) {
        flush();
        if (m_modulate == sf::Color::White) m_target.draw(o, m_states);
        else drawModulated(o);
        o.drawOutline(m_target, m_states, outline);
        return;
    }
    const sf::Sprite& sprite = *o.sprite;
    if (!m_vertices.empty() && (sprite.getTexture() != m_texture || !(o.blendMode == m_blendMode))) flush();
    m_texture = sprite.getTexture();
    m_blendMode = o.blendMode;

    // The corners as sf::Sprite lays them out, moved by the same combined transform the
    // graphics library applies when it draws a lone sprite (it transforms up to four vertices
    // itself): the batch rasterises to the very same pixels.
    const sf::FloatRect bounds = sprite.getLocalBounds();
    const sf::IntRect rect = sprite.getTextureRect();
    const float left = static_cast<float>(rect.left);
    const float right = left + static_cast<float>(rect.width);
    const float top = static_cast<float>(rect.top);
    const float bottom = top + static_cast<float>(rect.height);
    sf::Transform transform = m_states.transform;
    transform *= sprite.getTransform();
    const sf::Color color = sprite.getColor() * m_modulate;
    const sf::Vertex corner[4] = {
        {transform.transformPoint(0.f, 0.f), color, {left, top}},
        {transform.transformPoint(0.f, bounds.height), color, {left, bottom}},
        {transform.transformPoint(bounds.width, 0.f), color, {right, top}},
        {transform.transformPoint(bounds.width, bounds.height), color, {right, bottom}},
    };
    // The strip's two triangles, in the vertex order the strip gives them.
    for (const int i : {0, 1, 2, 2, 1, 3}) m_vertices.push_back(corner[i]);
}

void LevelDrawer::flush() {
    if (m_vertices.empty()) return;
    sf::RenderStates batch = m_states;
    batch.transform = sf::Transform::Identity;
    batch.texture = m_texture;
    batch.blendMode = m_blendMode;
    m_target.draw(m_vertices.data(), m_vertices.size(), sf::Triangles, batch);
    m_vertices.clear();
}

} // namespace rux
