#include "TestImages.hpp"
#include "generator/ErrorMap.hpp"
#include "generator/GainMap.hpp"
#include "generator/RUXtyu.hpp"
#include "generator/RowSums.hpp"
#include "generator/ShapeScore.hpp"
#include "generator/SizeRange.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Job = Tesslify::RUXtyu;

    TEST(ShapeScore, BestColourIsTheLeastSquaresColourAndItsExactGain)
    {
        const struct
        {
            const char* name;
            Tessly::ShapeSums sums;
            sf::Color colour;
            std::int64_t gain;
        } cases[] = {
            // Four white-square pixels of targets 10, 20, 30, 41 (all channels) over black, where
            // |T - C|^2 - |u|^2 is 0: the mean 25.25 rounds to 25, and the gain is the sum of T^2
            // less the sum of (T - 25)^2, per channel.
            {"mean of a white square", {{101 / 255.0, 101 / 255.0, 101 / 255.0}, {4, 4, 4}, 0}, sf::Color(25, 25, 25),
             3 * ((100 + 400 + 900 + 1681) - (225 + 25 + 25 + 256))},
            // A half-bright tint would need colour 2 T: it is clamped to 255.
            {"clamped for a tinted shape", {{0.5, 0.5, 0.5}, {0.25, 0.25, 0.25}, 0}, sf::Color(255, 255, 255),
             std::llround(3 * (2 * 0.5 - 0.25) * 255 * 255)},
            {"no pixel covered", {}, sf::Color(0, 0, 0), 0},
        };
        for (const auto& c : cases)
        {
            const Tessly::ShapeScore score = Tessly::BestColour(c.sums);
            EXPECT_EQ(score.colour, c.colour) << c.name;
            EXPECT_EQ(score.gain, c.gain) << c.name;
            EXPECT_EQ(score.colour.a, 255) << c.name;
        }
    }

    TEST(ShapeScore, RowCountersCarryLargeNegativeErrorChanges)
    {
        const std::int64_t change = -5'000'000'000;   // beyond 32 bits
        const std::int32_t counters[7] = {255, 510, 765, 3, std::int32_t(change & 0xFFFF), std::int32_t(change >> 16), 0};
        const float white[3] = {1, 1, 1};
        const Tessly::ShapeSums sums = Tessly::SumsFromRows(counters, white);
        EXPECT_DOUBLE_EQ(sums.change * 255 * 255, double(change));
        EXPECT_DOUBLE_EQ(sums.wu[1], 2.0);
        EXPECT_DOUBLE_EQ(sums.ww[2], 3.0);
    }

    TEST(ShapeScore, ScalesKeepEveryCounterWithin32Bits)
    {
        for (double pixels : {1.0, 9.0, 4096.0, 65536.0, 2898.0 * 2898.0})
        {
            const Tessly::ScoreScales s = Tessly::ScalesFor(pixels);
            const double limit = std::numeric_limits<std::int32_t>::max();
            EXPECT_EQ(std::fmod(s.colour, 255.f), 0.f) << pixels;
            EXPECT_GE(s.colour, 255.f) << pixels;
            EXPECT_LE((double(s.colour) + 0.5) * pixels, limit) << pixels;
            EXPECT_LE((3.0 * s.error + 0.5) * pixels, limit) << pixels;
        }
    }

    TEST(ErrorMap, SamplesFollowTheErrorAndItsUpdates)
    {
        sf::Image target;
        target.create(4, 3, sf::Color::Black);
        target.setPixel(2, 1, sf::Color(30, 0, 0));   // error 900
        target.setPixel(0, 2, sf::Color(0, 0, 10));   // error 100
        Tessly::ErrorMap map;
        map.reset(target);
        EXPECT_EQ(map.total(), 1000u);
        EXPECT_EQ(map.sample(0.f), sf::Vector2i(2, 1));
        EXPECT_EQ(map.sample(0.89f), sf::Vector2i(2, 1));
        EXPECT_EQ(map.sample(0.91f), sf::Vector2i(0, 2));
        EXPECT_EQ(map.sample(0.9999f), sf::Vector2i(0, 2));

        // Painting the first pixel right leaves only the second.
        const std::uint8_t painted[] = {30, 0, 0, 255};
        map.update({2, 1, 1, 1}, painted);
        EXPECT_EQ(map.total(), 100u);
        EXPECT_EQ(map.sample(0.f), sf::Vector2i(0, 2));
        // With no error left the pick is uniform.
        const std::uint8_t blue[] = {0, 0, 10, 255};
        map.update({0, 2, 1, 1}, blue);
        EXPECT_EQ(map.total(), 0u);
        EXPECT_EQ(map.sample(0.f), sf::Vector2i(0, 0));
        EXPECT_EQ(map.sample(0.99f), sf::Vector2i(3, 2));
    }

    TEST(GainMap, SamplesWhereOneColourRemovesTheMostError)
    {
        // Left a 4 x 4 checkerboard of 0 and 250, right a flat 150: against black the checkerboard
        // has more error (93750 a pixel against 67500), but one colour removes only half of it.
        sf::Image target;
        target.create(8, 4, sf::Color(150, 150, 150));
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                target.setPixel(x, y, (x + y) % 2 ? sf::Color(250, 250, 250) : sf::Color::Black);
        Tessly::ErrorMap errors;
        errors.reset(target);
        Tessly::GainMap map;
        map.reset(target);
        map.refresh(errors);
        EXPECT_EQ(map.gain(0, 0, 0), 16u * 46875u);
        EXPECT_EQ(map.gain(0, 7, 3), 16u * 67500u);
        // The flat block holds 1080000 of the 1830000 in all.
        EXPECT_LT(map.sample(4, 0.40f, 0.f).x, 4);
        EXPECT_EQ(map.sample(4, 0.42f, 0.f), sf::Vector2i(4, 0));
        EXPECT_EQ(map.sample(4, 0.42f, 0.99f), sf::Vector2i(7, 3));
        // Shapes of 8 pixels or more draw from the blocks of 8, here the whole image.
        EXPECT_EQ(map.gain(1, 0, 0), 2580000u - 765000u);   // error less the spread about 137.5

        // Painted right, the flat block has nothing left to give.
        std::vector<std::uint8_t> grey(16 * 4);
        for (std::size_t i = 0; i < grey.size(); i += 4)
            grey[i] = grey[i + 1] = grey[i + 2] = 150, grey[i + 3] = 255;
        errors.update({4, 0, 4, 4}, grey.data());
        map.refresh(errors);
        EXPECT_EQ(map.gain(0, 4, 0), 0u);
        for (float r : {0.f, 0.5f, 0.99f})
            EXPECT_LT(map.sample(4, r, 0.5f).x, 4) << r;
    }

    TEST(SizeRange, FollowsTheLargestRecentWinner)
    {
        Tessly::SizeRange range(3, 200);
        EXPECT_EQ(range.bound(), 200.f);
        for (int size : {150, 90, 40, 30, 30, 20, 20, 10})
            range.record(size);
        EXPECT_EQ(range.bound(), 200.f);   // 2 x 150, capped
        for (int i = 0; i < 7; ++i)
            range.record(8);
        EXPECT_EQ(range.bound(), 20.f);    // 2 x 10, the largest of the last eight
        range.record(4);
        EXPECT_EQ(range.bound(), 16.f);
        for (float r : {0.f, 0.3f, 0.7f, 1.f})
        {
            EXPECT_GE(range.draw(r), 3.f);
            EXPECT_LE(range.draw(r), 16.f);
            EXPECT_EQ(range.draw(r), std::trunc(range.draw(r)));
        }
        EXPECT_EQ(range.draw(0.f), 3.f);
        EXPECT_EQ(range.draw(1.f), 16.f);
    }

    // The error removed by painting the square's mean colour, over the pixels whose centres the
    // square covers, computed on the CPU.
    Tessly::ShapeScore Reference(const sf::Image& target, const sf::Image& current, const Job::_Object& shape)
    {
        const sf::Vector2f c0 = Job::EvaluationCorner(shape, 0), c1 = Job::EvaluationCorner(shape, 1);
        const sf::Vector2f c2 = Job::EvaluationCorner(shape, 2), c3 = Job::EvaluationCorner(shape, 4);
        const sf::Vector2f centre = (c0 + c2) * 0.5f, a = (c1 - c0) * 0.5f, b = (c3 - c0) * 0.5f;
        std::vector<sf::Vector2u> covered;
        std::int64_t sums[3] = {0, 0, 0};
        for (unsigned y = 0; y < target.getSize().y; ++y)
            for (unsigned x = 0; x < target.getSize().x; ++x)
            {
                const sf::Vector2f p(float(x) + 0.5f - centre.x, float(y) + 0.5f - centre.y);
                if (std::abs(p.x * a.x + p.y * a.y) > a.x * a.x + a.y * a.y ||
                    std::abs(p.x * b.x + p.y * b.y) > b.x * b.x + b.y * b.y)
                    continue;
                covered.push_back({x, y});
                const sf::Color t = target.getPixel(x, y);
                sums[0] += t.r, sums[1] += t.g, sums[2] += t.b;
            }
        Tessly::ShapeScore score;
        if (covered.empty())
            return score;
        const double n = double(covered.size());
        score.colour = sf::Color(sf::Uint8(std::lround(sums[0] / n)), sf::Uint8(std::lround(sums[1] / n)),
                                 sf::Uint8(std::lround(sums[2] / n)));
        for (const sf::Vector2u& p : covered)
        {
            const sf::Color t = target.getPixel(p.x, p.y), c = current.getPixel(p.x, p.y);
            const int before[3] = {t.r - c.r, t.g - c.g, t.b - c.b};
            const int after[3] = {t.r - score.colour.r, t.g - score.colour.g, t.b - score.colour.b};
            for (int k = 0; k < 3; ++k)
                score.gain += before[k] * before[k] - after[k] * after[k];
        }
        return score;
    }

    // Rows are summed in whole numbers and give the gain exactly; pixels are summed in fixed
    // point at a scale that follows the batch's largest shape, which costs a few millionths.
    TEST(Scoring, BothPassesGiveTheMeanColourAndItsGain)
    {
        WriteTarget("scoring.png", 32, 32);
        sf::Image target;
        ASSERT_TRUE(target.loadFromFile("scoring.png"));
        sf::Image square;
        square.create(16, 16, sf::Color::White);

        // x, y, size, angle in degrees. Axis-aligned squares have even sizes, so that no pixel
        // centre lies exactly on an edge, where rasterisers may break the tie either way.
        const float shapes[][4] = {
            {16, 16, 10, 0}, {5, 7, 4, 90},      {16, 16, 9, 30},   {0, 0, 12, 45},  {31, 20, 7, 120.9375f},
            {10, 30, 40, 63.28125f}, {16, 16, 200, 10.546875f}, {3, 3, 1, 17.578125f}, {-30, 8, 6, 5.625f},
            {24, 9, 3, 300.234375f},
        };
        for (bool rows : {true, false})
        {
            Job job(false, false, 30, 2, {0, 360}, false, false, 3);
            job.allowRowScoring(rows);
            ASSERT_TRUE(job.Start("scoring.png", "scoring", square, 100, 2, 16, 0));
            ASSERT_EQ(job.scoresByRows(), rows);
            // A few shapes first, so that the current image is no longer black.
            for (int i = 0; i < 6; ++i)
                job.Update(false);
            ASSERT_GT(job.shapesPlaced(), 0);
            sf::Image current;
            job.currentImage().copyToImage(current);
            current.flipVertically();

            std::vector<Job::_Object> candidates(30);
            for (std::size_t i = 0; i < std::size(shapes); ++i)
            {
                rux::gl3d::Transformable3D& t = candidates[i].transformable;
                t.setPosition({shapes[i][0], shapes[i][1], 0.f});
                t.setScale({shapes[i][2], shapes[i][2], 1.f});
                t.setRotation({0.f, 0.f, shapes[i][3]});
            }
            job.Generate(1, candidates.data());
            job.Evaluate(candidates.data());
            // The climbs sum the same rows on the CPU from the table.
            Tessly::RowSums table;
            table.create(target.getPixelsPtr(), 32, 32, 1.f, 5);
            table.update(0, 32, current.getPixelsPtr());
            const float white[3] = {1, 1, 1};
            for (std::size_t i = 0; i < std::size(shapes); ++i)
            {
                const Tessly::ShapeScore expected = Reference(target, current, candidates[i]);
                if (rows)
                {
                    EXPECT_EQ(candidates[i].score, expected.gain) << "rows " << i;
                    const Job::_Object& shape = candidates[i];
                    const sf::Vector2f c0 = Job::EvaluationCorner(shape, 0), c1 = Job::EvaluationCorner(shape, 1);
                    const sf::Vector2f c2 = Job::EvaluationCorner(shape, 2), c3 = Job::EvaluationCorner(shape, 4);
                    std::int32_t counters[Tessly::c_countersPerShape] = {};
                    table.sumSquare((c0 + c2) * 0.5f, (c1 - c0) * 0.5f, (c3 - c0) * 0.5f, counters);
                    const Tessly::ShapeScore here = Tessly::BestColour(Tessly::SumsFromRows(counters, white));
                    EXPECT_EQ(here.gain, expected.gain) << "CPU rows " << i;
                    EXPECT_EQ(here.colour, expected.colour) << "CPU rows " << i;
                }
                else
                    EXPECT_NEAR(double(candidates[i].score), double(expected.gain), 2 + 1e-5 * std::abs(double(expected.gain)))
                        << "pixels " << i;
                EXPECT_EQ(candidates[i].color, expected.colour) << (rows ? "rows " : "pixels ") << i;
            }
        }
    }
}
