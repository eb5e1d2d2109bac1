/*
 * Answers questions about a world's layout and files: finding levels by name, finding which levels
 * touch or overlap one, the rectangle around them all, where a level's file lies and how to load
 * it, and renaming. Free functions size a level from its content and keep "Level/Object" reference
 * texts in object properties in step with renames of levels and objects. Rectangle sums run on
 * 64-bit Edges, so a position plus a size cannot overflow.
 */
#include "level/World.hpp"
#include "level/Level.hpp"
#include <SFML/System/FileInputStream.hpp>
#include <algorithm>
#include <climits>
#include <cmath>

namespace rux {

const char* WorldSideName(WorldSide side) {
    switch (side) {
    case WorldSide::Left: return "left";
    case WorldSide::Right: return "right";
    case WorldSide::Top: return "top";
    case WorldSide::Bottom: return "bottom";
    case WorldSide::Overlap: return "overlap";
    }
    return "?";
}

const WorldLevel* World::find(const std::string& name) const {
    for (const WorldLevel& l : levels)
        if (l.name == name) return &l;
    return nullptr;
}

WorldLevel* World::find(const std::string& name) {
    // Reuses the const search. Casting the constness away is sound, since this overload is only
    // reachable on a non-const World.
    return const_cast<WorldLevel*>(static_cast<const World*>(this)->find(name));
}

namespace {

// Edges as 64-bit numbers: positions and sizes near the int limits must not overflow.
struct Edges {
    long long left, top, right, bottom;
    explicit Edges(const WorldLevel& l)
        : left(l.position.x), top(l.position.y), right(left + l.size.x), bottom(top + l.size.y) {}
};

} // namespace

std::vector<WorldNeighbour> World::neighbours(const std::string& name) const {
    std::vector<WorldNeighbour> out;
    const WorldLevel* self = find(name);
    if (!self || self->size.x <= 0 || self->size.y <= 0) return out;
    const Edges a(*self);
    for (const WorldLevel& other : levels) {
        // A level without area is never a neighbour, whichever side of the test it is on.
        if (&other == self || other.size.x <= 0 || other.size.y <= 0) continue;
        const Edges b(other);
        // Strict comparisons mean ranges that only meet at an end share no length. A level at x
        // 100..200 does not span x with one at 0..100, so it can only be a Left or Right
        // neighbour.
        const bool spanX = a.left < b.right && b.left < a.right; // the x ranges share length
        const bool spanY = a.top < b.bottom && b.top < a.bottom;
        // Overlap is tested first. The side cases each need a shared span on the other axis, so a
        // level meeting only at a corner, with both spans false, is skipped.
        if (spanX && spanY) out.push_back({other.name, WorldSide::Overlap});
        else if (spanY && b.right == a.left) out.push_back({other.name, WorldSide::Left});
        else if (spanY && b.left == a.right) out.push_back({other.name, WorldSide::Right});
        else if (spanX && b.bottom == a.top) out.push_back({other.name, WorldSide::Top});
        else if (spanX && b.top == a.bottom) out.push_back({other.name, WorldSide::Bottom});
    }
    return out;
}

sf::IntRect World::bounds() const {
    if (levels.empty()) return {};
    // Levels at x -10 with width 20 and at x 50 with width 10 give left -10 and right 60, so the
    // width is 70.
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    for (const WorldLevel& l : levels) {
        const Edges e(l);
        left = std::min(left, e.left), top = std::min(top, e.top);
        right = std::max(right, e.right), bottom = std::max(bottom, e.bottom);
    }
    // Results beyond int range are clamped to its limits rather than wrapped.
    auto clamp = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return {clamp(left), clamp(top), clamp(right - left), clamp(bottom - top)};
}

bool World::move(const std::string& name, sf::Vector2i position) {
    WorldLevel* l = find(name);
    if (!l) return false;
    l->position = position;
    return true;
}

std::filesystem::path World::levelPath(const std::string& name) const {
    const WorldLevel* l = find(name);
    if (!l) return {};
    // An absolute file path, or a world without a folder, is used unchanged.
    return l->file.is_absolute() || folder.empty() ? l->file : folder / l->file;
}

bool World::loadLevel(const std::string& name, Level& level, std::string& error) const {
    const std::filesystem::path file = levelPath(name);
    if (file.empty()) {
        error = "no level named \"" + name + "\"";
        return false;
    }
    sf::FileInputStream stream;
    if (!stream.open(file.string())) {
        error = file.string() + ": cannot open the file";
        return false;
    }
    if (!level.loadFromStream(stream, project)) {
        // A loader failure without its own message reads "cannot read".
        error = file.string() + ": " + (level.getLoadError().empty() ? "cannot read" : level.getLoadError());
        return false;
    }
    return true;
}

bool World::rename(const std::string& from, const std::string& to, std::string& error) {
    WorldLevel* l = find(from);
    if (!l) {
        error = "no level named \"" + from + "\"";
        return false;
    }
    if (!ValidLevelName(to)) {
        error = "\"" + to + "\" cannot name a level";
        return false;
    }
    // Renaming a level to its own name passes this check.
    if (from != to && find(to)) {
        error = "a level named \"" + to + "\" exists already";
        return false;
    }
    // The project's own level is the entry whose file is exactly "<project folder name>.rux"
    // relative to the world folder.
    if (!project.empty() && l->file == std::filesystem::path(project.filename().string() + ".rux")) {
        error = "the project's own level takes the project's name";
        return false;
    }
    l->name = to;
    // Keeps the file's folder and extension, so "levels/cave.rux" renamed to "mine" becomes
    // "levels/mine.rux".
    l->file.replace_filename(to + l->file.extension().string());
    return true;
}

bool ValidLevelName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Rejects both path separators, control characters below 0x20 and DEL.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

namespace {

// A whole number an imported level's main camera keeps under `name` (the map's size in tiles
// and its grid, kept so that an export gives the same map), or 0.
unsigned Kept(const Level& level, const char* name) {
    const auto camera = level.objects.find(c_mainCameraName);
    if (camera == level.objects.end()) return 0;
    const CustomProperty* p = camera->second.findProperty(name);
    // Only integer properties from 1 to 65536 count. Anything else reads as 0, meaning nothing was
    // kept.
    if (!p || p->type != CustomProperty::Type::Integer || p->integer < 1 || p->integer > (1 << 16)) return 0;
    return unsigned(p->integer);
}

} // namespace

sf::Vector2i LevelContentSize(const Level& level) {
    // The first tile map with a nonzero tile size, in the objects' iteration order, sets the grid;
    // a kept grid overrides it below.
    sf::Vector2u grid(32, 32);
    for (const auto& [name, o] : level.objects)
        if (o.tileMap && o.tileMap->tileSize.x && o.tileMap->tileSize.y) {
            grid = o.tileMap->tileSize;
            break;
        }
    const sf::Vector2u keptGrid(Kept(level, "mapTileWidth"), Kept(level, "mapTileHeight"));
    if (keptGrid.x && keptGrid.y) grid = keptGrid;
    const sf::Vector2u kept(Kept(level, "mapWidth"), Kept(level, "mapHeight"));
    // Starting both extents at 1 makes the result at least one cell.
    float right = 1, bottom = 1;
    // A kept map size in tiles sets the starting extent, so 20 by 15 tiles of 32 pixels give 640
    // by 480.
    if (kept.x && kept.y) right = float(kept.x * grid.x), bottom = float(kept.y * grid.y);
    for (const auto& [name, o] : level.objects) {
        if (name == c_mainCameraName || !o.anyUsed()) continue;
        // An imported map keeps its size; only tile maps that would not fit grow it.
        if (kept.x && kept.y && !o.tileMap) continue;
        sf::FloatRect r;
        if (o.tileMap) {
            const TileMap& m = *o.tileMap;
            r = m.getTransform().transformRect({0, 0, float(m.count.x * m.tileSize.x), float(m.count.y * m.tileSize.y)});
        } else if (o.sprite) {
            r = o.sprite->getGlobalBounds();
        } else if (o.transformable) {
            // An object with only a transform counts as the single point at its position.
            r = {o.transformable->getPosition(), {0, 0}};
        } else if (o.camera) {
            r = {o.camera->getCenter(), {0, 0}};
        }
        // Non-finite edges are ignored, so such an object cannot make the size unusable.
        if (std::isfinite(r.left + r.width)) right = std::max(right, r.left + r.width);
        if (std::isfinite(r.top + r.height)) bottom = std::max(bottom, r.top + r.height);
    }
    auto cells = [](float extent, unsigned step) {
        // Rounds up to a whole number of cells and caps at half of INT_MAX. An extent of 70 on a
        // 32-pixel grid gives ceil(2.19) * 32 = 96.
        return int(std::min(std::ceil(double(extent) / step) * step, double(INT_MAX / 2)));
    };
    return {cells(right, grid.x), cells(bottom, grid.y)};
}

bool FitLevelSize(WorldLevel& entry, const Level& level) {
    if (entry.sizeSet) return false;
    const sf::Vector2i size = LevelContentSize(level);
    if (size == entry.size) return false;
    entry.size = size;
    return true;
}

std::pair<std::string, std::string> ResolveReference(const World& world, const std::string& current,
                                                   const std::string& text, const Level* currentLevel) {
    // An object of the current level whose own name contains "/" wins over splitting the text.
    if (currentLevel && currentLevel->objects.count(text)) return {current, text};
    const auto slash = text.find('/');
    // "Cave/Door" splits into level "Cave" and object "Door" only when Cave is a level of the
    // world. "Nowhere/Door" stays a whole object name in `current`.
    if (slash != std::string::npos && world.find(text.substr(0, slash)))
        return {text.substr(0, slash), text.substr(slash + 1)};
    return {current, text};
}

namespace {

// Hands `change` only the text of Object-type properties, and counts those it reports as
// rewritten.
template <class Change> std::size_t EachReference(Level& level, Change change) {
    std::size_t changed = 0;
    for (auto& [name, o] : level.objects)
        for (CustomProperty& p : o.properties)
            if (p.type == CustomProperty::Type::Object && change(p.text)) ++changed;
    return changed;
}

} // namespace

std::size_t RenameLevelInReferences(Level& level, const std::string& from, const std::string& to) {
    const std::string prefix = from + "/";
    return EachReference(level, [&](std::string& text) {
        // Bare object names are left alone, since they name objects of the holding level, not of
        // `from`.
        if (text.compare(0, prefix.size(), prefix) != 0) return false;
        text = to + "/" + text.substr(prefix.size());
        return true;
    });
}

std::size_t RenameObjectInReferences(Level& level, bool isTarget, const std::string& target,
                                     const std::string& from, const std::string& to) {
    const std::string full = target + "/" + from;
    return EachReference(level, [&](std::string& text) {
        // The qualified form is rewritten in any level. The bare form is rewritten only inside the
        // target itself, where a bare name refers to its own objects.
        if (text == full) text = target + "/" + to;
        else if (isTarget && text == from) text = to;
        else return false;
        return true;
    });
}

} // namespace rux
