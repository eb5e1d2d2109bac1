/*
 * Tests the conversion run: a settings record is handed to Start with a picture, then Step is
 * called in a loop, the way a frame loop would, until processing() turns false. Start refuses bad
 * settings and gives a reason. Single mode writes a PNG and a .tyu. Series mode spreads numbered
 * pictures over the main job and worker threads. Stop can end the run with or without saving. The
 * helpers build small jobs, drive the run to its end or until it is idle, and read the flags back
 * from a written frame.
 */
#include "TestImages.hpp"
#include "Tessly.hpp"
#include "generator/FrameCodec.hpp"
#include "generator/TesslyRun.hpp"

#include <gtest/gtest.h>

#include <SFML/System/FileInputStream.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
    // A plain 16 by 16 white picture, passed as the second argument to every Start call.
    std::shared_ptr<const sf::Image> Square()
    {
        auto image = std::make_shared<sf::Image>();
        image->create(16, 16, sf::Color::White);
        return image;
    }

    // Quick jobs: a few shapes on a small picture.
    rux::tessly::Run::Settings Quick(const std::string& target, const std::string& output, int shapes = 6)
    {
        // Both exports are on, so a Quick job never trips the no-export refusal; its counts and
        // sizes are kept small so it ends fast.
        rux::tessly::Run::Settings s;
        s.target = target;
        s.output = output;
        s.job.exportPng = true;
        s.job.exportFrame = true;
        s.job.evolutionCount = 30;
        s.job.generationCount = 2;
        s.job.totalShapes = shapes;
        s.job.minSize = 2;
        s.job.maxSize = 12;
        return s;
    }

    // Steps the run as the frame loop does until it ends; false if it does not within a
    // minute. A frame without main-job work returns at once, so the loop waits a little.
    bool RunToEnd(rux::tessly::Run& run, int* mostWorkers = nullptr)
    {
        sf::Clock clock;
        // The loop gives up after 60 seconds of real time, so a hung run fails the test instead of
        // blocking it.
        while (run.processing() && clock.getElapsedTime() < sf::seconds(60))
        {
            // Each frame gets a 20 ms budget.
            run.Step(sf::milliseconds(20));
            if (mostWorkers)
                *mostWorkers = std::max(*mostWorkers, run.workersRunning());
            if (!run.mainJob())
                sf::sleep(sf::milliseconds(5));
        }
        // True only if processing ended; a timeout leaves processing() true and so returns false.
        return !run.processing();
    }

    void WaitIdle(rux::tessly::Run& run)
    {
        // Makes at most 2000 rounds of 5 ms sleep, about ten seconds. It returns either way, so
        // callers check busy() themselves.
        for (int i = 0; i < 2000 && run.busy(); ++i)
        {
            run.Step(sf::Time::Zero);
            sf::sleep(sf::milliseconds(5));
        }
    }

    std::uint32_t FrameFlags(const std::string& path)
    {
        sf::FileInputStream stream;
        rux::tessly::FrameData frame;
        // These are EXPECT rather than ASSERT because ASSERT cannot be used in a function that
        // returns a value. On failure the flags of a default-built frame are returned.
        EXPECT_TRUE(stream.open(path)) << path;
        EXPECT_EQ(rux::tessly::ReadFrame(stream, frame), rux::tessly::ReadResult::Complete) << path;
        return frame.body.flags;
    }

    TEST(TesslyRun, SeriesNames)
    {
        // With true, numbers are padded to four digits; 12345 is already longer and stays whole.
        EXPECT_EQ(rux::tessly::SeriesNumber(1, true), "0001");
        EXPECT_EQ(rux::tessly::SeriesNumber(1, false), "1");
        EXPECT_EQ(rux::tessly::SeriesNumber(12345, true), "12345");
        EXPECT_EQ(rux::tessly::SeriesPath("in/*.png", "0003"), "in/0003.png");
        // Only the first star is replaced, so the star in the file name survives.
        EXPECT_EQ(rux::tessly::SeriesPath("a*/*.png", "7"), "a7/*.png");   // the first star only
        EXPECT_EQ(rux::tessly::SeriesPath("plain.png", "7"), "plain.png");
    }

    TEST(TesslyRun, RefusesWhatCannotStart)
    {
        // Only refuse_1.png exists, so the later cases fail for their own reason and not for a
        // missing picture.
        WriteTarget("refuse_1.png", 16, 12);
        struct Case
        {
            const char* what;
            rux::tessly::Run::Settings settings;
        };
        std::vector<Case> cases;
        auto single = Quick("no_such_picture.png", "x");
        cases.push_back({"missing single image", single});
        auto noExport = Quick("refuse_1.png", "x");
        noExport.job.exportPng = noExport.job.exportFrame = false;
        cases.push_back({"no export", noExport});
        auto noStar = Quick("refuse_1.png", "x");
        noStar.multiple = true;
        cases.push_back({"no star", noStar});
        auto backwards = Quick("refuse_*.png", "x");
        backwards.multiple = true;
        // The start lies after the end, so the range holds no number.
        backwards.range = {3, 1};
        cases.push_back({"empty range", backwards});
        auto nothing = Quick("refuse_*.png", "x");
        nothing.multiple = true;
        // The range 2 to 9 leaves out 1, the only picture written.
        nothing.range = {2, 9};
        cases.push_back({"no existing image", nothing});
        for (const Case& c : cases)
        {
            rux::tessly::Run run;
            std::string why;
            // Each refusal must return false, give a reason, and leave the run not processing.
            EXPECT_FALSE(run.Start(c.settings, Square(), why)) << c.what;
            EXPECT_FALSE(why.empty()) << c.what;
            EXPECT_FALSE(run.processing()) << c.what;
        }
    }

    // Single mode writes both files, and the viewer's and the video player's readers take them.
    TEST(TesslyRun, SingleImageOutputLoadsInTheViewerAndThePlayer)
    {
        fs::create_directories("single");
        const std::string target = WriteTarget("single/pic.png", 24, 16);
        rux::tessly::Run run;
        std::string why;
        auto settings = Quick(target, "single/out");
        // Flag 1 is expected back in the frame's header.
        settings.job.saveFlags = 1;
        settings.job.constantRotation = true;
        ASSERT_TRUE(run.Start(settings, Square(), why)) << why;
        EXPECT_TRUE(run.processing());
        ASSERT_TRUE(RunToEnd(run));
        EXPECT_EQ(run.finishedCount(), 1);
        EXPECT_TRUE(run.TakeFailures().empty());

        sf::Image png;
        ASSERT_TRUE(png.loadFromFile("single/out.png"));
        EXPECT_EQ(png.getSize(), sf::Vector2u(24, 16));
        tyu::Frame frame;
        ASSERT_TRUE(frame.loadFromFile("single/out.tyu"));
        EXPECT_EQ(frame.getWidth(), 24u);
        EXPECT_GT(frame.getShapeCount(), 0u);
        EXPECT_EQ(FrameFlags("single/out.tyu"), 1u);

        fs::copy_file("single/out.tyu", "single/f1.tyu", fs::copy_options::overwrite_existing);
        fs::copy_file("single/out.tyu", "single/f2.tyu", fs::copy_options::overwrite_existing);
        // Merging the two copies over the range 1 to 2 must give a two-frame video.
        ASSERT_TRUE(Tessly::Merge("single/f*.tyu", "single/clip", {1, 2}, false));
        tyu::FrameAnimation video;
        ASSERT_TRUE(video.loadFromFile("single/clip.tyv"));
        EXPECT_EQ(video.getFrameCount(), 2u);
    }

    // Series: the main job and two workers share the images; a missing number is skipped, a
    // picture that does not load is reported, workers write full records.
    TEST(TesslyRun, SeriesSpreadsOverWorkers)
    {
        fs::create_directories("series");
        // Number 3 is left missing, and 6 is written as text, so it exists but cannot load.
        for (int n : {1, 2, 4, 5})
            WriteTarget("series/" + rux::tessly::SeriesNumber(n, true) + ".png", 20, 14);
        std::ofstream("series/0006.png") << "not a picture";
        auto settings = Quick("series/*.png", "series/f");
        settings.multiple = true;
        settings.addZeros = true;
        settings.range = {1, 6};
        // Three threads means the main job plus at most two workers; hence mostWorkers must lie
        // between 1 and 2.
        settings.threadCount = 3;
        settings.job.constantRotation = true;
        settings.job.saveFlags = 1;
        rux::tessly::Run run;
        run.workerInterval = sf::Time::Zero;
        std::string why;
        ASSERT_TRUE(run.Start(settings, Square(), why)) << why;
        int mostWorkers = 0;
        ASSERT_TRUE(RunToEnd(run, &mostWorkers));
        EXPECT_GE(mostWorkers, 1);
        EXPECT_LE(mostWorkers, 2);
        // 1, 2, 4 and 5 succeed and 6 fails, making 5 finished; the missing 3 is not counted.
        EXPECT_EQ(run.finishedCount(), 5);
        EXPECT_EQ(run.TakeFailures(), std::vector<std::string>{"series/0006.png"});
        for (int n : {1, 2, 4, 5})
        {
            const std::string base = "series/f" + rux::tessly::SeriesNumber(n, true);
            EXPECT_TRUE(fs::exists(base + ".png")) << base;
            const std::uint32_t flags = FrameFlags(base + ".tyu");
            // Which job takes which picture varies, so both flag values are accepted.
            EXPECT_TRUE(flags == 0 || flags == 1) << base;
        }
        EXPECT_FALSE(fs::exists("series/f0003.png"));
        EXPECT_FALSE(fs::exists("series/f0006.png"));
        ASSERT_TRUE(run.estimate());
        // Once everything is done, the remaining-time estimate is zero.
        EXPECT_EQ(run.estimate()->asMicroseconds(), 0);
    }

    // Stop while workers run, convert again at once, then destroy the run mid-way (as quitting
    // does): records in use are never freed, every thread is joined.
    TEST(TesslyRun, StopRestartAndQuitWhileWorkersRun)
    {
        fs::create_directories("stop");
        for (int n = 1; n <= 6; ++n)
            WriteTarget("stop/" + std::to_string(n) + ".png", 64, 48);
        // 100000 shapes keep every job busy far longer than the test runs, so nothing finishes by
        // itself.
        auto settings = Quick("stop/*.png", "stop/f", 100000);
        settings.multiple = true;
        settings.range = {1, 6};
        settings.threadCount = 3;
        {
            rux::tessly::Run run;
            run.workerInterval = sf::Time::Zero;
            std::string why;
            ASSERT_TRUE(run.Start(settings, Square(), why)) << why;
            for (int i = 0; i < 400 && run.workersRunning() < 2; ++i)
                run.Step(sf::milliseconds(5));
            EXPECT_EQ(run.workersRunning(), 2);
            // Stopping without saving turns processing off at once, while busy() stays true until
            // the workers end.
            run.Stop(false);
            EXPECT_FALSE(run.processing());
            EXPECT_TRUE(run.busy());  // the stopped workers are still ending
            // The run is started again while the stopped workers are still ending.
            ASSERT_TRUE(run.Start(settings, Square(), why)) << why;
            for (int i = 0; i < 400 && run.workersRunning() < 2; ++i)
                run.Step(sf::milliseconds(5));
            // The run then leaves scope with two workers running, so its destructor must end and
            // join them.
            EXPECT_EQ(run.workersRunning(), 2);
        }
        // Stopped jobs write nothing.
        for (int n = 1; n <= 6; ++n)
            EXPECT_FALSE(fs::exists("stop/f" + std::to_string(n) + ".png")) << n;

        // "Save and stop" writes the main job's files, and only those.
        rux::tessly::Run run;
        std::string why;
        auto one = Quick("stop/1.png", "stop/saved", 100000);
        ASSERT_TRUE(run.Start(one, Square(), why)) << why;
        run.Step(sf::milliseconds(30));
        // Stop(true) writes the main job's files before it returns, which is why they are checked
        // with no further stepping.
        run.Stop(true);
        EXPECT_TRUE(fs::exists("stop/saved.png"));
        EXPECT_TRUE(fs::exists("stop/saved.tyu"));
        // Stop does not wait for the run to become idle, so the loop steps it until it is.
        WaitIdle(run);
        EXPECT_FALSE(run.busy());
    }
}
