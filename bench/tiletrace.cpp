// Tracing a 512-cell atlas (32 x 16 cells of 32 x 32 pixels) from its alpha: every cell a
// different mix of discs, rings, islands and full cells, traced and simplified within 1 pixel.
// Also the merged collision outlines of a 1024 x 1024 tile map of which every third cell is solid.
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr unsigned c_cell = 32, c_columns = 32, c_rows = 16;

sf::Image Atlas() {
    sf::Image img;
    img.create(c_cell * c_columns, c_cell * c_rows, sf::Color::Transparent);
    for (unsigned id = 0; id < c_columns * c_rows; ++id) {
        const unsigned left = id % c_columns * c_cell, top = id / c_columns * c_cell;
        const float r = 4.f + float(id % 12), hole = float(id % 5);
        for (unsigned y = 0; y < c_cell; ++y)
            for (unsigned x = 0; x < c_cell; ++x) {
                const float dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 16;
                const float d = std::sqrt(dx * dx + dy * dy);
                const bool island = (x + 3 * id) % 29 < 3 && y < 6;
                const bool full = id % 17 == 0;
                if (full || (d < r && d >= hole) || island) img.setPixel(left + x, top + y, sf::Color(90, 140, 200, 255));
            }
    }
    return img;
}

void BM_TraceAtlas(benchmark::State& state) {
    const sf::Image atlas = Atlas();
    rux::TraceSettings settings;
    settings.cellSize = {c_cell, c_cell};
    settings.tolerance = 1;
    std::size_t points = 0;
    for (auto _ : state) {
        const std::vector<rux::TracedCell> cells = rux::TraceAlpha(atlas, settings);
        points = 0;
        for (const auto& c : cells)
            for (const auto& o : c.polygons) points += o.outer.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["cells"] = c_columns * c_rows;
    state.counters["outer_points"] = double(points);
}
BENCHMARK(BM_TraceAtlas)->Unit(benchmark::kMillisecond);

void BM_MergedOutlines(benchmark::State& state) {
    rux::TileMap map;
    map.count = {1024, 1024};
    map.ResizeBuffer();
    for (unsigned x = 0; x < 1024; ++x)
        for (unsigned y = 0; y < 1024; ++y) map.setTile(x, y, (x * 7 + y * 3) % 3 == 0 ? 1 : 0);
    rux::TileSet set;
    set.tiles[1].shapes = {{rux::TileShape::Kind::Rectangle, {0, 0, 16, 16}, {}, ""}};
    std::size_t outlines = 0;
    for (auto _ : state) {
        outlines = rux::CollisionOf(map, set).outlines.size();
        benchmark::DoNotOptimize(outlines);
    }
    state.counters["outlines"] = double(outlines);
}
BENCHMARK(BM_MergedOutlines)->Unit(benchmark::kMillisecond);

} // namespace
