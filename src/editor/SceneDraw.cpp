// Drawing the scene: the level in z order, each layer with its settings (a hidden layer, or any
// layer but the solo one, is not drawn), with the editor's extras (hitboxes of the
// selection, vertex handles), edit mode in the edited object's own space, and the preview
// of the selected camera.
#include "editor/Scene.hpp"
#include "editor/VertexHandles.hpp"
#include "level/LevelDrawer.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cmath>

namespace rux {
namespace {
constexpr std::uint32_t c_hitboxTab = 1u << 12;

sf::Transform TransformOf(const Level::Object& o) {
    return o.transformable ? o.transformable->getTransform() : sf::Transform::Identity;
}

// Plain drawing in the object's own space.
sf::RenderStates SpaceOf(const Level::Object& o, const sf::RenderStates& outer) {
    return sf::RenderStates(outer.transform * TransformOf(o));
}
} // namespace

void Scene::DrawVertexHandles(const Object& o, sf::RenderTarget& target, sf::RenderStates states) const {
    if (!o.vertexObject) {
        sf::err() << "Object not a vertex object!" << std::endl;
        return;
    }
    // The handles sit on the vertices, which are in the object's space.
    states.transform *= TransformOf(o);
    states.texture = state.handleTexture;
    states.shader = nullptr;
    states.blendMode = sf::BlendAlpha;
    target.draw(VertexHandleIcons(*o.vertexObject, &o == EditedObject() ? state.selectedVertex : -1), states);
}

void Scene::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    states.transform *= level.getTransform();
    const Object* edited = state.editModeFlag ? EditedObject() : nullptr;
    if (edited) {
        // getInverse gives the identity for a flat transform.
        states.transform *= TransformOf(*edited).getInverse();
        if (state.hideObjectsWhenEditing) {
            target.draw(*edited, states);
            if (edited->type == ObjectType::VertexObject) DrawVertexHandles(*edited, target, states);
            if (edited->tileMap) DrawBrushPreview(*edited->tileMap, target, SpaceOf(*edited, states));
            return;
        }
    }
    const bool showHitboxes = (state.panelTabMask & c_hitboxTab) != 0;
    level.showAnimationFrames();
    LevelDrawer drawer(target, states, level.batchVertices());
    const LayerTable& layers = level.layers;
    // Parallax follows the view's centre as the level sees it, as the level draws itself.
    const sf::Vector2f centre =
        layers.empty() ? sf::Vector2f() : states.transform.getInverse().transformPoint(target.getView().getCenter());
    sf::RenderStates layerStates = states; // where the extras of the current layer go
    bool first = true, shown = true;
    std::int8_t z = 0;
    for (const Object* o : level.drawOrder()) {
        if (first || o->zOrder != z) {
            first = false;
            z = o->zOrder;
            shown = !state.soloLayer || *state.soloLayer == z;
            if (shown && !layers.empty()) {
                const LayerEffect effect = layers.effect(z);
                shown = effect.visible;
                const sf::Transform move = effect.transform(centre, layers.parallaxOrigin);
                if (shown) drawer.setLayer(move, effect.modulate);
                layerStates = states;
                layerStates.transform *= move;
            }
        }
        if (!shown || !o->visible) continue;
        drawer.draw(*o, outlineOf(*o));
        if (!IsSelected(*o)) continue;
        const bool box = showHitboxes && o->hitbox;
        const bool handles = state.editModeFlag && o->type == ObjectType::VertexObject;
        if (!box && !handles) continue;
        // The extras go on top of the object itself.
        drawer.flush();
        if (box) {
            sf::RenderStates boxStates = layerStates;
            boxStates.transform *= TransformOf(*o);
            target.draw(*o->hitbox, boxStates);
        }
        if (handles) DrawVertexHandles(*o, target, layerStates);
    }
    if (edited && edited->tileMap) {
        drawer.flush();
        DrawBrushPreview(*edited->tileMap, target, SpaceOf(*edited, states));
    }
}

void Scene::RenderCameraPreview(const Camera& camera, sf::Color background) {
    const sf::Vector2f size = camera.getSize();
    const unsigned width = std::max(1u, state.cameraPreviewWidth);
    const float aspect = size.x != 0.f ? std::abs(size.y / size.x) : 1.f;
    const auto height = static_cast<unsigned>(std::clamp(static_cast<float>(width) * aspect, 1.f, 4.f * static_cast<float>(width)));
    if (!state.cameraPreview) state.cameraPreview = std::make_unique<sf::RenderTexture>();
    if (state.cameraPreview->getSize() != sf::Vector2u(width, height) && !state.cameraPreview->create(width, height)) {
        state.cameraPreview.reset();
        return;
    }
    state.cameraPreview->clear(background);
    state.cameraPreview->setView(camera);
    state.cameraPreview->draw(*this);
    state.cameraPreview->display();
}

} // namespace rux
