// Tracing atlas cells from their alpha: shapes of known area (a disc, a ring, two islands, a
// full cell), the economy of the simplified outline, and the JSON build pipelines read.
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace rux;

namespace {

constexpr unsigned c_cell = 32;

// One cell per test shape, side by side, drawn by whether a pixel centre is inside.
sf::Image Atlas(const std::vector<std::function<bool(float, float)>>& shapes, std::vector<std::size_t>& counts) {
    sf::Image img;
    img.create(c_cell * unsigned(shapes.size()), c_cell, sf::Color::Transparent);
    counts.assign(shapes.size(), 0);
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (unsigned y = 0; y < c_cell; ++y)
            for (unsigned x = 0; x < c_cell; ++x)
                if (shapes[i](float(x) + 0.5f, float(y) + 0.5f)) {
                    img.setPixel(unsigned(i) * c_cell + x, y, sf::Color(200, 100, 50, 255));
                    ++counts[i];
                }
    return img;
}

bool InDisc(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; }

double Area(const Outline& o) {
    double a = LoopArea(o.outer);
    for (const auto& h : o.holes) a += LoopArea(h);
    return a;
}

} // namespace

TEST(TraceAlpha, KnownShapesKeepTheirAreaWithFewPoints) {
    std::vector<std::size_t> counts;
    const sf::Image atlas = Atlas({[](float x, float y) { return InDisc(x, y, 16, 16, 12); },
                                   [](float x, float y) { return InDisc(x, y, 16, 16, 14) && !InDisc(x, y, 16, 16, 7); },
                                   [](float x, float y) { return InDisc(x, y, 8, 8, 5) || InDisc(x, y, 23, 22, 6); },
                                   [](float, float) { return true; },
                                   [](float, float) { return false; }},
                                  counts);
    TraceSettings settings;
    settings.cellSize = {c_cell, c_cell};
    settings.tolerance = 1;
    const std::vector<TracedCell> cells = TraceAlpha(atlas, settings);
    ASSERT_EQ(cells.size(), 4u); // the empty cell is left out
    struct Want {
        std::size_t polygons, holes, maxPoints;
    };
    // A disc of radius r needs about pi / acos(1 - t / r) points to stay within t of it.
    const Want want[] = {{1, 0, 16}, {1, 1, 30}, {2, 0, 18}, {1, 0, 4}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TracedCell& c = cells[i];
        EXPECT_EQ(c.id, i);
        ASSERT_EQ(c.polygons.size(), want[i].polygons) << i;
        double area = 0;
        std::size_t points = 0, holes = 0;
        for (const Outline& o : c.polygons) {
            area += Area(o);
            points += o.outer.size();
            holes += o.holes.size();
            for (const auto& h : o.holes) points += h.size();
        }
        EXPECT_EQ(holes, want[i].holes) << i;
        EXPECT_LE(points, want[i].maxPoints) << i << " area " << area << " of " << counts[i];
        EXPECT_NEAR(area, double(counts[i]), 0.02 * double(counts[i])) << i;
    }
    EXPECT_EQ(cells[3].polygons[0].outer,
              (std::vector<sf::Vector2f>{{0, 0}, {32, 0}, {32, 32}, {0, 32}}));

    // A tolerance of 0 keeps every corner of the pixels: the area is exact.
    settings.tolerance = 0;
    const std::vector<TracedCell> exact = TraceAlpha(atlas, settings, {0});
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_DOUBLE_EQ(Area(exact[0].polygons[0]), double(counts[0]));
    EXPECT_GT(exact[0].polygons[0].outer.size(), cells[0].polygons[0].outer.size());
}

TEST(TraceAlpha, ThresholdAndJson) {
    sf::Image img;
    img.create(6, 2, sf::Color::Transparent);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 2; ++x) img.setPixel(x, y, sf::Color(0, 0, 0, 255));
    img.setPixel(4, 0, sf::Color(0, 0, 0, 100)); // faint: only below the threshold's reach
    TraceSettings settings;
    settings.cellSize = {2, 2};
    EXPECT_EQ(TraceJson(TraceAlpha(img, settings)),
              "{\"tiles\": [{\"id\": 0, \"polygons\": [{\"outer\": [[0, 0], [2, 0], [2, 2], [0, 2]], \"holes\": []}]}, "
              "{\"id\": 2, \"polygons\": [{\"outer\": [[0, 0], [1, 0], [1, 1], [0, 1]], \"holes\": []}]}]}\n");
    settings.alpha = 100;
    EXPECT_EQ(TraceAlpha(img, settings).size(), 1u);
}
