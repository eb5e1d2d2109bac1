// Terrain set files on any bytes: what is read must write back and read again to the same
// sets, and a refused file leaves the sets as they were.
#include "editor/Terrain.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool Same(const rux::TerrainSets& a, const rux::TerrainSets& b) {
    if (a.sets.size() != b.sets.size()) return false;
    for (std::size_t i = 0; i < a.sets.size(); ++i) {
        const rux::TerrainSet& x = a.sets[i];
        const rux::TerrainSet& y = b.sets[i];
        if (x.name != y.name || x.atlas != y.atlas || x.layout != y.layout || x.cells != y.cells) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rux::TerrainSets sets;
    sets.sets.push_back(rux::TerrainSet::Preset(rux::TerrainSet::Layout::Corner16, 3));
    const rux::TerrainSets before = sets;
    std::string error;
    if (!sets.loadFromMemory(std::string_view(reinterpret_cast<const char*>(data), size), &error)) {
        if (error.empty() || !Same(sets, before)) std::abort();
        return 0;
    }
    for (const rux::TerrainSet& s : sets.sets)
        if (s.cells.size() != rux::TerrainSet::PatternCount(s.layout) || s.name.empty()) std::abort();
    std::string text;
    sets.saveToMemory(text);
    rux::TerrainSets again;
    if (!again.loadFromMemory(text, &error) || !Same(sets, again)) std::abort();
    return 0;
}
