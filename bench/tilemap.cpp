// Drawing a level that holds one tile map of 32-pixel tiles through a 1280 x 720 view, for maps
// of 64 x 64 to 4096 x 4096 tiles: a frame's cost should follow the view, not the map. Also a
// frame in which one tile is painted, and a frame of the whole 1024 x 1024 map after a change of
// its settings (every chunk built; those beyond the map's budget are built for each frame).
//
// Each frame ends with glFinish, so the time is the frame's whole cost on the software renderer.
#include "level/TileChunks.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/Window/Context.hpp>
#include <benchmark/benchmark.h>

namespace {

// With Mesa, each time the last OpenGL resource goes away the graphics library drops its shared
// context and leaks an X connection; keep one context for the whole run.
void KeepAlive() { static sf::Context context; }

struct MapScene {
    sf::Texture atlas;
    rux::Level level;
    rux::TileMap* map = nullptr;
    sf::RenderTexture target;
    bool ok = false;

    explicit MapScene(unsigned size) {
        KeepAlive();
        sf::Image img;
        img.create(256, 256);
        for (unsigned x = 0; x < 256; ++x)
            for (unsigned y = 0; y < 256; ++y) img.setPixel(x, y, sf::Color(sf::Uint8(x), sf::Uint8(y), 128));
        atlas.loadFromImage(img);
        auto& o = level.objects["Map"];
        o.tileMap = std::make_unique<rux::TileMap>(atlas);
        o.transformable = o.tileMap.get();
        o.type = rux::ObjectType::TileMap;
        map = o.tileMap.get();
        map->count = {size, size};
        map->ResizeBuffer();
        map->textureTileSize = {32, 32};
        map->tileSize = {32, 32};
        for (unsigned x = 0; x < size; ++x)
            for (unsigned y = 0; y < size; ++y) map->tiles[x][y] = static_cast<std::uint16_t>((x * 7 + y * 3) % 64);
        ok = target.create(1280, 720);
    }

    // The view's centre in map units: the corner view starts at the map's top left, the middle
    // one straddles four chunks.
    void look(bool middle) {
        const float half = static_cast<float>(map->count.x) * 16.f;
        target.setView(sf::View(middle ? sf::Vector2f(half, half) : sf::Vector2f(640.f, 360.f), {1280.f, 720.f}));
    }

    void frame() {
        target.clear();
        target.draw(level);
        target.display();
        glFinish();
    }
};

void Draw(benchmark::State& state, bool middle, bool paint) {
    MapScene scene(static_cast<unsigned>(state.range(0)));
    if (!scene.ok) {
        state.SkipWithError("no render texture (needs a display)");
        return;
    }
    scene.look(middle);
    scene.frame(); // the chunks in view are built on the first frame
    std::uint16_t id = 0;
    const unsigned cell = middle ? scene.map->count.x / 2 : 10;
    for (auto _ : state) {
        if (paint) scene.map->setTile(cell, cell, ++id % 64);
        scene.frame();
    }
    state.counters["chunks"] = static_cast<double>(rux::TileChunks::stats().live);
}

void BM_TileMapDrawCorner(benchmark::State& state) { Draw(state, false, false); }
void BM_TileMapDrawMiddle(benchmark::State& state) { Draw(state, true, false); }
void BM_TileMapPaintOneTileAndDraw(benchmark::State& state) { Draw(state, true, true); }

// The whole map in view after any change of its settings: every chunk is built (and the kept
// ones uploaded).
void BM_TileMapBuildAllChunks(benchmark::State& state) {
    MapScene scene(static_cast<unsigned>(state.range(0)));
    if (!scene.ok) {
        state.SkipWithError("no render texture (needs a display)");
        return;
    }
    const float side = static_cast<float>(scene.map->count.x) * 32.f;
    scene.target.setView(sf::View({0.f, 0.f, side, side}));
    for (auto _ : state) {
        scene.map->flags = rux::TileMap::All;
        scene.frame();
    }
}

} // namespace

BENCHMARK(BM_TileMapDrawCorner)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMapDrawMiddle)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMapPaintOneTileAndDraw)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMapBuildAllChunks)->Arg(1024)->Unit(benchmark::kMillisecond);
