// A frame of a level of 3,000 sprites on six z orders through a 1280 x 720 view: without a
// layer table (the path every level made before layers takes, which must cost what it cost
// then), with every z order named at default settings, and with opacity, tint, offset and
// parallax on each layer.
//
// The file builds against levels without layers too (the layer cases are then left out), so the
// first case can be timed on older sources beside the new ones. Each frame ends with glFinish,
// so the time is the frame's whole cost on the software renderer.
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/Window/Context.hpp>
#include <benchmark/benchmark.h>

#include <string>

#if __has_include("level/Layers.hpp")
#define RUX_BENCH_LAYERS 1
#endif

namespace {

// With Mesa, each time the last OpenGL resource goes away the graphics library drops its shared
// context and leaks an X connection; keep one context for the whole run.
void KeepAlive() { static sf::Context context; }

constexpr int c_sprites = 3000;
constexpr int c_zOrders = 6;

struct SpriteLevel {
    sf::Texture texture;
    rux::Level level;
    sf::RenderTexture target;
    bool ok = false;

    SpriteLevel() {
        KeepAlive();
        sf::Image img;
        img.create(32, 32, sf::Color(200, 120, 40, 200));
        texture.loadFromImage(img);
        // A fixed pseudo-random spread over the view, so every run draws the same frame.
        unsigned seed = 12345;
        const auto next = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < c_sprites; ++i) {
            auto& o = level.objects["S" + std::to_string(i)];
            o.sprite = std::make_unique<sf::Sprite>(texture);
            o.sprite->setPosition(float(next(1248)), float(next(688)));
            o.transformable = o.sprite.get();
            o.type = rux::ObjectType::Sprite;
            o.zOrder = static_cast<std::int8_t>(i % c_zOrders);
        }
        ok = target.create(1280, 720);
        target.setView(sf::View(sf::FloatRect(0, 0, 1280, 720)));
    }

    void frame() {
        target.clear();
        target.draw(level);
        target.display();
        glFinish();
    }
};

void Run(benchmark::State& state, SpriteLevel& scene) {
    if (!scene.ok) {
        state.SkipWithError("no render target");
        return;
    }
    scene.frame(); // sorting and first uploads belong to opening, not to a frame
    for (auto _ : state) scene.frame();
}

void BM_FrameWithoutLayers(benchmark::State& state) {
    SpriteLevel scene;
    Run(state, scene);
}
BENCHMARK(BM_FrameWithoutLayers)->Unit(benchmark::kMillisecond);

#ifdef RUX_BENCH_LAYERS
void BM_FrameWithNamedLayers(benchmark::State& state) {
    SpriteLevel scene;
    for (int z = 0; z < c_zOrders; ++z) scene.level.layers.byZ[std::int8_t(z)].name = "Layer " + std::to_string(z);
    Run(state, scene);
}
BENCHMARK(BM_FrameWithNamedLayers)->Unit(benchmark::kMillisecond);

void BM_FrameWithLayerEffects(benchmark::State& state) {
    SpriteLevel scene;
    for (int z = 0; z < c_zOrders; ++z) {
        rux::LayerSettings& s = scene.level.layers.byZ[std::int8_t(z)];
        s.name = "Layer " + std::to_string(z);
        s.opacity = 0.8f;
        s.tint = sf::Color(255, 220, 200);
        s.offset = {float(z * 3), float(z * 2)};
        s.parallax = {1.f - 0.1f * float(z), 1.f};
    }
    Run(state, scene);
}
BENCHMARK(BM_FrameWithLayerEffects)->Unit(benchmark::kMillisecond);
#endif

} // namespace
