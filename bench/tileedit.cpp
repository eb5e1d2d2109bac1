// Tile editing on big maps: the undo history after one-cell strokes on a 4096 x 4096 map (it
// keeps only the changed cells), the process's peak memory holding that map after 1,000
// strokes, and a 100-cell terrain stroke on a 1024 x 1024 map with and without its undo step.
#include "editor/PropertyEdit.hpp"
#include "editor/Scene.hpp"
#include "editor/Terrain.hpp"
#include "level/Graphics.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

struct MapScene {
    rux::UndoSystem undo;
    rux::Level reference;
    rux::Scene scene{undo, reference};
    rux::TileMap* map = nullptr;

    explicit MapScene(unsigned side) {
        rux::Graphics::setHeadless(true);
        rux::Level::Object& o = scene.objects["Map"];
        o.UseTileMap(*rux::Level::getMissingTexture());
        map = o.tileMap.get();
        map->count = {side, side};
        map->ResizeBuffer();
        scene.MirrorToReference("Map");
        scene.SelectObject("Map");
        undo.Clear();
    }
};

// The process's peak resident memory in MB.
double PeakMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_OneCellStrokes4096(benchmark::State& state) {
    MapScene f(4096);
    unsigned stroke = 0;
    std::uint64_t grown = 0;
    for (auto _ : state) {
        const std::uint64_t before = f.undo.memoryUsed();
        for (int i = 0; i < 100; ++i, ++stroke) {
            f.map->setTile((stroke * 37) % 4096, (stroke * 91) % 4096, static_cast<std::uint16_t>(stroke), 0);
            f.scene.AddTilemapUndoStep();
        }
        grown = f.undo.memoryUsed() - before;
    }
    state.counters["history_bytes_per_100"] = static_cast<double>(grown);
    // Up to 1,000 strokes in all, then the peak of the process that held the map throughout.
    for (; stroke < 1000; ++stroke) {
        f.map->setTile(stroke % 4096, (stroke * 7) % 4096, static_cast<std::uint16_t>(stroke), 0);
        f.scene.AddTilemapUndoStep();
    }
    state.counters["strokes"] = stroke;
    state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_OneCellStrokes4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// A stroke across 100 cells, alternating rows so that each cell changes its neighbours' picks.
void TerrainStroke(rux::TileMap& map, const rux::TerrainSet& set, unsigned row, bool paint) {
    for (unsigned i = 0; i < 100; ++i) rux::PaintTerrain(map, set, {300 + i, row + (i & 1)}, paint);
}

void BM_TerrainStroke1024(benchmark::State& state) {
    MapScene f(1024);
    const rux::TerrainSet set = rux::TerrainSet::Preset(rux::TerrainSet::Layout::Blob47);
    bool paint = true;
    for (auto _ : state) {
        TerrainStroke(*f.map, set, 500, paint);
        paint = !paint;
    }
}
BENCHMARK(BM_TerrainStroke1024)->Unit(benchmark::kMillisecond);

void BM_TerrainStrokeWithUndo1024(benchmark::State& state) {
    MapScene f(1024);
    const rux::TerrainSet set = rux::TerrainSet::Preset(rux::TerrainSet::Layout::Blob47);
    bool paint = true;
    for (auto _ : state) {
        TerrainStroke(*f.map, set, 500, paint);
        f.scene.AddTilemapUndoStep();
        paint = !paint;
    }
}
BENCHMARK(BM_TerrainStrokeWithUndo1024)->Unit(benchmark::kMillisecond);

} // namespace
