// Tile animations: one clock per level, so every cell showing an animated tile changes at the
// same moment, as in Tiled.
#include "level/Level.hpp"
#include <algorithm>

namespace rux {

namespace {

// Entry `id` the cell tile `id` shows at `ms`; empty when the set animates nothing.
std::vector<std::uint16_t> ShownCells(const TileSet& set, std::uint64_t ms) {
    std::vector<std::uint16_t> shown;
    for (const auto& [id, t] : set.tiles) {
        if (t.animation.empty()) continue;
        if (shown.size() <= id) {
            const std::size_t from = shown.size();
            shown.resize(std::size_t(id) + 1);
            for (std::size_t k = from; k < shown.size(); ++k) shown[k] = static_cast<std::uint16_t>(k);
        }
        shown[id] = t.animation[t.frameAt(ms)].cell;
    }
    return shown;
}

// Milliseconds from `ms` until the tile shows its next frame.
std::uint64_t UntilChange(const TileData& t, std::uint64_t ms) {
    const std::uint64_t total = t.animationLength();
    if (total == 0 || t.animation.size() < 2) return 0;
    // A frame shows up to and including the millisecond its duration ends.
    std::uint64_t end = 0;
    const std::size_t frame = t.frameAt(ms);
    const std::uint64_t round = ms == 0 ? 0 : (ms - 1) / total * total;
    for (std::size_t i = 0; i <= frame; ++i) end += std::uint64_t(std::max(1, t.animation[i].duration));
    return round + end + 1 - ms;
}

} // namespace

const TileSet* Level::tileSetOf(const Object& o) const {
    if (!o.tileMap || !o.texture) return nullptr;
    const auto it = tileSets.find(o.texture->path);
    return it == tileSets.end() ? nullptr : &it->second;
}

bool Level::advanceAnimations(sf::Time step) {
    const std::uint64_t before = animationTime();
    m_animationUs += std::uint64_t(std::max<sf::Int64>(0, step.asMicroseconds()));
    const std::uint64_t after = animationTime();
    if (before == after) return false;
    for (const auto& [path, set] : tileSets)
        for (const auto& [id, t] : set.tiles)
            if (t.animation.size() > 1 && t.frameAt(before) != t.frameAt(after)) return true;
    return false;
}

void Level::setAnimationTime(std::uint64_t ms) { m_animationUs = ms * 1000; }

std::uint64_t Level::untilNextFrame() const {
    std::uint64_t soonest = 0;
    for (const auto& [path, set] : tileSets)
        for (const auto& [id, t] : set.tiles) {
            const std::uint64_t wait = UntilChange(t, animationTime());
            if (wait != 0 && (soonest == 0 || wait < soonest)) soonest = wait;
        }
    return soonest;
}

void Level::showAnimationFrames() const {
    // Levels without tile data skip the walk over their objects.
    if (tileSets.empty()) {
        if (!m_framesShown) return;
        for (const auto& [name, o] : objects)
            if (o.tileMap) o.tileMap->showCells({});
        m_framesShown = false;
        return;
    }
    m_framesShown = true;
    for (const auto& [name, o] : objects) {
        if (!o.tileMap) continue;
        const TileSet* set = tileSetOf(o);
        o.tileMap->showCells(set ? ShownCells(*set, animationTime()) : std::vector<std::uint16_t>{});
    }
}

} // namespace rux
