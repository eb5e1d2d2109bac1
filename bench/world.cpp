// A world of 100 levels of 256 x 256 tiles (16-pixel tiles on one shared 256 x 256 atlas),
// laid out on a 10 x 10 grid: the world file read and every level loaded with its texture and
// held at once, as a world view that keeps them all would. Reports the time of one whole open
// and the resident memory with all 100 levels held. Needs a display (textures): run under
// xvfb-run.
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int c_levels = 100;
constexpr unsigned c_side = 256;

double ResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Writes the project once per process into a folder of its own; returns L/N.
const fs::path& Project() {
    static const fs::path project = [] {
        char folder[] = "/tmp/bench_world.XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        const fs::path p = fs::path(folder) / "World";
        fs::create_directories(p / "levels");
        sf::Image atlas;
        atlas.create(256, 256);
        for (unsigned y = 0; y < 256; ++y)
            for (unsigned x = 0; x < 256; ++x) atlas.setPixel(x, y, sf::Color(sf::Uint8(x), sf::Uint8(y), sf::Uint8(x ^ y)));
        atlas.saveToFile((p / "tiles.png").string());
        rux::Graphics::setHeadless(true);
        rux::World world;
        world.project = p;
        world.folder = p.parent_path();
        for (int i = 0; i < c_levels; ++i) {
            rux::Level level;
            auto& asset = level.assets["tiles.png"];
            asset.type = rux::ObjectType::Texture;
            asset.path = "tiles.png";
            auto& o = level.objects["ground"];
            o.UseTileMap(asset);
            rux::TileMap& m = *o.tileMap;
            m.tileSize = {16, 16};
            m.count = {c_side, c_side};
            m.ResizeBuffer();
            for (unsigned y = 0; y < c_side; ++y)
                for (unsigned x = 0; x < c_side; ++x) m.setTile(x, y, std::uint16_t((x * 7 + y * 13 + unsigned(i)) % 256));
            const std::string name = "L" + std::to_string(i);
            level.saveToFile(p / "levels" / (name + ".rux"));
            rux::WorldLevel entry;
            entry.name = name;
            entry.file = rux::NewLevelFile(p, name);
            entry.position = {(i % 10) * int(c_side * 16), (i / 10) * int(c_side * 16)};
            entry.size = {int(c_side * 16), int(c_side * 16)};
            world.levels.push_back(entry);
        }
        std::string error;
        if (!rux::SaveWorld(world, error)) std::abort();
        rux::Graphics::setHeadless(false);
        return p;
    }();
    return project;
}

} // namespace

static void BM_WorldOpen100Levels(benchmark::State& state) {
    const fs::path& project = Project();
    sf::Context context; // textures load into it
    double resident = 0;
    for (auto _ : state) {
        rux::World world;
        rux::OpenWorld(project, world);
        std::vector<std::unique_ptr<rux::Level>> levels;
        for (const rux::WorldLevel& l : world.levels) {
            levels.push_back(std::make_unique<rux::Level>());
            std::string error;
            if (!world.loadLevel(l.name, *levels.back(), error)) state.SkipWithError(error.c_str());
        }
        resident = ResidentMB();
        benchmark::DoNotOptimize(levels.data());
    }
    state.counters["levels"] = c_levels;
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_WorldOpen100Levels)->Unit(benchmark::kMillisecond)->Iterations(3);
