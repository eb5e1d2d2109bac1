#pragma once
// The terrain brush: a terrain set tells which atlas cell fits which neighbourhood, and
// painting or erasing terrain picks each affected cell from its 8 neighbours. A cell's pick
// depends only on which cells hold the terrain, so the same shape always gives the same map,
// whatever the order of the strokes that made it.
//
// Two layouts, as artists ship them, pattern index -> atlas cell:
// - "corner16": 16 cells; bit 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right corner,
//   a corner counting when the three other cells around it hold the terrain too (15: inside).
// - "blob47": 47 cells, one per neighbourhood that differs: the 8 neighbours as bits (1 up,
//   2 up-right, 4 right, 8 down-right, 16 down, 32 down-left, 64 left, 128 up-left), a corner
//   counting only when both its sides do; the patterns in ascending order of that number.
// The presets lay these out from the atlas's first cell (ids 0..15 and 0..46).
#include "editor/TileChanges.hpp"
#include "level/TileMap.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rux {

struct TerrainSet {
    enum class Layout : std::uint8_t { Corner16, Blob47 };

    std::string name;
    std::string atlas;               // the texture asset path the set belongs to
    Layout layout = Layout::Blob47;
    std::vector<std::uint16_t> cells; // atlas id of each pattern (16 or 47)

    // A set laid out from atlas cell `first` ("corner16" or "blob47").
    static TerrainSet Preset(Layout layout, std::uint16_t first = 0);
    static std::size_t PatternCount(Layout layout) { return layout == Layout::Corner16 ? 16 : 47; }
    // The pattern a terrain cell with these neighbours (bits as above) shows.
    static unsigned PatternIndex(Layout layout, std::uint8_t neighbours);
    // Whether a cell with `id` (and not empty) holds this terrain.
    bool holds(std::uint16_t id) const;
};

// Paints (`paint`) or erases terrain at `cell` and re-picks the terrain cells around it.
// Erased cells become empty. Returns the number of cells changed, each noted in `changes`
// when given.
std::size_t PaintTerrain(TileMap& map, const TerrainSet& set, sf::Vector2u cell, bool paint,
                         TileChanges* changes = nullptr);

// The terrain sets of a project, kept in one file of its folder and shared by every level.
struct TerrainSets {
    static constexpr const char* c_fileName = "terrains.json";
    std::vector<TerrainSet> sets;

    // The set called `name`, or a preset ("corner16", "blob47"); null when there is none.
    const TerrainSet* find(const std::string& name) const;
    // Reads `folder`/terrains.json; a missing file gives no sets. False (sets unchanged) and
    // `error` for a damaged one.
    bool load(const std::filesystem::path& folder, std::string* error = nullptr);
    // The same for the file's text; `error` then says why without the file name.
    bool loadFromMemory(std::string_view text, std::string* error = nullptr);
    bool save(const std::filesystem::path& folder) const;
    // Appends the file's text to `text`.
    void saveToMemory(std::string& text) const;
};

} // namespace rux
