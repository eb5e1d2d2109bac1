#pragma once
// Named drawing layers: a layer gives one z order a name and settings that apply to every
// object drawn at that z order; groups of layers pass their own settings on to what they hold.
// A level without any entry draws exactly as one where every z order has the defaults.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rux {

class ByteReader;

// How a layer, or a group of layers, shows the objects it holds.
struct LayerSettings {
    std::string name;                  // the name users see; empty for an unnamed layer
    bool visible = true;               // hidden layers and groups draw nothing
    bool locked = false;               // an editor does not pick or move the objects of a locked layer
    float opacity = 1.f;               // 0..1, multiplies the alpha of everything the layer draws
    sf::Color tint = sf::Color::White; // multiplies the colour (and alpha) of everything the layer draws
    sf::Vector2f offset{0.f, 0.f};     // moves everything the layer draws, in level units
    sf::Vector2f parallax{1.f, 1.f};   // how the layer follows the view: 1 with the level, 0 fixed to the camera
    std::int32_t group = -1;           // index in LayerTable::groups of the group holding it, -1 for none

    // Whether every setting but the name has its default value and it is in no group.
    bool isDefault() const;
    // Same name and settings.
    bool operator==(const LayerSettings& other) const;
    // Different name or settings.
    bool operator!=(const LayerSettings& other) const { return !(*this == other); }
};

// What a layer's settings and those of the groups around it come to when drawing.
struct LayerEffect {
    bool visible = true;                  // the layer and every group around it are visible
    bool locked = false;                  // the layer or a group around it is locked
    sf::Color modulate = sf::Color::White; // tint with its alpha times the opacity, all groups multiplied in
    sf::Vector2f offset{0.f, 0.f};        // the sum of the offsets
    sf::Vector2f parallax{1.f, 1.f};      // the product of the parallax factors

    // The move the layer's objects get when the view's centre is at `viewCentre`: the offset
    // plus (1 - parallax) times how far the centre lies from `origin`.
    sf::Transform transform(sf::Vector2f viewCentre, sf::Vector2f origin) const;
};

// The layers of a level: settings by z order, the groups they are in, and the point at which
// parallax layers show at their own place.
struct LayerTable {
    // Longest name a file may give a layer or group, in bytes.
    static constexpr std::size_t c_maxName = 256;
    // Most groups a file may hold.
    static constexpr std::size_t c_maxGroups = 1024;

    std::map<std::int8_t, LayerSettings> byZ; // the named or set-up layers, by z order
    std::vector<LayerSettings> groups;        // groups; a group's `group` is its parent, always an earlier index
    sf::Vector2f parallaxOrigin{0.f, 0.f};    // where the view's centre must be for parallax layers to show unmoved

    // Whether there is no layer and no group (the level then saves without a layer table).
    bool empty() const { return byZ.empty() && groups.empty(); }
    // The settings of the layer at `z`, and of the groups it is in, combined.
    LayerEffect effect(std::int8_t z) const;
    // The effect of the group at `index` and the groups around it.
    LayerEffect groupEffect(std::int32_t index) const;
    // The layer's name, or "Layer Z" for a z order no layer names.
    std::string displayName(std::int8_t z) const;
    // Same layers, groups and origin.
    bool operator==(const LayerTable& other) const;
    // Different layers, groups or origin.
    bool operator!=(const LayerTable& other) const { return !(*this == other); }
};

// What `settings` has other than the defaults, for people: "hidden, opacity 0.50, tint
// #ff8000c8, offset 3.00, 4.00, in group "World"" ("" when all are defaults).
std::string DescribeLayer(const LayerTable& table, const LayerSettings& settings);

// Appends the table as level files store it: the parallax origin, the groups, then the layers
// with their z orders. Entries that are all defaults are left out.
void PutLayerTable(std::string& out, const LayerTable& table);
// Reads what PutLayerTable wrote. Two layers on one z order, an over-long name, an unknown
// group or a group inside a later one fail `in`; an opacity outside 0..1, an offset or
// parallax that is not a finite number are set right with a line on sf::err().
bool ReadLayerTable(ByteReader& in, LayerTable& table);

} // namespace rux
