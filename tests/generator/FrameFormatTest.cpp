/*
 * Tests the frame (.tyu) and video (.tyv) formats end to end: frames written by Tessly::Save are
 * checked byte by byte, then read back through rux::tessly::ReadFrame and ReadVideo and through
 * the tyu::Frame, FrameAnimation and FrameAnimator types. Merging joins frame files into one
 * video, and its skip reports are checked. The datasheet line parser is tested too. Files are
 * written in the working directory; the VideoFiles fixture gives each of its tests a fresh folder
 * named after the test. Truncated and malformed inputs are read from memory streams, and the tests
 * check that the reader keeps the whole records it got.
 */
#include "Tessly.hpp"
#include "generator/Datasheet.hpp"
#include "generator/FrameCodec.hpp"
#include "generator/Merger.hpp"

#include <SFML/System/MemoryInputStream.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void WriteFile(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the next read.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Bytes from offset from to the end; from must not exceed the file size.
    Bytes Tail(const std::string& file, std::size_t from)
    {
        return Bytes(file.begin() + static_cast<long>(from), file.end());
    }

    // Tessly::Object holds y as height minus the row, while the file and the reader give the row
    // from the top. For example, row 20 of a 100-high frame is stored as y 80 and reads back as
    // 20.
    Tessly::Object Shape(int x, int row, int size, int rotation, unsigned height, sf::Color colour = {1, 2, 3})
    {
        Tessly::Object o;
        o.x = x;
        o.y = static_cast<int>(height) - row;
        o.size = static_cast<sf::Int16>(size);
        o.rotation = static_cast<sf::Int16>(rotation);
        o.color = colour;
        return o;
    }

    // One packing case: a shape, the header flags to save it with, and the exact bytes expected
    // after the fixed header and for the single record.
    struct PackCase
    {
        unsigned flags;
        int x, row, size, rotation;
        Bytes header;   // from offset 14: flags and the constants
        Bytes record;
    };

    // In these cases, flag 1 adds a 16-bit header constant equal to the rotation, and flag 2 adds
    // one equal to the size. Each shrinks the record: 9 bytes with no flags, 8 with one flag, 7
    // with both.
    const PackCase kPackCases[] = {
        {0, 10, 20, 5, 3, {0, 0, 0, 0}, {0x05, 0x18, 0xA0, 0x00, 0x52, 0x80, 1, 2, 3}},
        {1, 10, 20, 5, 3, {1, 0, 0, 0, 3, 0}, {0x05, 0xA0, 0x00, 0x52, 0x80, 1, 2, 3}},
        {2, 10, 20, 5, 3, {2, 0, 0, 0, 5, 0}, {0x03, 0xA0, 0x00, 0x52, 0x80, 1, 2, 3}},
        {3, 10, 20, 5, 3, {3, 0, 0, 0, 3, 0, 5, 0}, {0x0A, 0x20, 0x14, 0x20, 1, 2, 3}},
        // The corners of the 14-bit position range, largest size and rotation of a full record.
        {0, -8192, 8191, 2047, 511, {0, 0, 0, 0}, {0xFF, 0xFF, 0x0F, 0x00, 0xFC, 0xFF, 1, 2, 3}},
        {0, 8191, -8192, 0, 0, {0, 0, 0, 0}, {0x00, 0x00, 0xF0, 0xFF, 0x03, 0x00, 1, 2, 3}},
        {1, 8191, 8191, 4095, 0, {1, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        // Beyond the range a position sticks to the edge instead of wrapping around.
        {0, 9000, -9000, 1, 0, {0, 0, 0, 0}, {0x01, 0x00, 0xF0, 0xFF, 0x03, 0x00, 1, 2, 3}},
        // Rotation keeps its low bits: -1 is 511/512 of a turn.
        {0, 0, 0, 1, -1, {0, 0, 0, 0}, {0x01, 0xF8, 0x0F, 0x00, 0x02, 0x80, 1, 2, 3}},
    };

    TEST(FrameFile, RecordLayoutsWriteTheirBytesAndReadThemBack)
    {
        for (const PackCase& c : kPackCases)
        {
            SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " x " << c.x << " row " << c.row);
            // The size {300, 100} and the height 100 given to Shape must agree, or the stored row
            // would be offset.
            ASSERT_TRUE(Tessly::Save({Shape(c.x, c.row, c.size, c.rotation, 100)}, {300, 100}, "pack.tyu", c.flags));
            const std::string file = ReadFile("pack.tyu");
            // The 14 fixed bytes are the magic, the width 300 and height 100 as little-endian
            // 16-bit values, then a 32-bit shape count of 1.
            ASSERT_EQ(file.substr(0, 14), std::string("TYU002\x2C\x01\x64\x00\x01\x00\x00\x00", 14));
            EXPECT_EQ(Bytes(file.begin() + 14, file.end() - long(c.record.size())), c.header);
            EXPECT_EQ(Tail(file, file.size() - c.record.size()), c.record);

            sf::MemoryInputStream stream;
            stream.open(file.data(), file.size());
            rux::tessly::FrameData frame;
            ASSERT_EQ(rux::tessly::ReadFrame(stream, frame), rux::tessly::ReadResult::Complete);
            ASSERT_EQ(frame.body.shapes.size(), 1u);
            const rux::tessly::FrameShape& s = frame.body.shapes[0];
            // Reading clamps positions to the 14-bit range and keeps only the low 9 bits of the
            // rotation, matching the bytes the writer produced.
            EXPECT_EQ(s.x, std::clamp(c.x, -8192, 8191));
            EXPECT_EQ(s.y, std::clamp(c.row, -8192, 8191));
            EXPECT_EQ(s.size, c.size);
            EXPECT_EQ(s.rotation, c.rotation & 511);
            // Packs the three channels into one number so that the colour 1, 2, 3 is a single
            // comparison.
            EXPECT_EQ(s.red * 10000 + s.green * 100 + s.blue, 10203);
        }
    }

    TEST(FrameFile, EmptyListStillAnnouncesItsConstants)
    {
        ASSERT_TRUE(Tessly::Save({}, {7, 9}, "empty.tyu", 3));
        // 22 bytes: 14 of header with count 0, the flags 3, and two zero constants, since there is
        // no shape to take them from.
        EXPECT_EQ(ReadFile("empty.tyu"), std::string("TYU002\x07\x00\x09\x00\0\0\0\0\x03\0\0\0\0\0\0\0", 22));
    }

    TEST(FrameFile, ForeignFrameFlagsCarryColourOnly)
    {
        // Flags outside the known ones give records of colour only, 3 bytes each.
        EXPECT_EQ(rux::tessly::RecordSize(4), 3u);
        EXPECT_EQ(rux::tessly::RecordSize(0xFFFFFFFF), 3u);
    }

    std::string FrameBytes(std::uint32_t count, std::uint32_t flags, const std::string& records)
    {
        // Builds a raw 16 x 16 frame header; the count and the flags follow as 32-bit
        // little-endian values.
        std::string bytes("TYU002\x10\x00\x10\x00", 10);
        for (std::uint32_t v : {count, flags})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(char((v >> (8 * i)) & 0xFF));
        return bytes + records;
    }

    TEST(FrameFile, ShortFileKeepsTheWholeRecordsBeforeItsEnd)
    {
        // Same record bytes as the first packing case with flags 0.
        const std::string record("\x05\x18\xA0\x00\x52\x80\x01\x02\x03", 9);
        for (std::uint32_t declared : {3u, 1000u, 0xFFFFFFFFu})
        {
            // Two whole records and 4 bytes of a third. The result must be the same however large
            // the declared count is, up to 0xFFFFFFFF.
            const std::string bytes = FrameBytes(declared, 0, record + record + record.substr(0, 4));
            sf::MemoryInputStream stream;
            stream.open(bytes.data(), bytes.size());
            rux::tessly::FrameData frame;
            EXPECT_EQ(rux::tessly::ReadFrame(stream, frame), rux::tessly::ReadResult::Truncated);
            EXPECT_EQ(frame.body.shapes.size(), 2u) << declared;
            EXPECT_EQ(frame.width, 16u);
        }
    }

    TEST(FrameFile, AnyWrongMagicByteLeavesTheFrameAsItWas)
    {
        ASSERT_TRUE(Tessly::Save({Shape(4, 4, 4, 0, 8)}, {8, 8}, "good.tyu", 0));
        tyu::Frame frame;
        ASSERT_TRUE(frame.loadFromFile("good.tyu"));
        const std::string good = ReadFile("good.tyu");
        for (std::size_t i = 0; i < 6; ++i)
        {
            std::string bad = good;
            // Flipping bit 0x20 changes the case of the letters and turns the digits into control
            // bytes, so each of the six magic bytes is tested.
            bad[i] ^= 0x20;
            sf::MemoryInputStream stream;
            stream.open(bad.data(), bad.size());
            EXPECT_FALSE(frame.loadFromStream(stream));
            // A failed load must leave the shapes and size from the earlier good load in place.
            EXPECT_EQ(frame.getShapeCount(), 1u);
            EXPECT_EQ(frame.getWidth(), 8u);
        }
    }

    TEST(FrameFile, ShapeCornersAndTextureCoordinates)
    {
        // Row 20 from the top, 4 pixels wide, a quarter turn (128/512).
        ASSERT_TRUE(Tessly::Save({Shape(10, 20, 4, 0, 50), Shape(10, 20, 4, 128, 50)}, {40, 50}, "corners.tyu", 0));
        tyu::Frame frame;
        ASSERT_TRUE(frame.loadFromFile("corners.tyu"));
        ASSERT_EQ(frame.getShapeCount(), 2u);
        const sf::VertexArray& v = frame.getVertices();
        // Six vertices per shape, two triangles; the last two repeat corners 0 and 2. Centre (10,
        // 20) and size 4 give edges at 8 and 12 across and at 18 and 22 down, measured from the
        // top.
        const sf::Vector2f upright[6] = {{8, 18}, {12, 18}, {12, 22}, {8, 22}, {8, 18}, {12, 22}};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(v[i].position.x, upright[i].x, 1e-4);
            EXPECT_NEAR(v[i].position.y, upright[i].y, 1e-4);
            EXPECT_EQ(v[i].color, sf::Color(1, 2, 3));
        }
        // 360 - 90 degrees: corner (-0.5, -0.5) goes to (-0.5, +0.5) in y-down screen terms.
        EXPECT_NEAR(v[6].position.x, 8, 1e-4);
        EXPECT_NEAR(v[6].position.y, 22, 1e-4);

        sf::Texture texture;
        ASSERT_TRUE(texture.create(16, 8));
        frame.setTexture(&texture);
        // Texture coordinates span the whole texture, here 16 x 8, and are the same for each
        // shape, hence i % 6.
        const sf::Vector2f coords[6] = {{0, 0}, {16, 0}, {16, 8}, {0, 8}, {0, 0}, {16, 8}};
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(frame.getVertices()[i].texCoords, coords[i % 6]);
    }

    // Three frames, the middle one missing, in a folder of the test's own.
    class VideoFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folder is removed first so that files from an earlier run cannot be picked up by
            // the merge.
            dir = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            Tessly::Save({Shape(1, 2, 3, 4, 32)}, {32, 24}, dir + "0001.tyu", 0);
            // Frame 2 is absent. Frame 3 has two shapes saved with flags 3, so it uses the header
            // constants.
            Tessly::Save({Shape(5, 6, 7, 8, 32), Shape(9, 9, 9, 9, 32)}, {32, 24}, dir + "0003.tyu", 3);
        }

        std::string dir;
    };

    TEST_F(VideoFiles, MergeCountsOnlyTheFramesWritten)
    {
        ASSERT_TRUE(Tessly::Merge(dir + "*.tyu", dir + "clip", {1, 3}, true));
        const std::string video = ReadFile(dir + "clip.tyv");
        // Video header: magic, width 32, height 24, then a 16-bit frame count of 2, not 3, since
        // only frames found are counted.
        EXPECT_EQ(video.substr(0, 12), std::string("TYV002\x20\x00\x18\x00\x02\x00", 12));
        const std::string first = ReadFile(dir + "0001.tyu"), third = ReadFile(dir + "0003.tyu");
        // Each frame enters the video without its 10 bytes of magic and size, starting at its
        // shape count.
        EXPECT_EQ(video.substr(12), first.substr(10) + third.substr(10));

        sf::MemoryInputStream stream;
        stream.open(video.data(), video.size());
        rux::tessly::VideoData data;
        ASSERT_EQ(rux::tessly::ReadVideo(stream, data), rux::tessly::ReadResult::Complete);
        ASSERT_EQ(data.frames.size(), 2u);
        EXPECT_EQ(data.frames[1].shapes.size(), 2u);
        // The second shape was saved with size 9 but reads back 7, the size written into the
        // header as the constant.
        EXPECT_EQ(data.frames[1].shapes[1].size, 7);   // the constant of the header

        tyu::FrameAnimation animation;
        stream.seek(0);
        EXPECT_TRUE(animation.loadFromStream(stream));
        EXPECT_EQ(animation.getFrameCount(), 2);
        // 12 vertices for the two shapes of frame 3.
        EXPECT_EQ(animation.getFrame(1).getVertexCount(), 12u);
    }

    TEST_F(VideoFiles, MergeSkipsForeignAndCutShortFramesAndSaysWhy)
    {
        // 25 bytes is the 22-byte header of a flags 3 frame plus 3 of its 7-byte record, so the
        // file is cut short.
        WriteFile(dir + "0002.tyu", ReadFile(dir + "0003.tyu").substr(0, 25));
        // Starts with the video magic, so it is rejected as a frame.
        WriteFile(dir + "0004.tyu", "TYV002 not a frame");
        std::vector<std::string> skipped;
        rux::tessly::MergeListener listener;
        listener.skipped = [&](std::size_t n, const std::string& path, const std::string& why) {
            skipped.push_back(std::to_string(n) + " " + path + " " + why);
        };
        const rux::tessly::MergeReport report =
            rux::tessly::MergeFrames({dir + "0002.tyu", dir + "0001.tyu", "", dir + "0004.tyu", dir + "missing.tyu"},
                               dir + "skips.tyv", listener);
        EXPECT_TRUE(report.opened);
        EXPECT_EQ(report.written, 1u);
        // Listener positions count from 1 over the whole list. The empty path gives two spaces
        // between its number and the reason.
        EXPECT_EQ(skipped, (std::vector<std::string>{"1 " + dir + "0002.tyu is cut short", "3  cannot be opened",
                                                     "4 " + dir + "0004.tyu is not a frame file",
                                                     "5 " + dir + "missing.tyu cannot be opened"}));
        // Only 0001 was written, so the video announces one frame.
        EXPECT_EQ(ReadFile(dir + "skips.tyv").substr(6, 6), std::string("\x20\x00\x18\x00\x01\x00", 6));
    }

    TEST_F(VideoFiles, TrailingBytesOfAFrameFileStayOutOfTheVideo)
    {
        // Trailing bytes after the last record must not be copied, or frame 3 would be read from
        // misplaced bytes and not give its 12 vertices.
        WriteFile(dir + "0002.tyu", ReadFile(dir + "0001.tyu") + "junk");
        ASSERT_EQ(rux::tessly::MergeFrames({dir + "0002.tyu", dir + "0003.tyu"}, dir + "trail.tyv").written, 2u);
        tyu::FrameAnimation animation;
        EXPECT_TRUE(animation.loadFromFile(dir + "trail.tyv"));
        EXPECT_EQ(animation.getFrame(1).getVertexCount(), 12u);
    }

    TEST_F(VideoFiles, ShortVideoKeepsWhatItHad)
    {
        ASSERT_TRUE(Tessly::Merge(dir + "*.tyu", dir + "clip", {1, 3}, true));
        const std::string video = ReadFile(dir + "clip.tyv");
        // Cut inside the second frame's second record; then inside the second body's header.
        for (std::size_t cut : {video.size() - 3, std::size_t(12 + 17 + 6)})
        {
            // The first cut leaves frame 2 one record short. The second, at 35, keeps the 12-byte
            // header, the 17-byte first body (count 4, flags 4, one 9-byte record) and 6 bytes of
            // the second body's count and flags, so a second frame may or may not be kept.
            sf::MemoryInputStream stream;
            stream.open(video.data(), cut);
            rux::tessly::VideoData data;
            EXPECT_EQ(rux::tessly::ReadVideo(stream, data), rux::tessly::ReadResult::Truncated);
            ASSERT_GE(data.frames.size(), 1u);
            EXPECT_EQ(data.frames[0].shapes.size(), 1u);
            if (data.frames.size() == 2)
            {
                EXPECT_EQ(data.frames[1].shapes.size(), 1u);
            }
        }
        // A header announcing 65535 frames over a few bytes allocates for what is there.
        std::string huge = video.substr(0, 10) + std::string("\xFF\xFF", 2) + video.substr(12);
        // Bytes 10 and 11 now claim 65535 frames. The reader must stop at the end of the data with
        // the two frames that are really there.
        sf::MemoryInputStream stream;
        stream.open(huge.data(), huge.size());
        rux::tessly::VideoData data;
        EXPECT_EQ(rux::tessly::ReadVideo(stream, data), rux::tessly::ReadResult::Truncated);
        EXPECT_EQ(data.frames.size(), 2u);
    }

    TEST(Merge, NeedsAStarAndAnOrderedRange)
    {
        // Removed first so that a leftover file cannot make the exists check fail.
        std::filesystem::remove("none.tyv");
        // The first call has no star in its pattern; the second has a range running backwards.
        // Each must fail before writing anything.
        EXPECT_FALSE(Tessly::Merge("a/0001.tyu", "none", {1, 1}, false));
        EXPECT_FALSE(Tessly::Merge("a/*.tyu", "none", {3, 1}, false));
        EXPECT_FALSE(std::filesystem::exists("none.tyv"));
    }

    TEST(Datasheet, LinesDropTabsReturnsAndZeros)
    {
        using Lines = std::vector<std::string>;
        EXPECT_EQ(rux::tessly::ParseDatasheet(""), Lines{});
        EXPECT_EQ(rux::tessly::ParseDatasheet("a.tyu"), Lines{"a.tyu"});
        EXPECT_EQ(rux::tessly::ParseDatasheet("a.tyu\n"), Lines{"a.tyu"});
        // Tabs, returns and NUL bytes are dropped inside lines. A blank middle line stays as an
        // empty entry, while the empty tail after the last newline is dropped.
        EXPECT_EQ(rux::tessly::ParseDatasheet(std::string("a\t.t\ryu\r\n\nb\0c", 14)), (Lines{"a.tyu", "", "bc"}));
    }

    TEST(FrameAnimator, PlaysAtItsFrameRateAndStopsOrLoops)
    {
        ASSERT_TRUE(Tessly::Save({Shape(1, 1, 1, 0, 4)}, {4, 4}, "f.tyu", 0));
        std::vector<std::string> paths(5, "f.tyu");
        // Five identical frames give a five-frame animation to step through.
        ASSERT_EQ(rux::tessly::MergeFrames(paths, "anim.tyv").written, 5u);
        tyu::FrameAnimation animation;
        ASSERT_TRUE(animation.loadFromFile("anim.tyv"));

        tyu::FrameAnimator animator;
        animator.setAnimation(&animation);
        animator.play();
        // The numbers fit ten frames a second: 0.35 s lands on frame 3, and 0.55 s runs past the
        // 0.5 s of five frames.
        animator.advance(sf::seconds(0.35f));
        EXPECT_EQ(animator.getFrame(), 3);
        animator.advance(sf::seconds(0.2f));
        EXPECT_EQ(animator.getState(), tyu::FrameAnimator::Stopped);
        // Without looping the animator stops and stays on the last frame.
        EXPECT_EQ(animator.getFrame(), 4);

        animator.setLoop(true);
        animator.play();
        animator.advance(sf::seconds(0.55f));
        EXPECT_EQ(animator.getState(), tyu::FrameAnimator::Playing);
        // With looping, 0.55 s wraps past the end and lands back on frame 0 while still playing.
        EXPECT_EQ(animator.getFrame(), 0);
    }
}
