/*
 * Tests camera export: checking render sizes against the largest texture size, choosing a format
 * from the file extension, encoding images that decode back, writing in chunks with progress
 * reports, and the whole export job with its failure reasons. Files are written in the current
 * working directory and removed at the end of each test.
 */
#include "app/export/CameraExport.hpp"
#include "level/AtomicFile.hpp"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every pixel is distinct (red 4x, green 4y, blue 128), e.g. (10, 3) is (40, 12, 128), so
// comparing a pixel catches swapped or shifted data.
sf::Image Gradient(unsigned w, unsigned h) {
    sf::Image image;
    image.create(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x * 4), static_cast<sf::Uint8>(y * 4), 128));
    return image;
}

// The job is a callable that takes an atomic progress value and returns an empty string on
// success, or the reason it failed. The final progress is copied out for the caller.
std::string RunJob(const sf::Image& image, const fs::path& target, float& progress) {
    std::atomic<float> p{0.f};
    const std::string result = rux::CameraExportJob(image, target)(p);
    progress = p;
    return result;
}
} // namespace

// The view size times the multiplier is truncated to whole pixels and must lie within 1 to 16384
// on each axis. For example, 8193 x 2 = 16386 is too large, while 960 x 2 = 1920 fits. Negative,
// zero, NaN, infinite and sub-pixel sizes are rejected with a non-empty reason.
TEST(CameraExport, RenderSizes) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        sf::Vector2f view;
        float multiplier;
        bool ok;
        sf::Vector2u size;
    } cases[] = {
        {{960, 540}, 2.f, true, {1920, 1080}},
        {{100.7f, 50.2f}, 1.f, true, {100, 50}},   // truncated
        {{16384, 1}, 1.f, true, {16384, 1}},        // exactly the largest texture
        {{16385, 1}, 1.f, false, {}},
        {{8193, 10}, 2.f, false, {}},
        {{-960, 540}, 1.f, false, {}},              // a flipped view has no image size
        {{960, 0}, 1.f, false, {}},
        {{0.5f, 10}, 1.f, false, {}},               // less than a pixel
        {{std::nanf(""), 10}, 1.f, false, {}},
        {{inf, 10}, 1.f, false, {}},
        {{1e30f, 1e30f}, 1e30f, false, {}},         // far beyond the largest texture
    };
    for (const Case& c : cases) {
        sf::Vector2u size;
        const std::string why = rux::CameraRenderSize(c.view, c.multiplier, 16384, size);
        EXPECT_EQ(why.empty(), c.ok) << c.view.x << " x " << c.view.y << ": " << why;
        if (c.ok) {
            EXPECT_EQ(size, c.size);
        }
    }
}

TEST(CameraExport, FormatsEncodeAndDecodeBack) {
    struct Case {
        const char* name;
        const char* format;
    } cases[] = {{"a.png", "png"}, {"a.PNG", "png"}, {"a.bmp", "bmp"}, {"a.tga", "tga"},
                 {"a.jpg", "jpg"},  {"a.jpeg", "jpg"}, {"a", ""},         {"a.gif", ""},
                 {"a.", ""},        {".png", ""},      {"dir.png/a", ""}};
    // The extension is matched without regard to case, and "jpeg" maps to "jpg". Names with no
    // extension, an empty one, an unsupported one, only a leading dot, or a dot only in a parent
    // folder name give an empty result.
    for (const Case& c : cases)
        EXPECT_EQ(rux::ImageFormatOf(c.name), c.format) << c.name;

    const sf::Image image = Gradient(24, 10);
    for (const char* format : {"png", "bmp", "tga", "jpg"}) {
        std::string bytes;
        ASSERT_TRUE(rux::EncodeImage(image, format, bytes)) << format;
        sf::Image back;
        ASSERT_TRUE(back.loadFromMemory(bytes.data(), bytes.size())) << format;
        EXPECT_EQ(back.getSize(), image.getSize()) << format;
        const sf::Color p = back.getPixel(20, 5), q = image.getPixel(20, 5);
        // JPEG is lossy; the others keep every pixel.
        const int tolerance = std::string(format) == "jpg" ? 12 : 0;
        // The allowance is a sum over three channels, so JPEG may differ by 36 in total at pixel
        // (20, 5), which is (80, 20, 128).
        EXPECT_LE(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b), 3 * tolerance) << format;
    }
    std::string bytes;
    EXPECT_FALSE(rux::EncodeImage(image, "gif", bytes));
    // An unsupported format or an empty image fails to encode.
    EXPECT_FALSE(rux::EncodeImage(sf::Image(), "png", bytes));
}

TEST(CameraExport, ChunkedWriteReportsProgressBeforeEachChunk) {
    // 3.5 MiB: three whole chunks and a partial one.
    const std::string bytes(3 * rux::c_exportChunk + rux::c_exportChunk / 2, 'x');
    std::vector<float> steps;
    ASSERT_TRUE(rux::WriteFileAtomically("chunks.bin", bytes, rux::c_exportChunk,
                                         [&](std::size_t written, std::size_t total) {
                                             steps.push_back(rux::WriteProgress(written, total));
                                         }));
    // With 1 MiB chunks, the callback runs before each of the four chunks, at 0, 1, 2 and 3 MiB of
    // 3.5 MiB. The expected values match 0.75 + 0.25 × written / total, e.g. 0.75 + 0.25 × 1 / 3.5
    // = 0.8214.
    const std::vector<float> expected{0.75f, 0.8214f, 0.8929f, 0.9643f};
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], expected[i], 1e-4f);
    EXPECT_EQ(fs::file_size("chunks.bin"), bytes.size());
    fs::remove("chunks.bin");
}

// A PNG export keeps its exact size and pixels. Each failure below must name either the extension
// problem or the path, must not create the target, and must leave the existing keep.png untouched.
// A path through an existing file fails like a missing folder does.
TEST(CameraExport, JobWritesTheImageOrSaysWhyNot) {
    const sf::Image image = Gradient(48, 27);
    float progress = 0.f;
    EXPECT_EQ(RunJob(image, "shot.png", progress), "");
    sf::Image written;
    ASSERT_TRUE(written.loadFromFile("shot.png"));
    EXPECT_EQ(written.getSize(), sf::Vector2u(48, 27));
    EXPECT_EQ(written.getPixel(10, 3), image.getPixel(10, 3));

    // A failure leaves an existing file as it was and says why.
    std::ofstream("keep.png", std::ios::binary) << "old";
    struct Case {
        fs::path target;
        const char* mentions;
    } failures[] = {
        {"noextension", "extension"},
        {"shot.gif", "extension"},
        {"no/such/folder/shot.png", "no/such/folder/shot.png"},
        {"keep.png/inside.png", "keep.png/inside.png"},
    };
    for (const Case& c : failures) {
        const std::string why = RunJob(image, c.target, progress);
        EXPECT_NE(why.find(c.mentions), std::string::npos) << c.target << ": " << why;
        EXPECT_FALSE(fs::exists(c.target)) << c.target;
    }
    EXPECT_EQ(ReadAll("keep.png"), "old");
    // Nothing half-written lies about.
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    fs::remove("shot.png");
    fs::remove("keep.png");
}
