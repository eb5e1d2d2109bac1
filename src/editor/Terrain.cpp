/*
 * Paints terrain and reads and writes the project's terrain-set file. PaintTerrain first marks or
 * clears the centre cell, then re-picks every terrain cell in the 3x3 block around it. For each
 * such cell, Holds builds its 8-neighbour mask, PatternIndex turns the mask into a pattern of the
 * set's layout, and the set's cells give the tile id. Blob patterns come from a 256-entry table
 * built once from Reduce. TerrainSets finds user sets before the presets, loads the JSON file all
 * or nothing, and saves through WriteFileAtomically, keeping an unparsable previous file aside.
 */
#include "editor/Terrain.hpp"
#include "editor/TileEdit.hpp"
#include "level/AtomicFile.hpp"
#include "level/JSON.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

namespace rux {
namespace {

// Bit k is the neighbour at c_around[k] in PaintTerrain, going clockwise from up.
enum : std::uint8_t { N = 1, NE = 2, E = 4, SE = 8, S = 16, SW = 32, W = 64, NW = 128 };

// Corners count only when both their sides do.
std::uint8_t Reduce(std::uint8_t m) {
    // For example, N|NE (3) lacks E, so NE is cleared and 1 remains.
    if (!(m & N) || !(m & E)) m &= static_cast<std::uint8_t>(~NE);
    if (!(m & S) || !(m & E)) m &= static_cast<std::uint8_t>(~SE);
    if (!(m & S) || !(m & W)) m &= static_cast<std::uint8_t>(~SW);
    if (!(m & N) || !(m & W)) m &= static_cast<std::uint8_t>(~NW);
    return m;
}

// Neighbourhood bits -> blob pattern index (the 47 reduced masks in ascending order).
const std::array<std::uint8_t, 256>& BlobTable() {
    // Each mask that Reduce leaves unchanged gets the next rank in ascending order, 47 in all.
    // Every other mask maps to the rank of its reduction, which always exists because reducing
    // twice changes nothing. So 0 gives 0, 1 (N) gives 1, 2 (NE alone) reduces to 0 and gives 0,
    // and 4 (E) gives 2.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<int, 256> rank{};
        int next = 0;
        for (int m = 0; m < 256; ++m)
            rank[static_cast<std::size_t>(m)] = Reduce(static_cast<std::uint8_t>(m)) == m ? next++ : -1;
        std::array<std::uint8_t, 256> index{};
        for (int m = 0; m < 256; ++m)
            index[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(rank[Reduce(static_cast<std::uint8_t>(m))]);
        return index;
    }();
    return table;
}

// Cells outside the map or past a short column hold nothing. An Empty-flagged cell holds nothing
// even when its id is in the set.
bool Holds(const TileMap& map, const TerrainSet& set, long x, long y) {
    if (x < 0 || y < 0 || x >= long(map.count.x) || y >= long(map.count.y)) return false;
    const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
    if (ux >= map.tiles.size() || uy >= map.tiles[ux].size()) return false;
    return !(map.getTileFlags(unsigned(ux), unsigned(uy)) & TileMap::Empty) && set.holds(map.tiles[ux][uy]);
}

const char* LayoutName(TerrainSet::Layout l) { return l == TerrainSet::Layout::Corner16 ? "corner16" : "blob47"; }

} // namespace

TerrainSet TerrainSet::Preset(Layout layout, std::uint16_t first) {
    TerrainSet set;
    set.name = LayoutName(layout);
    set.layout = layout;
    // Ids are capped at 65535, so a high `first` repeats the last id.
    for (std::size_t i = 0; i < PatternCount(layout); ++i)
        set.cells.push_back(static_cast<std::uint16_t>(std::min<std::size_t>(65535, first + i)));
    return set;
}

unsigned TerrainSet::PatternIndex(Layout layout, std::uint8_t m) {
    if (layout == Layout::Blob47) return BlobTable()[m];
    // A corner counts when the three other cells around it hold the terrain.
    unsigned index = 0;
    // For example, N|W|NW (1+64+128) sets only the top-left bit, giving 1.
    if ((m & N) && (m & W) && (m & NW)) index |= 1;
    if ((m & N) && (m & E) && (m & NE)) index |= 2;
    if ((m & S) && (m & W) && (m & SW)) index |= 4;
    if ((m & S) && (m & E) && (m & SE)) index |= 8;
    return index;
}

bool TerrainSet::holds(std::uint16_t id) const { return std::find(cells.begin(), cells.end(), id) != cells.end(); }

std::size_t PaintTerrain(TileMap& map, const TerrainSet& set, sf::Vector2u cell, bool paint, TileChanges* changes) {
    // A cell outside the map, or a set with too few cells, changes nothing and returns 0.
    if (cell.x >= map.count.x || cell.y >= map.count.y || set.cells.size() < TerrainSet::PatternCount(set.layout))
        return 0;
    std::size_t changed = 0;
    const long cx = cell.x, cy = cell.y;
    // Painting a cell that already holds the terrain, or erasing one that does not, skips this
    // step, but the re-pick below still runs.
    if (paint && !Holds(map, set, cx, cy)) {
        // Any cell of the set marks it as terrain; the pass below picks the right one.
        changed += PaintCell(map, cell, set.cells.back(), 0, changes);
    } else if (!paint && Holds(map, set, cx, cy)) {
        // Erasing writes id 0 with the Empty flag, so Holds no longer counts the cell.
        changed += PaintCell(map, cell, 0, TileMap::Empty, changes);
    }
    static constexpr std::array<std::pair<int, int>, 8> c_around{
        {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
    // Only the masks in this 3x3 block can change; an erased centre is skipped by Holds.
    for (long x = cx - 1; x <= cx + 1; ++x)
        for (long y = cy - 1; y <= cy + 1; ++y) {
            if (!Holds(map, set, x, y)) continue;
            std::uint8_t m = 0;
            for (std::size_t k = 0; k < c_around.size(); ++k)
                if (Holds(map, set, x + c_around[k].first, y + c_around[k].second)) m |= static_cast<std::uint8_t>(1u << k);
            const std::uint16_t id = set.cells[TerrainSet::PatternIndex(set.layout, m)];
            changed += PaintCell(map, {unsigned(x), unsigned(y)}, id, 0, changes);
        }
    return changed;
}

// User sets come first, so a user set named corner16 hides that preset. The presets are built
// once, on first use.
const TerrainSet* TerrainSets::find(const std::string& name) const {
    for (const TerrainSet& s : sets)
        if (s.name == name) return &s;
    static const TerrainSet corner = TerrainSet::Preset(TerrainSet::Layout::Corner16);
    static const TerrainSet blob = TerrainSet::Preset(TerrainSet::Layout::Blob47);
    if (name == corner.name) return &corner;
    if (name == blob.name) return &blob;
    return nullptr;
}

bool TerrainSets::load(const std::filesystem::path& folder, std::string* error) {
    const std::filesystem::path file = folder / c_fileName;
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, gives no sets.
    if (!std::filesystem::exists(file, ec)) {
        sets.clear();
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why = in ? "" : "cannot be read";
    if (why.empty() && loadFromMemory(text, &why)) return true;
    if (error) *error = file.string() + ": " + why;
    return false;
}

bool TerrainSets::loadFromMemory(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    JSON doc;
    if (!doc.loadFromMemory(text)) return fail("not a complete JSON document");
    // The whole text must be a number no greater than max, and a missing key fails.
    auto number = [&](const std::string& key, unsigned long max, unsigned long& out) {
        const std::string* v = doc.find(key);
        if (!v) return false;
        const auto r = std::from_chars(v->data(), v->data() + v->size(), out);
        return r.ec == std::errc() && r.ptr == v->data() + v->size() && out <= max;
    };
    unsigned long count = 0;
    // At most 10000 sets are accepted.
    if (!number("count", 10000, count)) return fail("no valid \"count\"");
    std::vector<TerrainSet> read;
    // Any bad set fails the load and leaves `sets` unchanged, because the sets read replace them
    // only at the end.
    for (unsigned long i = 0; i < count; ++i) {
        const std::string key = "sets[" + std::to_string(i) + "].";
        TerrainSet s;
        const std::string* name = doc.find(key + "name");
        const std::string* layout = doc.find(key + "layout");
        const std::string* atlas = doc.find(key + "atlas");
        const std::string* cells = doc.find(key + "cells");
        if (!name || !layout || !cells || (*layout != "corner16" && *layout != "blob47"))
            return fail("set " + std::to_string(i) + " is incomplete");
        // The file leaves empty texts out, so an unnamed set would not read back.
        if (name->empty()) return fail("set " + std::to_string(i) + " has no name");
        s.name = *name;
        s.atlas = atlas ? *atlas : "";
        s.layout = *layout == "corner16" ? TerrainSet::Layout::Corner16 : TerrainSet::Layout::Blob47;
        const char* p = cells->data();
        const char* end = p + cells->size();
        // Cells are comma-separated decimals. "1,,2" fails at the second comma, while a trailing
        // comma is accepted.
        while (p < end) {
            unsigned id = 0;
            const auto r = std::from_chars(p, end, id);
            if (r.ec != std::errc() || id > 65535) return fail("set '" + s.name + "' has a bad cell list");
            s.cells.push_back(static_cast<std::uint16_t>(id));
            p = r.ptr;
            if (p < end && *p == ',') ++p;
        }
        // The count must match the layout exactly: 16 or 47.
        if (s.cells.size() != TerrainSet::PatternCount(s.layout))
            return fail("set '" + s.name + "' needs " + std::to_string(TerrainSet::PatternCount(s.layout)) + " cells");
        read.push_back(std::move(s));
    }
    sets = std::move(read);
    return true;
}

void TerrainSets::saveToMemory(std::string& text) const {
    JSON doc;
    doc.setValue("count", static_cast<int>(sets.size()));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // The prefix builds keys such as sets[0].name, the form loadFromMemory looks up.
        doc.prefix = "sets[" + std::to_string(i) + "].";
        doc.setValueStr("name", sets[i].name);
        doc.setValueStr("atlas", sets[i].atlas);
        doc.setValueStr("layout", LayoutName(sets[i].layout));
        std::string cells;
        for (const std::uint16_t id : sets[i].cells) cells += (cells.empty() ? "" : ",") + std::to_string(id);
        doc.setValueStr("cells", cells);
    }
    doc.prefix.clear();
    doc.saveToMemory(text);
}

bool TerrainSets::save(const std::filesystem::path& folder) const {
    const std::filesystem::path file = folder / c_fileName;
    // A file that could not be read when the project opened is kept beside the new one, so
    // that the sets it held can still be recovered by hand.
    if (std::ifstream in{file, std::ios::binary}) {
        const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // When the old text does not parse, it is copied to .damaged first. If that copy cannot be
        // written, save returns false before the file itself is touched.
        if (TerrainSets probe; !probe.loadFromMemory(old)) {
            std::filesystem::path kept = file;
            kept += ".damaged";
            if (!WriteFileAtomically(kept, old)) return false;
        }
    }
    std::string text;
    saveToMemory(text);
    return WriteFileAtomically(file, text);
}

} // namespace rux
