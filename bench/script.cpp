// Lua scripts: the set-up every run pays (state, libraries, 63 registrations, compile, close),
// a run that adds 10,000 sprites and moves each once (with its undo record), and the per-frame
// cost of a repeated script that moves 1,000 objects.
#include "SpriteGrid.hpp"
#include "app/scripting/ScriptRunner.hpp"
#include "script/LuaScript.hpp"

#include <benchmark/benchmark.h>

namespace {

// The set-up alone: a script whose main does nothing.
void BM_RunSetUp(benchmark::State& state) {
    for (auto _ : state) {
        rux::LuaScript lua;
        benchmark::DoNotOptimize(lua.script("function main() end", "bench"));
    }
}
BENCHMARK(BM_RunSetUp)->Unit(benchmark::kMicrosecond);

const char* const c_addAndMove = R"(function main()
    for i = 1, 10000 do
        local name = 'S' .. i
        rux_add(name, 'tex.png', RUX_Sprite)
        rux_set_pos(name, i * 2, i % 100)
    end
end)";

// The editor's path: the run, then its undo record; 20,000 API calls per run.
void BM_Add10kSpritesAndMoveEach(benchmark::State& state) {
    rux::Graphics::setHeadless(true);
    for (auto _ : state) {
        state.PauseTiming();
        {
            rux::UndoSystem undo;
            rux::Level reference;
            rux::Scene scene(undo, reference);
            rux::Level::AssetObject& tex = scene.assets["tex.png"];
            tex.path = "tex.png";
            tex.type = rux::ObjectType::Texture;
            rux::LuaScript::GetScene(&scene);
            rux::ScriptRunner runner(scene);
            state.ResumeTiming();
            runner.Run(c_addAndMove, "bench");
            state.PauseTiming();
            if (scene.objects.size() != 10'001 || !runner.log().empty()) state.SkipWithError("the script failed");
            rux::LuaScript::ClearScene(&scene);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20'000);
}
BENCHMARK(BM_Add10kSpritesAndMoveEach)->Unit(benchmark::kMillisecond);

// One frame of a repeated script moving 1,000 sprites: set-up, run, no undo record.
void BM_RepeatedMove1000PerFrame(benchmark::State& state) {
    auto& grid = rux_bench::SharedSpriteGrid(1000, 100);
    rux::LuaScript::GetScene(&grid.scene);
    rux::ScriptRunner runner(grid.scene);
    runner.SetRepeat(true);
    runner.Run("function main() local t = rux_time() for i = 0, 999 do rux_set_pos('Sprite-' .. i, i + t, 0) end end",
               "bench");
    if (!runner.repeating()) state.SkipWithError("the script did not arm");
    for (auto _ : state) runner.Frame();
    state.SetItemsProcessed(state.iterations() * 1000);
    runner.Disarm();
    grid.undo.Clear();
}
BENCHMARK(BM_RepeatedMove1000PerFrame)->Unit(benchmark::kMillisecond);

} // namespace
