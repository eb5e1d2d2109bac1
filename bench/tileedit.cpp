// Tile editing on big maps, with strokes made as the mouse makes them (frames of the scene's
// update in tile edit mode), each stroke recorded as one undo step when the button is let go:
// - BM_OneCellStrokes4096: "history_bytes_per_100", what 100 one-cell strokes on a 4096 x 4096
//   map add to the undo history (held to under 1 MB), and "resident_MB", the process's
//   resident memory holding that map after 1,000 strokes (held to under 400 MB);
// - BM_OneCellStroke4096: the time of one such stroke;
// - BM_TerrainStroke1024: the time of a 100-cell terrain stroke on a 1024 x 1024 map, its
//   undo step included (held to under 5 ms).
#include "editor/Scene.hpp"
#include "platform/InputEvent.hpp"
#include "level/Graphics.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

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
        rux::InputEvent::Get() = rux::InputEvent();
        rux::Level::Object& o = scene.objects["Map"];
        o.UseTileMap(*rux::Level::getMissingTexture());
        map = o.tileMap.get();
        map->count = {side, side};
        map->tileSize = {1, 1};
        map->ResizeBuffer();
        scene.MirrorToReference("Map");
        scene.SelectObject("Map");
        scene.editModeFlag = true;
        undo.Clear();
    }

    // One frame with the mouse over cell `cell`, the left button `held`, Shift with it.
    void frame(sf::Vector2u cell, bool held, bool shift = false) {
        rux::InputEvent& in = rux::InputEvent::Get();
        in.ClearEdges();
        if (in.mouseHeld[sf::Mouse::Left] && !held) in.mouseReleased[sf::Mouse::Left] = true;
        in.mouseHeld[sf::Mouse::Left] = held;
        in.keyHeld[sf::Keyboard::LShift] = shift;
        rux::SceneInput input;
        input.events = &in;
        input.viewFocused = input.viewHovered = true;
        input.viewRect = {0, 0, 1920, 1080};
        input.mouse = {cell.x + 0.5f, cell.y + 0.5f};
        input.frameTime = sf::milliseconds(16);
        scene.Update(input);
    }
    void click(sf::Vector2u cell) {
        frame(cell, true);
        frame(cell, false);
    }
    // A one-cell stroke of tile `id`.
    void paint(sf::Vector2u cell, std::uint16_t id) {
        scene.paintTileId = id;
        click(cell);
    }
};

// The process's resident memory in MB.
double ResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

sf::Vector2u Spread(unsigned stroke) { return {(stroke * 37) % 4096, (stroke * 91) % 4096}; }

void BM_OneCellStrokes4096(benchmark::State& state) {
    MapScene f(4096);
    unsigned stroke = 0;
    std::uint64_t grown = 0;
    for (auto _ : state) {
        const std::uint64_t before = f.undo.memoryUsed();
        for (int i = 0; i < 100; ++i, ++stroke) f.paint(Spread(stroke), static_cast<std::uint16_t>(stroke % 500 + 1));
        grown = f.undo.memoryUsed() - before;
    }
    for (; stroke < 1000; ++stroke) f.paint(Spread(stroke), static_cast<std::uint16_t>(stroke % 500 + 1));
    state.counters["history_bytes_per_100"] = static_cast<double>(grown);
    state.counters["strokes"] = stroke;
    state.counters["undo_steps"] = f.undo.getUndoStepCount();
    state.counters["resident_MB"] = ResidentMB();
}
BENCHMARK(BM_OneCellStrokes4096)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneCellStroke4096(benchmark::State& state) {
    MapScene f(4096);
    unsigned stroke = 0;
    for (auto _ : state) {
        f.paint(Spread(stroke), static_cast<std::uint16_t>(stroke % 500 + 1));
        ++stroke;
    }
}
BENCHMARK(BM_OneCellStroke4096)->Unit(benchmark::kMillisecond);

// Across 100 cells of two rows in turn, so that each cell changes its neighbours' picks;
// painting and erasing (Shift) by turns.
void BM_TerrainStroke1024(benchmark::State& state) {
    MapScene f(1024);
    f.scene.tileBrush.tool = rux::TileBrush::Tool::Terrain;
    f.scene.tileBrush.terrain = "blob47";
    bool erase = false;
    for (auto _ : state) {
        for (unsigned i = 0; i < 100; ++i) f.frame({300 + i, 500 + (i & 1)}, true, erase);
        f.frame({399, 501}, false, erase);
        erase = !erase;
    }
    state.counters["undo_steps"] = f.undo.getUndoStepCount();
}
BENCHMARK(BM_TerrainStroke1024)->Unit(benchmark::kMillisecond);

} // namespace
