// Picking objects with the mouse and selecting them with a box.
#include "editor/Scene.hpp"
#include "level/Collision.hpp"

#include <algorithm>
#include <optional>
#include <array>
#include <cmath>

namespace rux {
namespace {

sf::FloatRect Normalised(sf::FloatRect r) {
    if (r.width < 0) {
        r.left += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.top += r.height;
        r.height = -r.height;
    }
    return r;
}

// Strict on both axes: rectangles that only touch do not overlap.
bool Overlap(sf::FloatRect a, sf::FloatRect b) {
    a = Normalised(a);
    b = Normalised(b);
    return std::max(a.left, b.left) < std::min(a.left + a.width, b.left + b.width) &&
           std::max(a.top, b.top) < std::min(a.top + a.height, b.top + b.height);
}

// Whether the point can be inside the object's rectangle at all: one multiplication with the
// cached inverse transform, so that hovering over a large level stays cheap. Conservative (a
// small margin, and no verdict for flat transforms); the exact test decides.
bool MayContain(const sf::FloatRect& bb, const sf::Transformable& t, sf::Vector2f world) {
    const sf::Vector2f s = t.getScale();
    if (s.x == 0.f || s.y == 0.f) return true;
    const sf::Vector2f p = t.getInverseTransform().transformPoint(world);
    const float mx = 1e-3f * (std::abs(bb.width) + 1.f), my = 1e-3f * (std::abs(bb.height) + 1.f);
    const float l = std::min(bb.left, bb.left + bb.width), r = std::max(bb.left, bb.left + bb.width);
    const float top = std::min(bb.top, bb.top + bb.height), b = std::max(bb.top, bb.top + bb.height);
    return p.x >= l - mx && p.x <= r + mx && p.y >= top - my && p.y <= b + my;
}

sf::FloatRect WorldRect(const Level::Object& o) {
    return o.transformable->getTransform().transformRect(Scene::getBB(o));
}

// The main view as the layers show it: objects of a hidden or locked layer are not picked, and
// every layer is moved by its offset and parallax. Without layers nothing changes.
class LayerLens {
public:
    // With `solo`, only the objects of that layer are picked.
    LayerLens(const Level& level, std::optional<std::int8_t> solo) {
        if (solo) {
            m_blocked.fill(true);
            m_blocked[Index(*solo)] = false;
        }
        if (level.layers.empty()) return;
        const auto camera = level.objects.find(c_mainCameraName);
        const sf::Vector2f centre = camera != level.objects.end() && camera->second.camera
                                        ? camera->second.camera->getCenter() : sf::Vector2f();
        for (const auto& [z, l] : level.layers.byZ) {
            const LayerEffect e = level.layers.effect(z);
            const std::size_t i = Index(z);
            m_blocked[i] = m_blocked[i] || !e.visible || e.locked;
            m_move[i] = e.transform(centre, level.layers.parallaxOrigin).transformPoint(0.f, 0.f);
        }
    }
    bool pickable(const Level::Object& o) const { return !m_blocked[Index(o.zOrder)]; }
    // `world` in the space the object's layer is moved from.
    sf::Vector2f local(const Level::Object& o, sf::Vector2f world) const { return world - m_move[Index(o.zOrder)]; }
    sf::FloatRect local(const Level::Object& o, sf::FloatRect r) const {
        const sf::Vector2f m = m_move[Index(o.zOrder)];
        return {r.left - m.x, r.top - m.y, r.width, r.height};
    }

private:
    static std::size_t Index(std::int8_t z) { return static_cast<std::size_t>(z + 128); }
    std::array<bool, 256> m_blocked{};
    std::array<sf::Vector2f, 256> m_move{};
};

} // namespace

sf::FloatRect Scene::getBB(const Object& o) {
    if (o.sprite) {
        const sf::IntRect r = o.sprite->getTextureRect();
        return {0.f, 0.f, static_cast<float>(r.width), static_cast<float>(r.height)};
    }
    if (o.tileMap) {
        const TileMap& m = *o.tileMap;
        return {0.f, 0.f, static_cast<float>(m.count.x) * static_cast<float>(m.tileSize.x),
                static_cast<float>(m.count.y) * static_cast<float>(m.tileSize.y)};
    }
    if (o.particleSystem) {
        const ParticleSystem& p = *o.particleSystem;
        const float r = (std::min(p.startSize, p.endSize) + std::max(p.startSize, p.endSize)) * 0.5f + 5.f + p.spawnRadius;
        return {-r, -r, 2.f * r, 2.f * r};
    }
    if (o.text) return o.text->getLocalBounds();
    if (o.vertexObject) return o.vertexObject->vertices.getBounds();
    if (o.pointLight) {
        const float R = o.pointLight->radius;
        const sf::Vector2f s = o.pointLight->getScale();
        return {-s.x * R, -s.y * R, 2.f * s.x * R, 2.f * s.y * R};
    }
    if (o.directionalLight) {
        const sf::Vector2f size = o.directionalLight->size;
        const sf::Vector2f s = o.directionalLight->getScale();
        return {0.f, -0.5f * s.y * size.y, s.x * size.x, s.y * size.y};
    }
    return {0.f, 0.f, 0.f, 0.f};
}

bool Scene::SelectableInView(ObjectType kind) {
    const int k = static_cast<int>(kind);
    return k > 12 || (IsObjectKind(k) && kind != ObjectType::Camera);
}

Level::Object* Scene::ObjectAt(sf::Vector2f world, std::string* name) {
    // One pass instead of one per z layer: a later object replaces the hit only with a higher
    // z, so among equal z the first in name order wins.
    Object* hit = nullptr;
    const LayerLens lens(level, state.soloLayer);
    for (auto& [key, o] : level.objects) {
        if (!o.visible || !o.transformable || !lens.pickable(o)) continue;
        if (hit && o.zOrder <= hit->zOrder) continue;
        const sf::FloatRect bb = getBB(o);
        const sf::Vector2f at = lens.local(o, world);
        if (!MayContain(bb, *o.transformable, at)) continue;
        if (!Collision::TransformedRectangle_Point(bb, o.transformable->getTransform(), at)) continue;
        hit = &o;
        if (name) *name = key;
    }
    return hit;
}

std::vector<std::string> Scene::ObjectsAt(sf::Vector2f world) {
    std::vector<std::pair<const std::string*, const Object*>> hits;
    const LayerLens lens(level, state.soloLayer);
    for (const auto& [key, o] : level.objects) {
        if (!o.visible || !o.transformable || !lens.pickable(o)) continue;
        const sf::FloatRect bb = getBB(o);
        const sf::Vector2f at = lens.local(o, world);
        if (!MayContain(bb, *o.transformable, at)) continue;
        if (!Collision::TransformedRectangle_Point(bb, o.transformable->getTransform(), at)) continue;
        hits.emplace_back(&key, &o);
    }
    // Drawn last is hit first; among equal z the name order, as ObjectAt decides.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.second->zOrder > b.second->zOrder; });
    std::vector<std::string> names;
    names.reserve(hits.size());
    for (const auto& hit : hits) names.push_back(*hit.first);
    return names;
}

Level::Object* Scene::PickTarget(sf::Vector2f world, std::string* name) {
    const std::vector<std::string> hits = ObjectsAt(world);
    if (hits.empty()) return nullptr;
    // Clicking again where a selected object lies takes the next one below it, round to the
    // top again, so that everything stacked under the pointer can be reached.
    std::size_t target = 0;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (IsSelected(level.objects.at(hits[i]))) {
            target = (i + 1) % hits.size();
            break;
        }
    if (name) *name = hits[target];
    return &level.objects.at(hits[target]);
}

bool Scene::Pick(const PickInput& in) {
    if (state.editModeFlag) return false;
    const bool release = in.release && (in.noModifier || in.ctrlOnly);
    std::string name;
    Object* hit = PickTarget(in.world, &name);
    if (hit) {
        if (in.pressFocused && release) {
            if (!in.gizmoIdle) state.hoveredObjects.insert(hit);
            else if (!state.selection.empty() && in.ctrlOnly) SelectObjectMulti(name);
            else SelectObject(name);
        } else {
            state.hoveredObjects.insert(hit);
            if (release && in.gizmoIdle && in.noModifier) DeselectAll();
        }
    } else if (release && in.gizmoIdle && in.noModifier) {
        DeselectAll();
    }
    return release;
}

void Scene::BoxSelectBegin(sf::Vector2f world, float zoom) {
    state.boxStart = world;
    state.selectionBox.setPosition(world);
    state.selectionBox.setSize({0.f, 0.f});
    state.selectionBox.setOutlineThickness(3.f * zoom);
    state.boxSelecting = false;
}

sf::FloatRect Scene::BoxRect() const {
    // Computed from the corners rather than the shape's bounds, whose outline would grow
    // inwards for a box dragged up or left.
    const sf::Vector2f a = state.selectionBox.getPosition();
    const sf::Vector2f b = a + state.selectionBox.getSize();
    const float t = state.selectionBox.getOutlineThickness();
    const float left = std::min(a.x, b.x) - t, top = std::min(a.y, b.y) - t;
    return {left, top, std::max(a.x, b.x) + t - left, std::max(a.y, b.y) + t - top};
}

void Scene::BoxSelectDrag(sf::Vector2f world, float zoom) {
    if (!state.boxSelecting && world == state.boxStart) return;
    state.boxSelecting = true;
    state.selectionBox.setSize(world - state.boxStart);
    state.selectionBox.setOutlineThickness(3.f * zoom);
    const sf::FloatRect box = BoxRect();
    const LayerLens lens(level, state.soloLayer);
    for (auto& [name, o] : level.objects)
        if (o.visible && o.transformable && lens.pickable(o) && Overlap(lens.local(o, box), WorldRect(o)))
            state.hoveredObjects.insert(&o);
}

void Scene::BoxSelectEnd(bool ctrl) {
    if (state.boxSelecting) {
        if (!ctrl) DeselectAll();
        const sf::FloatRect box = BoxRect();
        const LayerLens lens(level, state.soloLayer);
        std::vector<std::string> hits;
        for (auto& [name, o] : level.objects)
            if (o.visible && !IsSelected(o) && o.transformable && lens.pickable(o) &&
                Overlap(lens.local(o, box), WorldRect(o)))
                hits.push_back(name);
        for (const std::string& name : hits) {
            if (state.selection.empty()) SelectObject(name);
            else SelectObjectMulti(name);
        }
    }
    state.selectionBox.setOutlineThickness(0.f);
    state.boxSelecting = false;
}

} // namespace rux
