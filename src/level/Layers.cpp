/*
 * Combines each layer's settings with those of its chain of groups into one drawing effect, and
 * writes and reads the layer table in the level file's binary form. Layer settings are stored by z
 * order, and groups by index. A group may name only an earlier group as its parent, which keeps
 * group chains finite. Reading checks the layout, the counts, names, group indices and z values.
 * It clamps or resets bad floats, builds into a local table and replaces the caller's table only
 * on success.
 */
#include "level/Layers.hpp"
#include "level/Binary.hpp"
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rux {

namespace {

// The one layout level files use so far; a later one gets another number.
constexpr std::uint8_t c_tableLayout = 1;

// The effect starts neutral (visible, unlocked, white, no offset, parallax 1), and each layer or
// group is folded into it.
struct Effect {
    bool visible = true, locked = false;
    float colour[4] = {1.f, 1.f, 1.f, 1.f};
    sf::Vector2f offset{0.f, 0.f}, parallax{1.f, 1.f};

    // Example: a layer with opacity 0.5 inside a group with opacity 0.5, both with tint alpha 255,
    // ends with alpha 0.25. Offsets add, and parallax factors multiply.
    void add(const LayerSettings& s) {
        visible = visible && s.visible;
        locked = locked || s.locked;
        colour[0] *= s.tint.r / 255.f;
        colour[1] *= s.tint.g / 255.f;
        colour[2] *= s.tint.b / 255.f;
        colour[3] *= s.tint.a / 255.f * std::clamp(s.opacity, 0.f, 1.f);
        offset += s.offset;
        parallax.x *= s.parallax.x;
        parallax.y *= s.parallax.y;
    }

    LayerEffect result() const {
        // Each channel is rounded to the nearest byte: 0.5 gives 127.5 + 0.5, so 128.
        auto byte = [](float v) { return static_cast<sf::Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
        return {visible, locked, sf::Color(byte(colour[0]), byte(colour[1]), byte(colour[2]), byte(colour[3])), offset,
                parallax};
    }
};

// Adds the groups from `index` outwards; parents come before their children, so the walk ends.
void AddGroups(Effect& e, const std::vector<LayerSettings>& groups, std::int32_t index) {
    // The walk stops at -1 or at an index outside the group list. The step count also limits it to
    // groups.size() + 1 visits.
    for (std::size_t steps = 0; index >= 0 && std::size_t(index) < groups.size() && steps <= groups.size(); ++steps) {
        e.add(groups[std::size_t(index)]);
        index = groups[std::size_t(index)].group;
    }
}

void PutEntry(std::string& out, const LayerSettings& s) {
    PutStr(out, s.name);
    // The flags byte holds visible in bit 0 and locked in bit 1. After the name come 29 fixed
    // bytes, in the order ReadEntry reads them.
    PutU8(out, static_cast<std::uint8_t>((s.visible ? 1 : 0) | (s.locked ? 2 : 0)));
    PutF32(out, s.opacity);
    PutU8(out, s.tint.r);
    PutU8(out, s.tint.g);
    PutU8(out, s.tint.b);
    PutU8(out, s.tint.a);
    PutF32(out, s.offset.x);
    PutF32(out, s.offset.y);
    PutF32(out, s.parallax.x);
    PutF32(out, s.parallax.y);
    PutI32(out, s.group);
}

// A value a damaged file got wrong but that has an obvious right one: set right and logged.
void Mend(float& v, float fallback, float low, float high, const std::string& where, const char* what) {
    // NaN and infinity take the fallback, while finite values outside the range are clamped. For
    // example, opacity 1.5 becomes 1, and NaN opacity becomes 1.
    if (std::isfinite(v) && v >= low && v <= high) return;
    const float was = v;
    v = std::isfinite(v) ? std::clamp(v, low, high) : fallback;
    sf::err() << "Level layer table: " << where << ": " << what << " " << was << " set to " << v << std::endl;
}

// A group's parent must come before it; a layer's group is any of them.
bool ReadEntry(ByteReader& in, LayerSettings& s, std::int32_t groupLimit, bool isGroup, const std::string& where) {
    const std::string_view name = in.str();
    // The length is checked only when the string was read; a failed read is caught by the in.ok()
    // test after the other fields.
    if (in.ok() && name.size() > LayerTable::c_maxName) {
        in.fail(where + ": name longer than " + std::to_string(LayerTable::c_maxName) + " bytes");
        return false;
    }
    s.name.assign(name);
    const std::uint8_t flags = in.u8();
    s.visible = flags & 1;
    s.locked = flags & 2;
    s.opacity = in.f32();
    s.tint.r = in.u8();
    s.tint.g = in.u8();
    s.tint.b = in.u8();
    s.tint.a = in.u8();
    s.offset.x = in.f32();
    s.offset.y = in.f32();
    s.parallax.x = in.f32();
    s.parallax.y = in.f32();
    s.group = in.i32();
    if (!in.ok()) return false;
    // Groups pass their own index as groupLimit, so a group's parent must be earlier; layers may
    // use any group. The value -1 means no group.
    if (s.group < -1 || s.group >= groupLimit) {
        in.fail(where + " \"" + s.name + "\": group " + std::to_string(s.group) +
                (isGroup ? " is not an earlier group" : " does not exist"));
        return false;
    }
    const std::string who = where + " \"" + s.name + "\"";
    // Bad floats never fail the read; they are mended and logged.
    Mend(s.opacity, 1.f, 0.f, 1.f, who, "opacity");
    Mend(s.offset.x, 0.f, -1e30f, 1e30f, who, "offset x");
    Mend(s.offset.y, 0.f, -1e30f, 1e30f, who, "offset y");
    Mend(s.parallax.x, 1.f, -1e30f, 1e30f, who, "parallax x");
    Mend(s.parallax.y, 1.f, -1e30f, 1e30f, who, "parallax y");
    return true;
}

} // namespace

bool LayerSettings::isDefault() const {
    // The name is not part of this test, so a named layer counts as default when all its settings
    // are.
    return visible && !locked && opacity == 1.f && tint == sf::Color::White && offset == sf::Vector2f() &&
           parallax == sf::Vector2f(1.f, 1.f) && group == -1;
}

bool LayerSettings::operator==(const LayerSettings& o) const {
    return name == o.name && visible == o.visible && locked == o.locked && opacity == o.opacity && tint == o.tint &&
           offset == o.offset && parallax == o.parallax && group == o.group;
}

sf::Transform LayerEffect::transform(sf::Vector2f viewCentre, sf::Vector2f origin) const {
    sf::Transform t;
    // Example: with parallax 0.5 and the view centre 100 to the right of the origin, the layer
    // shifts 50 in the same direction, so it scrolls at half speed. Parallax 1 adds no shift.
    t.translate(offset.x + (1.f - parallax.x) * (viewCentre.x - origin.x),
                offset.y + (1.f - parallax.y) * (viewCentre.y - origin.y));
    return t;
}

LayerEffect LayerTable::effect(std::int8_t z) const {
    const auto it = byZ.find(z);
    // A z order with no entry gives a default-constructed LayerEffect.
    if (it == byZ.end()) return {};
    Effect e;
    e.add(it->second);
    AddGroups(e, groups, it->second.group);
    return e.result();
}

LayerEffect LayerTable::groupEffect(std::int32_t index) const {
    Effect e;
    // An index outside the group list gives the neutral effect.
    AddGroups(e, groups, index);
    return e.result();
}

std::string LayerTable::displayName(std::int8_t z) const {
    const auto it = byZ.find(z);
    if (it != byZ.end() && !it->second.name.empty()) return it->second.name;
    // Example: an unnamed layer at z -3 is shown as "Layer -3".
    return "Layer " + std::to_string(int(z));
}

bool LayerTable::operator==(const LayerTable& o) const {
    return byZ == o.byZ && groups == o.groups && parallaxOrigin == o.parallaxOrigin;
}

std::string DescribeLayer(const LayerTable& table, const LayerSettings& l) {
    std::string notes;
    // Notes are joined with ", ", so a hidden layer at half opacity gives "hidden, opacity 0.50".
    // A layer with default settings gives "".
    auto add = [&](const std::string& note) { notes += (notes.empty() ? "" : ", ") + note; };
    char text[96];
    if (!l.visible) add("hidden");
    if (l.locked) add("locked");
    if (l.opacity != 1.f) std::snprintf(text, sizeof text, "opacity %.2f", l.opacity), add(text);
    if (l.tint != sf::Color::White)
        std::snprintf(text, sizeof text, "tint #%02x%02x%02x%02x", l.tint.r, l.tint.g, l.tint.b, l.tint.a), add(text);
    if (l.offset != sf::Vector2f())
        std::snprintf(text, sizeof text, "offset %.2f, %.2f", l.offset.x, l.offset.y), add(text);
    if (l.parallax != sf::Vector2f(1.f, 1.f))
        std::snprintf(text, sizeof text, "parallax %.2f, %.2f", l.parallax.x, l.parallax.y), add(text);
    if (l.group >= 0 && std::size_t(l.group) < table.groups.size())
        add("in group \"" + table.groups[std::size_t(l.group)].name + "\"");
    return notes;
}

void PutLayerTable(std::string& out, const LayerTable& table) {
    PutU8(out, c_tableLayout);
    PutF32(out, table.parallaxOrigin.x);
    PutF32(out, table.parallaxOrigin.y);
    PutU32(out, static_cast<std::uint32_t>(table.groups.size()));
    for (const LayerSettings& g : table.groups) PutEntry(out, g);
    std::uint32_t count = 0;
    // The count uses the same test as the loop below, so it matches the number of entries written.
    for (const auto& [z, l] : table.byZ) count += !(l.name.empty() && l.isDefault());
    PutU32(out, count);
    for (const auto& [z, l] : table.byZ) {
        if (l.name.empty() && l.isDefault()) continue;
        PutI32(out, z);
        PutEntry(out, l);
    }
}

bool ReadLayerTable(ByteReader& in, LayerTable& table) {
    const std::uint8_t layout = in.u8();
    // The check runs only when the byte was read; a short read is reported by the reader itself.
    if (in.ok() && layout != c_tableLayout) {
        in.fail("layer table of unknown layout " + std::to_string(layout));
        return false;
    }
    // Everything is built here, so `table` stays unchanged when any check fails.
    LayerTable read;
    read.parallaxOrigin.x = in.f32();
    read.parallaxOrigin.y = in.f32();
    Mend(read.parallaxOrigin.x, 0.f, -1e30f, 1e30f, "layers", "parallax origin x");
    Mend(read.parallaxOrigin.y, 0.f, -1e30f, 1e30f, "layers", "parallax origin y");
    const std::uint32_t groups = in.u32();
    if (in.ok() && groups > LayerTable::c_maxGroups) {
        in.fail("layer table: " + std::to_string(groups) + " groups, more than " + std::to_string(LayerTable::c_maxGroups));
        return false;
    }
    // Each entry takes at least 33 bytes.
    if (!in.fits(groups, 33, "layer group")) return false;
    // Entries are read in index order, so each group's check against its own index allows only
    // earlier parents.
    read.groups.resize(groups);
    for (std::uint32_t i = 0; i < groups; ++i)
        if (!ReadEntry(in, read.groups[i], std::int32_t(i), true, "layer group " + std::to_string(i))) return false;
    const std::uint32_t layers = in.u32();
    // An int8 has 256 values, so there can be at most 256 distinct z orders.
    if (in.ok() && layers > 256) {
        in.fail("layer table: " + std::to_string(layers) + " layers, more than there are z orders");
        return false;
    }
    // A layer entry is a group entry plus its 4-byte z, so 33 + 4 = 37.
    if (!in.fits(layers, 37, "layer")) return false;
    for (std::uint32_t i = 0; i < layers; ++i) {
        const std::int32_t z = in.i32();
        if (in.ok() && (z < -128 || z > 127)) {
            in.fail("layer table: z order " + std::to_string(z) + " outside -128..127");
            return false;
        }
        LayerSettings s;
        if (!ReadEntry(in, s, std::int32_t(groups), false, "layer at z " + std::to_string(z))) return false;
        // A second layer on the same z order fails the read rather than replacing the first.
        if (!read.byZ.emplace(static_cast<std::int8_t>(z), std::move(s)).second) {
            in.fail("layer table: two layers on z order " + std::to_string(z));
            return false;
        }
    }
    // The caller's table changes only here, once every entry has passed its checks.
    table = std::move(read);
    return true;
}

} // namespace rux
