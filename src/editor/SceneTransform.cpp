/*
 * Moves, turns and scales every selected object that has a transformable, and finds the
 * transformable the gizmo should act on.
 */
#include "editor/Scene.hpp"

namespace rux {

void Scene::moveSelected(sf::Vector2f offset) {
    for (Object* o : getSelectedObjects())
        if (o->transformable)
            o->transformable->move(offset);
}

void Scene::rotateSelected(float degrees) {
    for (Object* o : getSelectedObjects())
        if (o->transformable)
            o->transformable->rotate(degrees);
}

void Scene::scaleSelected(sf::Vector2f factor) {
    for (Object* o : getSelectedObjects())
        if (o->transformable)
            o->transformable->scale(factor);
}

sf::Transformable* Scene::SelectionTransformable() {
    // The selection is walked from its newest entry back, so the most recently selected object
    // with a transformable wins; assets, names gone from the level and objects without a
    // transformable are skipped.
    for (auto it = state.selection.rbegin(); it != state.selection.rend(); ++it) {
        if (IsAssetKind(static_cast<int>(it->second)))
            continue;
        const auto found = level.objects.find(it->first);
        if (found != level.objects.end() && found->second.transformable)
            return found->second.transformable;
    }
    return nullptr;
}

} // namespace rux
