/*
 * Tests the generator job directly, without the command line. A job is built with output flags, a
 * generation count, a rotation range, constant-rotation and constant-size switches and a seed.
 * Start gives it a target, an output name, a shape texture and size limits. Repeated Update(false)
 * calls run it until it reports that it has ended. The tests check that a candidate's geometry
 * matches what the saved frame file draws, and that the painting gets closer to the target. They
 * also check that seeds make runs repeatable, that Reseed and a second Start match a fresh job,
 * and that carried-over shapes keep their places. The remaining tests cover stall detection, the
 * shrinking size bound, early saving, refused targets and the cap on shape size imposed by frame
 * records.
 */
#include "ToolRun.hpp"
#include "TestImages.hpp"
#include "generator/ChangeMap.hpp"
#include "generator/RUXtyu.hpp"

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
    using Job = rux::Tesslify::RUXtyu;

    sf::Image WhiteSquare()
    {
        sf::Image image;
        image.create(16, 16, sf::Color::White);
        return image;
    }

    // Small enough to run in well under a second on a software rasteriser.
    std::unique_ptr<Job> MakeJob(int generations = 2, sf::Vector2i rotation = {0, 360}, bool constantRotation = false,
                                 bool constantSize = false, std::uint32_t seed = 7, bool png = true, bool tyu = true)
    {
        // The third constructor argument is always 30, and the last two choose whether a PNG and a
        // TYU file are written.
        return std::make_unique<Job>(png, tyu, 30, generations, rotation, constantRotation, constantSize, seed);
    }

    // Update returns true once the job has ended. If the k-th call ends it, the function returns
    // k-1. If the job is still running after limit calls, it returns limit.
    int RunToEnd(Job& job, int limit = 5000)
    {
        int updates = 0;
        while (!job.Update(false) && ++updates < limit)
        {
        }
        return updates;
    }

    TEST(Engine, EvaluatedShapeIsTheShapeTheFrameFileDraws)
    {
        Job::Candidate candidate;
        candidate.transformable.setPosition({10.f, 20.f, 0.f});
        // 22.5 degrees is exactly 32 of the 0.703125-degree steps used below, so the stored
        // rotation loses nothing.
        candidate.transformable.setRotation({0.f, 0.f, 22.5f});   // 32/512 of a turn, exactly
        candidate.transformable.setScale({8.f, 8.f, 1.f});

        const unsigned height = 40;
        Tessly::Object record;
        record.x = 10;
        // The frame record's y is measured from the other edge: 40 - 20 = 20.
        record.y = int(height) - 20;
        record.rotation = static_cast<sf::Int16>(22.5f / 0.703125f);
        record.size = 8;
        ASSERT_TRUE(Tessly::Save({record}, {40, height}, "corner.tyu", 0));
        tyu::Frame frame;
        ASSERT_TRUE(frame.loadFromFile("corner.tyu"));

        // Quad corners (0,0) (1,0) (1,1) (0,1) are frame vertices 0, 1, 2, 3.
        const std::pair<int, int> pairs[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}};
        for (auto [quad, vertex] : pairs)
        {
            const sf::Vector2f e = Job::EvaluationCorner(candidate, quad);
            EXPECT_NEAR(e.x, frame.getVertices()[vertex].position.x, 1e-3) << quad;
            EXPECT_NEAR(e.y, frame.getVertices()[vertex].position.y, 1e-3) << quad;
        }
    }

    class EngineJob : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { WriteTarget("target.png", 32, 32); }
    };

    TEST_F(EngineJob, PaintsWhatTheFrameFileRedraws)
    {
        auto job = MakeJob(2, {0, 360}, false, false, 11);
        ASSERT_TRUE(job->Start("target.png", "paint", WhiteSquare(), 40, 3, 16, 0));
        RunToEnd(*job);
        ASSERT_TRUE(job->finished());
        EXPECT_GT(job->shapesPlaced(), 20);

        sf::Image target, painted;
        ASSERT_TRUE(target.loadFromFile("target.png"));
        ASSERT_TRUE(painted.loadFromFile("paint.png"));
        sf::Image black;
        black.create(32, 32, sf::Color::Black);
        // The painting must be much closer to the target than a plain black image is.
        EXPECT_LT(Rmse(painted, target), 0.6 * Rmse(black, target));

        // The frame file drawn at the image's own size gives the PNG back.
        tyu::Frame frame;
        ASSERT_TRUE(frame.loadFromFile("paint.tyu"));
        EXPECT_EQ(frame.getShapeCount(), std::size_t(job->shapesPlaced()));
        sf::RenderTexture redraw;
        ASSERT_TRUE(redraw.create(32, 32));
        redraw.clear(sf::Color::Black);
        // Drawing the frame onto black at 32×32 must reproduce the PNG the job wrote, so the job's
        // pixels and its frame records agree.
        redraw.draw(frame);
        redraw.display();
        EXPECT_LT(Rmse(redraw.getTexture().copyToImage(), painted), 12.0);
    }

    TEST_F(EngineJob, FixedSeedRepeatsAndOtherSeedsDiffer)
    {
        std::vector<Tessly::Object> runs[3];
        const std::uint32_t seeds[3] = {5, 5, 6};
        for (int i = 0; i < 3; ++i)
        {
            // No files are written, so only the placed shapes are compared. The first two runs
            // share seed 5 and the third uses 6.
            auto job = MakeJob(2, {0, 360}, false, false, seeds[i], false, false);
            ASSERT_TRUE(job->Start("target.png", "seed", WhiteSquare(), 5, 3, 16, 0));
            RunToEnd(*job);
            runs[i] = job->results();
        }
        auto same = [](const std::vector<Tessly::Object>& a, const std::vector<Tessly::Object>& b) {
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].size != b[i].size || a[i].rotation != b[i].rotation)
                    return false;
            return true;
        };
        EXPECT_TRUE(same(runs[0], runs[1]));
        EXPECT_FALSE(same(runs[0], runs[2]));
    }

    TEST_F(EngineJob, ARestartedJobRepeatsAFreshOne)
    {
        // As a video reuses one job for every frame: the second picture, of another size, comes
        // out exactly as from a new job with the same seed.
        sf::Image second;
        ASSERT_TRUE(second.loadFromFile(WriteTarget("second.png", 40, 24)));
        auto reused = MakeJob(2, {0, 360}, false, false, 3, true, false);
        ASSERT_TRUE(reused->Start("target.png", "first", WhiteSquare(), 15, 3, 16, 0));
        RunToEnd(*reused);
        // Reseed is called before the second Start, so the restarted run draws the same random
        // numbers as a fresh job seeded with 9.
        reused->Reseed(9);
        ASSERT_TRUE(reused->Start(second, "again", WhiteSquare(), 15, 3, 16, 0));
        // The restarted job must have no finished state or placed shapes left over from the first
        // picture.
        EXPECT_FALSE(reused->finished());
        EXPECT_EQ(reused->shapesPlaced(), 0);
        RunToEnd(*reused);
        auto fresh = MakeJob(2, {0, 360}, false, false, 9, true, false);
        ASSERT_TRUE(fresh->Start(second, "new", WhiteSquare(), 15, 3, 16, 0));
        RunToEnd(*fresh);

        ASSERT_EQ(reused->results().size(), fresh->results().size());
        ASSERT_GT(fresh->results().size(), 5u);
        for (std::size_t i = 0; i < fresh->results().size(); ++i)
        {
            const Tessly::Object &a = reused->results()[i], &b = fresh->results()[i];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.size == b.size && a.rotation == b.rotation && a.color == b.color)
                << i;
        }
        sf::Image a, b;
        ASSERT_TRUE(a.loadFromFile("again.png"));
        ASSERT_TRUE(b.loadFromFile("new.png"));
        EXPECT_EQ(a.getSize(), sf::Vector2u(40, 24));
        // The two PNG files must match exactly, not merely closely.
        EXPECT_EQ(Rmse(a, b), 0.0);
    }

    TEST_F(EngineJob, ShapesCarriedOverStayWhereTheyWereWhileTheSearchGoesOn)
    {
        // The next frame differs only in its top-left corner: every shape away from it is
        // carried over and keeps its place and size, however the shapes placed after it move.
        auto first = MakeJob(2, {0, 360}, false, false, 4, false, false);
        ASSERT_TRUE(first->Start("target.png", "", WhiteSquare(), 20, 3, 12, 0));
        RunToEnd(*first);
        sf::Image before, after;
        ASSERT_TRUE(before.loadFromFile("target.png"));
        // Only the 6×6 top-left corner changes to white. A shape counts as near the change if its
        // leftmost and topmost evaluation corners both fall below 8, which matches the 8 given to
        // ChangeMap.
        after = before;
        for (unsigned y = 0; y < 6; ++y)
            for (unsigned x = 0; x < 6; ++x)
                after.setPixel(x, y, sf::Color::White);
        rux::tessly::ChangeMap changes;
        changes.create(before, after, 8);

        auto next = MakeJob(2, {0, 360}, false, false, 5, false, false);
        ASSERT_TRUE(next->Start(after, "", WhiteSquare(), 40, 3, 12, 0));
        // Carry is called after Start, handing over the first job's shapes together with the
        // change map.
        next->Carry(first->placedShapes(), changes);
        RunToEnd(*next);
        ASSERT_GT(next->shapesPlaced(), 30);

        int away = 0;
        for (std::size_t i = 0; i < first->placedShapes().size(); ++i)
        {
            float left = 1e9f, top = 1e9f;
            for (int j = 0; j < 6; ++j)
            {
                const sf::Vector2f p = Job::EvaluationCorner(first->placedShapes()[i], j);
                left = std::min(left, p.x), top = std::min(top, p.y);
            }
            if (left < 8.f && top < 8.f)
                continue;
            ++away;
            const Tessly::Object& o = first->results()[i];
            const auto& kept = next->results();
            // Each shape away from the change must appear somewhere in the new results with
            // identical position, size and rotation. Its index may differ.
            EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const Tessly::Object& k) {
                return k.x == o.x && k.y == o.y && k.size == o.size && k.rotation == o.rotation;
            })) << "shape " << i;
        }
        // Enough shapes lie away from the corner for the check above to mean something.
        EXPECT_GT(away, 10);
    }

    TEST_F(EngineJob, ConstantRotationAndSizeAreRecordedAsGiven)
    {
        auto job = MakeJob(1, {30, 50}, true, true);
        // The last Start argument, 3, is the flags value that the header check below finds at byte
        // 14.
        ASSERT_TRUE(job->Start("target.png", "const", WhiteSquare(), 6, 5, 99, 3));
        RunToEnd(*job);
        ASSERT_GT(job->shapesPlaced(), 0);
        for (const Tessly::Object& o : job->results())
        {
            EXPECT_EQ(o.rotation, 42);   // truncate(30 / 0.703125)
            EXPECT_EQ(o.size, 5);        // the maximum follows the minimum
        }
        std::ifstream file("const.tyu", std::ios::binary);
        char header[18];
        file.read(header, 18);
        // The flags byte sits at offset 14 of the frame file header.
        EXPECT_EQ(header[14], 3);
    }

    TEST_F(EngineJob, SizeBoundFollowsThePlacedShapes)
    {
        // A shape texture of more than one colour: placed shapes keep the sizes they were
        // placed with (uniform ones may climb again later).
        sf::Image textured = WhiteSquare();
        textured.setPixel(0, 0, sf::Color(128, 128, 128));
        auto job = MakeJob(1);
        ASSERT_TRUE(job->Start("target.png", "bound", textured, 40, 3, 200, 0));
        std::vector<Job::Candidate> scratch(30);
        // Before any shape is placed, the size bound is the configured maximum of 200.
        EXPECT_EQ(job->Generate(1, scratch.data()), 200.f);
        // Stepping one update at a time until 12 shapes are placed; ending early would fail the
        // test.
        while (job->shapesPlaced() < 12)
            ASSERT_FALSE(job->Update(false));
        // Twice the largest of the last eight placed shapes, within the configured sizes.
        const std::vector<Tessly::Object>& placed = job->results();
        int largest = 0;
        for (std::size_t i = placed.size() - 8; i < placed.size(); ++i)
            largest = std::max<int>(largest, placed[i].size);
        // For example, if the largest of the last eight sizes is 30, the bound is 60. If it is
        // 150, the bound is capped at 200.
        EXPECT_EQ(job->Generate(1, scratch.data()), float(std::clamp(2 * largest, 5, 200)));
    }

    TEST_F(EngineJob, SaveOnAFreshJobMakesOneAttemptAndWrites)
    {
        std::filesystem::remove("fresh.png");
        std::filesystem::remove("fresh.tyu");
        auto job = MakeJob();
        ASSERT_TRUE(job->Start("target.png", "fresh", WhiteSquare(), 100, 3, 16, 0));
        // Update(true) on a fresh job makes at most one attempt, then ends it and writes both
        // output files.
        EXPECT_TRUE(job->Update(true));
        EXPECT_TRUE(job->finished());
        EXPECT_LE(job->shapesPlaced(), 1);
        EXPECT_TRUE(std::filesystem::exists("fresh.png"));
        EXPECT_TRUE(std::filesystem::exists("fresh.tyu"));
        EXPECT_TRUE(job->Update(false));   // an ended job stays ended
    }

    TEST(EngineStall, BlackTargetEndsAfter200AttemptsWithNothingPlaced)
    {
        sf::Image black;
        black.create(8, 8, sf::Color::Black);
        black.saveToFile("black.png");
        auto job = MakeJob(1);
        ASSERT_TRUE(job->Start("black.png", "stall", WhiteSquare(), 50, 2, 8, 0));
        // 200 failed attempts in a row end the job. The 200th Update call returns true, so
        // RunToEnd reports 199.
        EXPECT_EQ(RunToEnd(*job), 199);
        EXPECT_EQ(job->shapesPlaced(), 0);
        EXPECT_EQ(job->zeroStreak(), 200);
        EXPECT_TRUE(std::filesystem::exists("stall.png"));
    }

    TEST(EngineStall, AttemptsThatCannotImproveEndTheJobToo)
    {
        // Every square covers the whole 15 x 15 checkerboard: the first paints its mean grey,
        // and no later one can do better than paint that grey again.
        WriteChecker("checker.png", 15);
        auto job = MakeJob(1, {0, 0}, true, true);
        ASSERT_TRUE(job->Start("checker.png", "worse", WhiteSquare(), 50, 40, 40, 3));
        // One Update places the grey square, and 200 more fail to improve it, so the 201st call
        // ends the job and RunToEnd reports 200.
        EXPECT_EQ(RunToEnd(*job, 400), 200);
        EXPECT_TRUE(job->finished());
        EXPECT_EQ(job->shapesPlaced(), 1);
        // 112 white cells of 225 average to 127 in each channel.
        EXPECT_EQ(job->results()[0].color, sf::Color(127, 127, 127));   // 112 white of 225 cells
    }

    TEST(EngineStart, RefusesWhatItCannotRun)
    {
        std::ofstream("notimage.png") << "not an image";
        const struct
        {
            const char* target;
            unsigned flags;
            int maxSize;
            std::string message;
        } cases[] = {
            {"missing.png", 0, 16, "Cannot load the target image missing.png."},
            {"notimage.png", 0, 16, "Cannot load the target image notimage.png."},
        };
        for (const auto& c : cases)
        {
            ErrCapture capture;
            auto job = MakeJob();
            // A refused Start marks the job as failed, and later Update calls report it as ended
            // at once.
            EXPECT_FALSE(job->Start(c.target, "refused", WhiteSquare(), 10, 3, c.maxSize, c.flags));
            EXPECT_TRUE(job->failed());
            EXPECT_TRUE(job->Update(false));
            EXPECT_NE(capture.str().find(c.message), std::string::npos) << capture.str();
        }
    }

    TEST(EngineStart, CapsShapeSizesAtWhatFrameRecordsHold)
    {
        WriteTarget("small.png", 16, 16);
        const struct
        {
            unsigned flags;
            int expected;
        } cases[] = {{0, 2047}, {1, 4095}, {2, 4095}};
        for (const auto& c : cases)
        {
            ErrCapture capture;
            auto job = MakeJob(2, {0, 360}, false, c.flags & 2);
            ASSERT_TRUE(job->Start("small.png", "cap", WhiteSquare(), 1, 5000, 5000, c.flags));
            EXPECT_EQ(job->maxSize(), c.expected);
            // Lowering the maximum is reported in the captured error output, with the new value.
            EXPECT_NE(capture.str().find("Max shape size lowered to " + std::to_string(c.expected)), std::string::npos);
        }
        // Without a frame file there is nothing to cap.
        ErrCapture capture;
        // With TYU output off, no frame record limits the size, so 5000 is kept.
        auto job = MakeJob(2, {0, 360}, false, false, 7, true, false);
        ASSERT_TRUE(job->Start("small.png", "cap", WhiteSquare(), 1, 3, 5000, 0));
        EXPECT_EQ(job->maxSize(), 5000);
    }
}
