#include "TestImages.hpp"
#include "ToolRun.hpp"

#include "Tessly.hpp"
#include "generator/ChangeMap.hpp"
#include "generator/VideoReader.hpp"
#include "generator/VideoWriter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
    // "rate,frames" of a file's first video stream as ffprobe counts them by decoding.
    std::string Probe(const std::string& path)
    {
        const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=r_frame_rate,nb_read_frames,width,height -of csv=p=0 '" + path + "' 2>&1";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            std::array<char, 256> buffer{};
            while (fgets(buffer.data(), int(buffer.size()), pipe))
                text += buffer.data();
            pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // A ramp with an orange square at (x, 8): a scene whose only motion is the square.
    sf::Image Scene(unsigned x)
    {
        sf::Image image;
        image.create(48, 32);
        for (unsigned py = 0; py < 32; ++py)
            for (unsigned px = 0; px < 48; ++px)
            {
                const bool square = px >= x && px < x + 10 && py >= 8 && py < 18;
                image.setPixel(px, py, square ? sf::Color(240, 140, 30) : sf::Color(20, sf::Uint8(40 + 6 * py), 200));
            }
        return image;
    }

    // Frames 1-3 still, the square moves at 4 and 5, frame 6 repeats frame 5.
    void WriteClip(const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        const unsigned positions[] = {6, 6, 6, 14, 22, 22};
        for (int i = 0; i < 6; ++i)
            SaveAtomically(Scene(positions[i]), folder + "/frame" + std::to_string(i + 1) + ".png");
    }

    TEST(Video, WriterOutputIsReadByFfprobeWithItsFrameCountAndRate)
    {
        struct Case { rux::tessly::VideoFormat format; sf::Vector2u size; const char* expected; };
        const Case cases[] = {
            {rux::tessly::VideoFormat::WebM, {48, 32}, "48,32,6/1,12"},
            {rux::tessly::VideoFormat::Mp4, {47, 31}, "48,32,6/1,12"},   // rounded up to even sides
            {rux::tessly::VideoFormat::Gif, {47, 31}, "47,31,6/1,12"},
        };
        for (const Case& c : cases)
        {
            const std::string path = std::string("writer") + rux::tessly::VideoExtension(c.format);
            rux::tessly::VideoWriter writer;
            std::string why;
            ASSERT_TRUE(writer.open(path, c.format, c.size, 6, why)) << why;
            for (unsigned i = 0; i < 12; ++i)
                ASSERT_TRUE(writer.write(Scene(i * 3), why)) << why;
            ASSERT_TRUE(writer.finish(why)) << why;
            EXPECT_EQ(Probe(path), c.expected) << path << " by " << writer.encoderName();

            // And we read back what we wrote, frame by frame, at its size.
            rux::tessly::VideoReader reader;
            ASSERT_TRUE(reader.open(path, why)) << why;
            EXPECT_NEAR(reader.framesPerSecond(), 6.0, 0.01);
            sf::Image frame;
            int frames = 0;
            while (reader.next(frame, why))
                ++frames;
            EXPECT_EQ(why, "");
            EXPECT_EQ(frames, 12) << path;
            EXPECT_EQ(frame.getSize().x, c.format == rux::tessly::VideoFormat::Gif ? 47u : 48u);
        }
    }

    TEST(Video, FaultsNameTheFileAndTheReason)
    {
        std::ofstream("junk.mkv") << "not a video at all";
        rux::tessly::VideoReader reader;
        std::string why;
        EXPECT_FALSE(reader.open("junk.mkv", why));
        EXPECT_EQ(why.rfind("junk.mkv: ", 0), 0u) << why;
        std::filesystem::create_directories("emptyframes");
        EXPECT_FALSE(reader.open("emptyframes", why));
        EXPECT_EQ(why, "emptyframes: the folder holds no PNG pictures");

        rux::tessly::VideoWriter writer;
        EXPECT_FALSE(writer.open("nofolder/x.webm", rux::tessly::VideoFormat::WebM, {16, 16}, 25, why));
        EXPECT_EQ(why.rfind("nofolder/x.webm: cannot be created", 0), 0u) << why;
    }

    TEST(Video, NumberedPicturesFollowTheirNumbersNotTheirSpelling)
    {
        std::vector<std::string> names = {"b/f10.png", "b/f2.png", "b/cover.png", "b/f1.png", "b/f002x.png"};
        rux::tessly::SortNumbered(names);
        EXPECT_EQ(names, (std::vector<std::string>{"b/f1.png", "b/f002x.png", "b/f2.png", "b/f10.png", "b/cover.png"}));
        EXPECT_TRUE(rux::tessly::IsVideoInput("clip.mp4"));
        EXPECT_TRUE(rux::tessly::IsVideoInput("frames/%04d.png"));
        EXPECT_FALSE(rux::tessly::IsVideoInput("photo.PNG"));
    }

    TEST(Video, ChangeMapCountsOnlyRealChanges)
    {
        sf::Image a = Scene(6), b = Scene(6);
        b.setPixel(0, 0, sf::Color(30, 40, 200));   // noise: 10 steps on one channel
        rux::tessly::ChangeMap map;
        map.create(a, b, 24);
        EXPECT_EQ(map.changed(), 0u);
        map.create(a, Scene(8), 24);
        EXPECT_EQ(map.changed(), 2u * 10u * 2u);   // two columns enter, two leave, ten rows each
        EXPECT_FLOAT_EQ(map.fraction({6, 8, 2, 10}), 1.f);
        EXPECT_FLOAT_EQ(map.fraction({30, 0, 18, 32}), 0.f);
        EXPECT_FLOAT_EQ(map.fraction({6, 8, 4, 10}), 0.5f);
    }

    // A numbered PNG sequence in, a WebM, a .tyv and one PNG per frame out: still frames give
    // the very same picture, the moving square moves shapes, and the seed repeats the run.
    TEST(Video, SequenceInCalmFramesOutAndRepeatable)
    {
        WriteClip("clip");
        std::filesystem::create_directories("vout");
        const std::vector<std::string> args = {"-G", "-I", "clip", "-O", "vout/a", "-S", "40", "-AE", "60", "-AG", "2",
                                               "-AS", "3", "30", "--seed", "9", "--fps", "5", "-WEBM", "-TYU", "-PNG"};
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.result, 1) << run.log;
        EXPECT_TRUE(Contains(run.log, "Frames: 6; unchanged input frames: 3, output pixels changed on them: 0%"))
            << run.log;
        EXPECT_EQ(Probe("vout/a.webm"), "48,32,5/1,6");

        sf::Image frames[6];
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(frames[i].loadFromFile("vout/a-000" + std::to_string(i + 1) + ".png"));
        for (int i : {1, 2, 5})
            EXPECT_EQ(rux::tessly::DifferentPixels(frames[i - 1], frames[i]), 0u) << "frame " << i + 1;
        EXPECT_GT(rux::tessly::DifferentPixels(frames[2], frames[3]), 0u);
        // Where the picture did not change the shapes stay; the square's region follows it.
        EXPECT_LT(Rmse(frames[4], Scene(22)), 40.0);

        tyu::FrameAnimation animation;
        ASSERT_TRUE(animation.loadFromFile("vout/a.tyv"));
        EXPECT_EQ(animation.getFrameCount(), 6);
        EXPECT_EQ(animation.getFrame(0).getVertexCount(), 40u * 6u);

        std::vector<std::string> again = args;
        again[4] = "vout/b";
        ASSERT_EQ(RunTool(again).result, 1);
        EXPECT_EQ(ReadBytes("vout/a.tyv"), ReadBytes("vout/b.tyv"));
    }

    // A video file in; out through every route a frame or a .tyv takes to a video.
    TEST(Video, VideoFileInAndFramesToVideos)
    {
        WriteClip("clip2");
        std::filesystem::create_directories("vout");
        ASSERT_EQ(RunTool({"-G", "-I", "clip2", "-O", "vout/src", "-WEBM", "--fps", "8", "-S", "20", "-AE", "30",
                           "-AG", "2", "--seed", "1", "--quiet"})
                      .result,
                  1);
        const ToolRun run = RunTool({"-G", "-I", "vout/src.webm", "-O", "vout/re", "-MP4", "-TYU", "-S", "20", "-AE",
                                     "30", "-AG", "2", "--seed", "1", "--size", "96", "64"});
        ASSERT_EQ(run.result, 1) << run.log;
        EXPECT_EQ(Probe("vout/re.mp4"), "96,64,8/1,6");

        // A .tyv to a GIF at its own size, ten frames a second unless told.
        ASSERT_EQ(RunTool({"-R", "-I", "vout/re.tyv", "-O", "vout/tyv", "-GIF"}).result, 1);
        EXPECT_EQ(Probe("vout/tyv.gif"), "48,32,10/1,6");

        // A picture's shapes appearing over four seconds, then one still second.
        WriteTarget("still.png", 40, 30);
        const ToolRun build = RunTool({"-G", "-I", "still.png", "-O", "vout/build", "-WEBM", "-TYU", "--fps", "5", "-S",
                                       "15", "-AE", "30", "-AG", "2", "--seed", "2"});
        ASSERT_EQ(build.result, 1) << build.log;
        EXPECT_EQ(Probe("vout/build.webm"), "40,30,5/1,25");
        ASSERT_EQ(RunTool({"-R", "-I", "vout/build.tyu", "-O", "vout/again", "-MP4", "--fps", "2"}).result, 1);
        EXPECT_EQ(Probe("vout/again.mp4"), "40,30,2/1,10");
    }

    TEST(Video, CommandLineSpeaksAsUsersExpect)
    {
        WriteTarget("q.png", 32, 32);
        // --quiet: nothing but errors.
        const ToolRun quiet = RunTool({"-G", "-I", "q.png", "-O", "q", "-PNG", "-S", "5", "-AE", "30", "-AG", "2", "--quiet"});
        EXPECT_EQ(quiet.result, 1);
        EXPECT_EQ(quiet.log, "");
        // Progress only to a terminal (a test's error stream is not) or when asked for.
        const ToolRun plain = RunTool({"-G", "-I", "q.png", "-O", "q", "-PNG", "-S", "5", "-AE", "30", "-AG", "2"});
        EXPECT_FALSE(Contains(plain.log, "Count: ")) << plain.log;
        EXPECT_TRUE(Contains(plain.log, "Finished in ")) << plain.log;
        const ToolRun shown =
            RunTool({"-G", "-I", "q.png", "-O", "q", "-PNG", "-S", "5", "-AE", "30", "-AG", "2", "--progress"});
        EXPECT_TRUE(Contains(shown.log, "] 100% Count: 5 / 5\r")) << shown.log;

        // The help names the program as it was called and every option.
        std::vector<std::string> args = {"/opt/bin/my-rux", "--help"};
        ErrCapture capture;
        EXPECT_EQ(rux::CMDTools::Start(args), -1);
        const std::string help = capture.str();
        EXPECT_TRUE(Contains(help, "/opt/bin/my-rux -G -I Projects/level/test.png")) << help;
        EXPECT_FALSE(Contains(help, "RUX.exe"));
        for (const char* option : {"-SVG", "--seed", "-WEBM", "-MP4", "-GIF", "--fps", "--size", "--quiet", "--progress"})
            EXPECT_TRUE(Contains(help, std::string("\n") + option + "\t")) << option;

        // Failures name the file and the reason.
        std::ofstream("bad.webm") << "garbage";
        const ToolRun bad = RunTool({"-G", "-I", "bad.webm", "-O", "q", "-WEBM"});
        EXPECT_EQ(bad.result, -1);
        EXPECT_TRUE(Contains(bad.log, "bad.webm: cannot be opened as a video (")) << bad.log;
        const ToolRun svg = RunTool({"-G", "-I", "clip", "-O", "q", "-SVG"});
        EXPECT_EQ(rux::CMDTools::ExitStatus(svg.result, false), 1);
    }
}
