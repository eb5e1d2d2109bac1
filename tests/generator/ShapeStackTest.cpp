#include "generator/ShapeStack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include <vector>

namespace
{
    constexpr unsigned c_side = 8;

    // Left half red, right half blue.
    std::vector<std::uint8_t> Target()
    {
        std::vector<std::uint8_t> pixels(c_side * c_side * 4, 255);
        for (unsigned y = 0; y < c_side; ++y)
            for (unsigned x = 0; x < c_side; ++x)
            {
                std::uint8_t* p = &pixels[(y * c_side + x) * 4];
                p[0] = x < c_side / 2 ? 200 : 0;
                p[1] = 0;
                p[2] = x < c_side / 2 ? 0 : 200;
            }
        return pixels;
    }

    std::vector<std::uint8_t> Black()
    {
        std::vector<std::uint8_t> pixels(c_side * c_side * 4, 0);
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        return pixels;
    }

    // Paints every pixel whose centre lies in the axis-aligned square, as the GPU would.
    void Paint(std::vector<std::uint8_t>& image, float cx, float cy, float half, sf::Color c)
    {
        for (unsigned y = 0; y < c_side; ++y)
            for (unsigned x = 0; x < c_side; ++x)
                if (std::abs(x + 0.5f - cx) <= half && std::abs(y + 0.5f - cy) <= half)
                {
                    std::uint8_t* p = &image[(y * c_side + x) * 4];
                    p[0] = c.r, p[1] = c.g, p[2] = c.b;
                }
    }

    sf::Color Pixel(const rux::tessly::ShapeStack& stack, unsigned x, unsigned y)
    {
        const std::uint8_t* p = stack.row(y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    TEST(ShapeStack, HiddenPartsGiveTheRestOfAShapeItsOwnColour)
    {
        const std::vector<std::uint8_t> target = Target();
        const float white[3] = {1, 1, 1};
        rux::tessly::ShapeStack stack;
        stack.reset(target.data(), c_side, c_side, white);
        std::vector<std::uint8_t> painted = Black();

        // A square over everything in the mean colour: nothing to refit.
        stack.add({4.f, 4.f}, {4.f, 0.f}, {0.f, 4.f}, {100, 0, 100});
        Paint(painted, 4.f, 4.f, 4.f, {100, 0, 100});
        stack.setRows(0, c_side, painted.data());
        int top = 0, bottom = 0;
        EXPECT_TRUE(stack.refit(top, bottom).empty());

        // A square over the blue half, placed in rows 2..5 only: the big one now shows red
        // everywhere but there, and only its own visible pixels are repainted.
        stack.add({6.f, 4.f}, {2.f, 0.f}, {0.f, 2.f}, {0, 0, 200});
        Paint(painted, 6.f, 4.f, 2.f, {0, 0, 200});
        stack.setRows(0, c_side, painted.data());
        top = 2, bottom = 6;
        const std::vector<rux::tessly::ShapeStack::Recolour> changes = stack.refit(top, bottom);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].index, 0);
        // Visible: 32 red pixels and 16 blue ones.
        EXPECT_EQ(changes[0].colour, sf::Color(133, 0, 67));
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bottom, 8);
        EXPECT_EQ(Pixel(stack, 1, 1), sf::Color(133, 0, 67));
        EXPECT_EQ(Pixel(stack, 6, 1), sf::Color(133, 0, 67));
        EXPECT_EQ(Pixel(stack, 6, 3), sf::Color(0, 0, 200));
        EXPECT_EQ(Pixel(stack, 4, 4), sf::Color(0, 0, 200));
        EXPECT_EQ(Pixel(stack, 3, 4), sf::Color(133, 0, 67));
    }

    TEST(ShapeStack, ColourAccountsForTheShapeTexelAndStaysInRange)
    {
        const std::vector<std::uint8_t> target = Target();
        const float grey[3] = {0.5f, 0.5f, 0.5f};
        rux::tessly::ShapeStack stack;
        stack.reset(target.data(), c_side, c_side, grey);
        // Over the red half only: red 200 needs colour 400, clamped; blue 0 needs 0.
        stack.add({2.f, 4.f}, {2.f, 0.f}, {0.f, 4.f}, {0, 0, 0});
        int top = 8, bottom = 0;
        const std::vector<rux::tessly::ShapeStack::Recolour> changes = stack.refit(top, bottom);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].colour, sf::Color(255, 0, 0));
        // What shows is the texel times the colour.
        EXPECT_EQ(Pixel(stack, 0, 0), sf::Color(128, 0, 0));
        EXPECT_EQ(Pixel(stack, 5, 0), sf::Color(0, 0, 0));
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bottom, 8);
    }

    TEST(ShapeStack, ALiftedShapeMovesWhereItLowersTheErrorAndUncoversWhatItHid)
    {
        const std::vector<std::uint8_t> target = Target();
        const float white[3] = {1, 1, 1};
        rux::tessly::ShapeStack stack;
        stack.reset(target.data(), c_side, c_side, white);
        std::vector<std::uint8_t> painted = Black();
        // A background square, and a small one astride the two halves in the same mean colour.
        stack.add({4.f, 4.f}, {4.f, 0.f}, {0.f, 4.f}, {100, 0, 100});
        stack.add({4.f, 4.f}, {2.f, 0.f}, {0.f, 2.f}, {100, 0, 100});
        Paint(painted, 4.f, 4.f, 4.f, {100, 0, 100});
        stack.setRows(0, c_side, painted.data());
        int top = 0, bottom = 0;
        EXPECT_TRUE(stack.refit(top, bottom).empty());

        stack.lift(1, 2, 0, 8, 8);
        EXPECT_EQ(stack.gainAt({4.f, 4.f}, {2.f, 0.f}, {0.f, 2.f}), std::int64_t(0));
        // On the blue half it turns 16 pixels from (100, 0, 100) to exact blue.
        EXPECT_EQ(stack.gainAt({6.f, 4.f}, {2.f, 0.f}, {0.f, 2.f}), std::int64_t(16 * 2 * 100 * 100));
        // Beyond the lifted area there is no score.
        EXPECT_FALSE(stack.gainAt({2.f, 2.f}, {2.f, 0.f}, {0.f, 2.f}).has_value());

        top = 8, bottom = 0;
        stack.move({6.f, 4.f}, {2.f, 0.f}, {0.f, 2.f}, top, bottom);
        EXPECT_EQ(top, 2);
        EXPECT_EQ(bottom, 6);
        const std::vector<rux::tessly::ShapeStack::Recolour> changes = stack.refit(top, bottom);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].index, 0);
        EXPECT_EQ(changes[0].colour, sf::Color(133, 0, 67));
        EXPECT_EQ(changes[1].index, 1);
        EXPECT_EQ(changes[1].colour, sf::Color(0, 0, 200));
        for (unsigned y = 0; y < c_side; ++y)
            for (unsigned x = 0; x < c_side; ++x)
            {
                const bool small = x >= 4 && y >= 2 && y < 6;
                EXPECT_EQ(Pixel(stack, x, y), small ? sf::Color(0, 0, 200) : sf::Color(133, 0, 67)) << x << "," << y;
            }
    }

    TEST(ShapeStack, ANewShapeGoesBeneathWhereItMendsAroundAShapeWithoutUndoingIt)
    {
        // Blue everywhere but a red 2 x 2 spot, which a placed shape already shows exactly.
        std::vector<std::uint8_t> target(c_side * c_side * 4, 255);
        for (unsigned i = 0; i < c_side * c_side; ++i)
        {
            const bool spot = i % c_side / 2 == 1 && i / c_side / 2 == 1;
            target[i * 4] = spot ? 200 : 0, target[i * 4 + 1] = 0, target[i * 4 + 2] = spot ? 0 : 200;
        }
        const float white[3] = {1, 1, 1};
        rux::tessly::ShapeStack stack;
        stack.reset(target.data(), c_side, c_side, white);
        std::vector<std::uint8_t> painted = Black();
        stack.add({3.f, 3.f}, {1.f, 0.f}, {0.f, 1.f}, {200, 0, 0});
        Paint(painted, 3.f, 3.f, 1.f, {200, 0, 0});
        stack.setRows(0, c_side, painted.data());
        int top = 0, bottom = 0;
        EXPECT_TRUE(stack.refit(top, bottom).empty());

        // Over the whole image: on top its mean colour (13, 0, 188) spoils the spot; beneath the
        // spot it turns the 60 black pixels around it exact blue.
        const sf::Vector2f centre(4.f, 4.f), edgeA(4.f, 0.f), edgeB(0.f, 4.f);
        const rux::tessly::ShapeStack::Depth beneath = stack.bestDepth(centre, edgeA, edgeB, 0);
        EXPECT_EQ(beneath.index, 0);
        EXPECT_EQ(beneath.gain, 60 * 200 * 200);
        const rux::tessly::ShapeStack::Depth onTop = stack.bestDepth(centre, edgeA, edgeB, 1);
        EXPECT_EQ(onTop.index, 1);
        EXPECT_EQ(onTop.gain, 60 * 200 * 200 - (60 * (13 * 13 + 12 * 12) + 4 * (187 * 187 + 188 * 188)));

        top = 8, bottom = 0;
        EXPECT_EQ(stack.insert(0, centre, edgeA, edgeB, top, bottom), sf::Color(0, 0, 200));
        EXPECT_EQ(stack.size(), 2);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bottom, 8);
        EXPECT_TRUE(stack.refit(top, bottom).empty());
        for (unsigned y = 0; y < c_side; ++y)
            for (unsigned x = 0; x < c_side; ++x)
            {
                const bool spot = x / 2 == 1 && y / 2 == 1;
                EXPECT_EQ(Pixel(stack, x, y), spot ? sf::Color(200, 0, 0) : sf::Color(0, 0, 200)) << x << "," << y;
            }
        // The spot, now second, can still be lifted and scored among the others.
        stack.lift(1, 0, 0, 8, 8);
        EXPECT_EQ(stack.gainAt({3.f, 3.f}, {1.f, 0.f}, {0.f, 1.f}), std::int64_t(4 * 200 * 200 * 2));
    }

    // A target with every pixel different.
    std::vector<std::uint8_t> Varied()
    {
        std::vector<std::uint8_t> target(c_side * c_side * 4, 255);
        for (unsigned i = 0; i < c_side * c_side; ++i)
            target[i * 4] = std::uint8_t(i * 37 % 251), target[i * 4 + 1] = std::uint8_t(i * 11 % 199),
                       target[i * 4 + 2] = std::uint8_t(255 - i * 3);
        return target;
    }

    // Squares that new shapes are scored at: centre and half-edge vectors.
    struct Probe
    {
        sf::Vector2f centre, edgeA, edgeB;
    };
    const float c_r = std::sqrt(2.f);
    const Probe c_probes[] = {
        {{4.f, 4.f}, {4.f, 0.f}, {0.f, 4.f}},   {{2.5f, 5.f}, {1.f, 1.f}, {-1.f, 1.f}},
        {{6.f, 2.f}, {c_r, c_r}, {-c_r, c_r}}, {{1.f, 1.f}, {2.f, 0.f}, {0.f, 2.f}},
        {{3.f, 3.f}, {1.f, 0.f}, {0.f, 1.f}},   {{6.f, 6.f}, {2.f, 0.f}, {0.f, 2.f}},
    };

    TEST(ShapeStack, DepthScoresFollowEveryChangeOfTheStack)
    {
        // Scores depend on what each row shows; a stack asked after every change must answer
        // as one that made the same changes and is asked for the first time.
        const std::vector<std::uint8_t> target = Varied();
        const float white[3] = {1, 1, 1};
        rux::tessly::ShapeStack asked, fresh;
        asked.reset(target.data(), c_side, c_side, white);
        auto ask = [&](rux::tessly::ShapeStack& stack) {
            std::vector<rux::tessly::ShapeStack::Depth> depths;
            for (const Probe& probe : c_probes)
                for (int lowest : {0, 1})
                    depths.push_back(stack.bestDepth(probe.centre, probe.edgeA, probe.edgeB, lowest));
            return depths;
        };
        std::vector<std::uint8_t> painted = Black();
        Paint(painted, 3.f, 3.f, 2.f, {90, 20, 200});
        int top = 8, bottom = 0;
        using Step = std::function<void(rux::tessly::ShapeStack&)>;
        const Step steps[] = {
            [&](auto& stack) { stack.add({3.f, 3.f}, {2.f, 0.f}, {0.f, 2.f}, {90, 20, 200}); },
            [&](auto& stack) { stack.setRows(0, c_side, painted.data()); },
            [&](auto& stack) { stack.refit(top, bottom); },
            [&](auto& stack) { stack.insert(0, {4.f, 4.f}, {4.f, 0.f}, {0.f, 4.f}, top, bottom); },
            [&](auto& stack) { stack.refit(top, bottom); },
            [&](auto& stack) {
                stack.lift(1, 0, 0, 8, 8);
                stack.move({5.f, 5.f}, {2.f, 0.f}, {0.f, 2.f}, top, bottom);
            },
            [&](auto& stack) { stack.refit(top, bottom); },
            [&](auto& stack) { stack.insert(1, {2.f, 6.f}, {1.f, 1.f}, {-1.f, 1.f}, top, bottom); },
            [&](auto& stack) { stack.refit(top, bottom); },
        };
        for (std::size_t done = 1; done <= std::size(steps); ++done)
        {
            fresh.reset(target.data(), c_side, c_side, white);
            for (std::size_t i = 0; i < done; ++i)
                steps[i](fresh);
            steps[done - 1](asked);
            const std::vector<rux::tessly::ShapeStack::Depth> once = ask(fresh), always = ask(asked);
            for (std::size_t i = 0; i < once.size(); ++i)
            {
                EXPECT_EQ(always[i].index, once[i].index) << done << ": " << i;
                EXPECT_EQ(always[i].gain, once[i].gain) << done << ": " << i;
            }
        }
        EXPECT_EQ(asked.size(), 3);
    }

    TEST(ShapeStack, ADepthScoreIsTheFallOfTheErrorThatPlacingThereBrings)
    {
        // The shapes a new one hides in part take the colour of what still shows of them, and
        // the score counts that too: placed at its best depth, the picture's error falls by it.
        const std::vector<std::uint8_t> target = Varied();
        const float white[3] = {1, 1, 1};
        rux::tessly::ShapeStack stack;
        stack.reset(target.data(), c_side, c_side, white);
        int top = 8, bottom = 0;
        stack.insert(0, {4.f, 4.f}, {4.f, 0.f}, {0.f, 4.f}, top, bottom);
        stack.insert(1, {5.f, 3.f}, {2.f, 0.f}, {0.f, 2.f}, top, bottom);
        stack.insert(2, {2.f, 6.f}, {1.f, 1.f}, {-1.f, 1.f}, top, bottom);
        stack.refit(top, bottom);
        auto error = [&](const rux::tessly::ShapeStack& s) {
            std::int64_t sum = 0;
            for (unsigned y = 0; y < c_side; ++y)
                for (unsigned x = 0; x < c_side * 4; ++x)
                    if (x % 4 != 3)
                    {
                        const int d = int(s.row(y)[x]) - int(target[y * c_side * 4 + x]);
                        sum += d * d;
                    }
            return sum;
        };
        for (const Probe& probe : c_probes)
        {
            rux::tessly::ShapeStack placed = stack;
            const rux::tessly::ShapeStack::Depth depth = placed.bestDepth(probe.centre, probe.edgeA, probe.edgeB, 0);
            placed.insert(depth.index, probe.centre, probe.edgeA, probe.edgeB, top, bottom);
            placed.refit(top, bottom);
            EXPECT_EQ(error(stack) - error(placed), depth.gain) << probe.centre.x << "," << probe.centre.y;
        }
    }
}
