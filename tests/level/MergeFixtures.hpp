/*
 * Builds the level that every merge and diff test starts from, and edits of it as closures that
 * change a Level in place. Base() makes a fresh level with an 8 x 8 tile map "Ground", the sprites
 * "Hero" and "Door" sharing the texture tiles.png, and the point light "Lamp". Edited() applies a
 * list of edits, in order, to a new Base(). Each edit finds its object by name with at(), so an
 * edit that names an object an earlier edit removed or renamed throws std::out_of_range. Base()
 * also turns on the library's process-wide headless switch, and Saved() gives the binary form for
 * byte-equal checks.
 */
#pragma once
// A small level and edits of it, for the tests of diffs and merges.
#include "level/Graphics.hpp"
#include "level/Level.hpp"
#include "level/ObjectFields.hpp"
#include <functional>
#include <string>
#include <vector>

namespace testing_rux {

using rux::CustomProperty;
using rux::Level;
using rux::ObjectType;
using rux::TileMap;

using Edit = std::function<void(Level&)>;

// Returns the asset for path, creating it on first use. Later calls return the same asset, so
// every textured object shares one.
inline Level::AssetObject& Texture(Level& l, const char* path) {
    Level::AssetObject& a = l.assets[path];
    a.type = ObjectType::Texture;
    a.path = path;
    return a;
}

// Cameras and point lights get no texture, and the position is set only when the kind gives the
// object a transformable.
inline Level::Object& Add(Level& l, const std::string& name, ObjectType kind, sf::Vector2f at = {}) {
    Level::Object& o = l.objects[name];
    rux::MakeObjectKind(o, kind);
    if (kind != ObjectType::Camera && kind != ObjectType::PointLight) o.texture = &Texture(l, "tiles.png");
    if (o.transformable) o.transformable->setPosition(at);
    return o;
}

// An 8 x 8 tile map, two sprites (one with a property) and a light.
inline Level Base() {
    rux::Graphics::setHeadless(true);
    Level l;
    Level::Object& map = Add(l, "Ground", ObjectType::TileMap);
    map.tileMap->count = {8, 8};
    map.tileMap->ResizeBuffer();
    // Row 7 is filled with id 1, so a paint that reaches that row changes cells that are not zero.
    for (unsigned x = 0; x < 8; ++x) map.tileMap->setTile(x, 7, 1);
    Add(l, "Hero", ObjectType::Sprite, {10, 10});
    Level::Object& door = Add(l, "Door", ObjectType::Sprite, {50, 10});
    CustomProperty leads;
    leads.name = "leads to";
    leads.text = "Cellar";
    door.setProperty(leads);
    Add(l, "Lamp", ObjectType::PointLight, {30, 30});
    return l;
}

inline Level Edited(const std::vector<Edit>& edits) {
    Level l = Base();
    for (const Edit& e : edits) e(l);
    return l;
}

inline Edit Move(const char* name, float x, float y) {
    return [=](Level& l) { l.objects.at(name).transformable->setPosition(x, y); };
}
// Fills w columns from x0 and h rows from y0 of Ground: Paint(2, 2, 2, 3, 4) sets the 6 cells at x
// 2..3, y 2..4 to id 4.
inline Edit Paint(unsigned x0, unsigned y0, unsigned w, unsigned h, std::uint16_t id) {
    return [=](Level& l) {
        for (unsigned x = x0; x < x0 + w; ++x)
            for (unsigned y = y0; y < y0 + h; ++y) l.objects.at("Ground").tileMap->setTile(x, y, id);
    };
}
inline Edit Property(const char* object, const char* name, std::int64_t value) {
    return [=](Level& l) {
        CustomProperty p;
        p.name = name;
        p.type = CustomProperty::Type::Integer;
        p.integer = value;
        l.objects.at(object).setProperty(p);
    };
}
inline Edit Unproperty(const char* object, const char* name) {
    return [=](Level& l) { l.objects.at(object).removeProperty(name); };
}
// Every added object is named "Coin", so Coin(3) and Coin(4) on two sides add one name with two
// different positions.
inline Edit Coin(float x) {
    return [=](Level& l) { Add(l, "Coin", ObjectType::Sprite, {x, 0}); };
}
inline Edit Remove(const char* name) {
    return [=](Level& l) { l.objects.erase(name); };
}
inline Edit Rename(const char* from, const char* to) {
    return [=](Level& l) {
        // Moves the node under the new key, keeping the same object rather than making a copy.
        auto node = l.objects.extract(from);
        node.key() = to;
        l.objects.insert(std::move(node));
    };
}
inline Edit Recolour(const char* name, float g) {
    // Changes only the green channel.
    return [=](Level& l) { l.objects.at(name).color.y = g; };
}
inline Edit Grow(unsigned w, unsigned h) {
    return [=](Level& l) {
        TileMap& m = *l.objects.at("Ground").tileMap;
        m.count = {w, h};
        // The buffer is resized after count changes, so it follows the new size.
        m.ResizeBuffer();
    };
}
inline Edit Smooth() {
    return [](Level& l) { l.assets.at("tiles.png").smooth = true; };
}

inline std::string Saved(const Level& l) {
    std::string out;
    l.saveToMemory(out);
    return out;
}

} // namespace testing_rux
