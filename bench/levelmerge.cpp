// Diffs and three-way merges of big levels: a 4096 x 4096 tile map and 10,000 sprites.
// - BM_Diff: two versions 100,000 cells and all 10,000 objects apart (each moved);
// - BM_Merge: base, ours and theirs, each side 100,000 cells and 5,000 objects apart from the
//   base, touching different cells and objects (so the merge takes both);
// - BM_DiffFiles and BM_MergeFiles: the same read from level files, and the merge result written,
//   as `rux-level diff` and `rux-level merge` do it.
// The goal is under 1 s each.
#include "level/FileIO.hpp"
#include "level/Graphics.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

constexpr unsigned c_side = 4096;
constexpr int c_objects = 10000;
constexpr int c_cells = 100000;

rux::Level Base() {
    rux::Graphics::setHeadless(true);
    rux::Level l;
    rux::Level::AssetObject& tex = l.assets["tiles.png"];
    tex.type = rux::ObjectType::Texture;
    tex.path = "tiles.png";
    rux::Level::Object& map = l.objects["Map"];
    rux::MakeObjectKind(map, rux::ObjectType::TileMap);
    map.texture = &tex;
    map.tileMap->count = {c_side, c_side};
    map.tileMap->ResizeBuffer();
    for (unsigned x = 0; x < c_side; ++x)
        for (unsigned y = 0; y < c_side; ++y) map.tileMap->tiles[x][y] = static_cast<std::uint16_t>((x ^ y) & 15);
    for (int i = 0; i < c_objects; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sprite %05d", i);
        rux::Level::Object& o = l.objects[name];
        rux::MakeObjectKind(o, rux::ObjectType::Sprite);
        o.texture = &tex;
        o.sprite->setPosition(float(i % 100) * 32, float(i / 100) * 32);
    }
    return l;
}

// Changes `cells` cells (those with x of parity `parity`) and moves the objects whose index has
// that parity, or every object when `parity` is negative.
void Edit(rux::Level& l, int parity, int cells, unsigned seed) {
    std::mt19937 random(seed);
    rux::TileMap& m = *l.objects.at("Map").tileMap;
    for (int n = 0; n < cells;) {
        unsigned x = random() % c_side;
        const unsigned y = random() % c_side;
        if (parity >= 0) x = (x & ~1u) | unsigned(parity);
        if (m.tiles[x][y] >= 100) continue;
        m.tiles[x][y] = static_cast<std::uint16_t>(100 + random() % 100);
        ++n;
    }
    int i = 0;
    for (auto& [name, o] : l.objects) {
        if (!o.sprite) continue;
        if (parity < 0 || i % 2 == parity) o.sprite->move(1, 0);
        ++i;
    }
}

std::string Folder() {
    const std::string dir = "bench-levelmerge-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

void Save(const rux::Level& l, const std::string& file) {
    if (!l.saveToFile(file)) std::abort();
}

void BM_Diff(benchmark::State& state) {
    const rux::Level a = Base();
    rux::Level b = Base();
    Edit(b, -1, c_cells, 1);
    for (auto _ : state) {
        const rux::LevelDiff d = rux::DiffLevels(a, b);
        benchmark::DoNotOptimize(d.objects.size());
        state.counters["objects_changed"] = double(d.objects.size());
    }
}
BENCHMARK(BM_Diff)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Merge(benchmark::State& state) {
    const rux::Level base = Base();
    rux::Level theirs = Base();
    Edit(theirs, 1, c_cells, 2);
    for (auto _ : state) {
        state.PauseTiming();
        rux::Level ours = Base();
        Edit(ours, 0, c_cells, 3);
        state.ResumeTiming();
        const std::vector<rux::MergeConflict> conflicts = rux::MergeLevels(base, ours, theirs);
        if (!conflicts.empty()) state.SkipWithError("unexpected conflicts");
    }
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiffFiles(benchmark::State& state) {
    const std::string dir = Folder();
    rux::Level b = Base();
    Save(Base(), dir + "/a.rux");
    Edit(b, -1, c_cells, 1);
    Save(b, dir + "/b.rux");
    for (auto _ : state) {
        rux::Level la, lb;
        std::string error;
        if (!rux::LoadLevelForCompare(dir + "/a.rux", la, error) || !rux::LoadLevelForCompare(dir + "/b.rux", lb, error))
            state.SkipWithError(error.c_str());
        const std::string text = rux::DiffText(rux::DiffLevels(la, lb));
        benchmark::DoNotOptimize(text.size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DiffFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergeFiles(benchmark::State& state) {
    const std::string dir = Folder();
    Save(Base(), dir + "/base.rux");
    rux::Level ours = Base(), theirs = Base();
    Edit(ours, 0, c_cells, 3);
    Edit(theirs, 1, c_cells, 2);
    Save(ours, dir + "/ours.rux");
    Save(theirs, dir + "/theirs.rux");
    for (auto _ : state) {
        rux::Level lb, lo, lt;
        std::string error;
        if (!rux::LoadLevelForCompare(dir + "/base.rux", lb, error) || !rux::LoadLevelForCompare(dir + "/ours.rux", lo, error) ||
            !rux::LoadLevelForCompare(dir + "/theirs.rux", lt, error))
            state.SkipWithError(error.c_str());
        if (!rux::MergeLevels(lb, lo, lt).empty()) state.SkipWithError("unexpected conflicts");
        Save(lo, dir + "/out.rux");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MergeFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
