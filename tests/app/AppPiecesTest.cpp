/*
 * Tests individual app shell pieces: the generated circle texture, layout parsing, scaling and
 * closing of panels, window placement, frame series trimming, resource id lookup, the code
 * editors' place, error capture from sf::err() across threads, and atomic file writes. Tests that
 * create files first switch to a folder named after the process id, then restore the working
 * directory and delete that folder at the end.
 */
#include "app/shell/App.hpp"
#include "app/kit/ErrorLogs.hpp"
#include "app/shell/Layout.hpp"
#include "editor/InternalResource.hpp"

#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(GenerateTextures, CircleIsWhiteDiamondWithBlackRim) {
    const sf::Image img = rux::MakeCircleImage();
    ASSERT_EQ(img.getSize(), sf::Vector2u(64, 64));
    EXPECT_EQ(img.getPixel(32, 32), sf::Color::White);
    EXPECT_EQ(img.getPixel(32 + 27, 32), sf::Color::White);   // d = 27 < 27.83
    EXPECT_EQ(img.getPixel(32 + 28, 32), sf::Color::Black);   // 27.83 <= 28 < 30.48
    EXPECT_EQ(img.getPixel(32 + 31, 32), sf::Color::Transparent);
    EXPECT_EQ(img.getPixel(0, 0), sf::Color::Transparent);
    // The distances in these checks are sums of the x and y offsets from the centre, which gives
    // the diamond shape. 14 + 15 = 29 falls between 27.83 and 30.48, so this pixel is on the black
    // rim.
    EXPECT_EQ(img.getPixel(32 + 14, 32 + 15), sf::Color::Black);  // d = 29
}

// Open panels cover the area exactly: inside it, no two overlap, and their areas add up.
::testing::AssertionResult Tiles(const rux::PanelRects& rects, const std::array<bool, 5>& open, const sf::FloatRect& area) {
    float covered = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!open[i]) continue;
        const sf::FloatRect a(rects[i].position, rects[i].size);
        if (a.left < area.left || a.top < area.top || a.left + a.width > area.left + area.width ||
            a.top + a.height > area.top + area.height)
            return ::testing::AssertionFailure() << "panel " << i << " leaves the area";
        // No panel leaves the area and no two overlap, so a total equal to the area's size below
        // means the area has no gaps.
        covered += a.width * a.height;
        for (std::size_t k = i + 1; k < rects.size(); ++k)
            if (open[k] && a.intersects(sf::FloatRect(rects[k].position, rects[k].size)))
                return ::testing::AssertionFailure() << "panels " << i << " and " << k << " overlap";
    }
    // An exact comparison; any shortfall means a gap somewhere in the area.
    if (covered != area.width * area.height)
        return ::testing::AssertionFailure() << "covered " << covered << " of " << area.width * area.height;
    return ::testing::AssertionSuccess();
}

// Reads the shipped level layout and takes the five panels in id order. It scales them to several
// window sizes, including the odd 1001 x 677 and the small 640 x 480, and checks that the panels
// tile the area with all panels open and again after closed panels give up their place.
TEST(Layout, TheDefaultLayoutTilesEveryWindowSize) {
    std::ifstream in(RUX_SOURCE_DIR "/Res/Level_layout.ini", std::ios::binary);
    const auto parsed = rux::ParseLayout(std::string(std::istreambuf_iterator<char>(in), {}));
    rux::PanelRects layout{};
    const char* ids[] = {"###Main", "###Scene", "###Files", "###Properties", "###History"};
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(parsed.count(ids[i])) << ids[i];
        layout[i] = parsed.at(ids[i]);
    }
    // Mask entries follow ids order (Main, Scene, Files, Properties, History): the defaults mask
    // closes History, and noFiles closes Files.
    const std::array<bool, 5> all{true, true, true, true, true}, defaults{true, true, true, true, false},
        noFiles{true, true, false, true, true}, onlyMain{true, false, false, false, false};
    for (const sf::Vector2u window : {sf::Vector2u(1280, 720), sf::Vector2u(1600, 900), sf::Vector2u(1001, 677),
                                      sf::Vector2u(1920, 1080), sf::Vector2u(640, 480)}) {
        const float top = rux::MenuBarHeight(static_cast<float>(window.y));
        // The area starts below the menu bar. At 1280 x 720 with a 40-pixel bar it is (0, 40,
        // 1280, 680).
        const sf::FloatRect area(0, top, static_cast<float>(window.x), static_cast<float>(window.y) - top);
        const rux::PanelRects scaled = rux::ScalePanels(layout, area);
        SCOPED_TRACE(std::to_string(window.x) + " x " + std::to_string(window.y));
        EXPECT_TRUE(Tiles(scaled, all, area));
        for (const auto& open : {defaults, noFiles})
            EXPECT_TRUE(Tiles(rux::GiveClosedPlaces(scaled, open), open, area));
        // A main view alone has no neighbour to give its place: it keeps its own.
        const rux::PanelRects alone = rux::GiveClosedPlaces(scaled, onlyMain);
        EXPECT_EQ(alone[0].size, scaled[0].size);
    }
    EXPECT_EQ(rux::MenuBarHeight(720), 40.f);
}

// Centring 1280 x 720 on a 1600 x 900 desktop gives ((1600 - 1280) / 2, (900 - 720) / 2) = (160,
// 90). A window larger than the desktop shrinks to the desktop size and moves to its origin.
TEST(PlaceWindow, CentredAndClampedToTheDesktop) {
    const rux::PanelRect fits = rux::PlaceWindow({1280, 720}, {1600, 900});
    EXPECT_EQ(fits.position, sf::Vector2f(160, 90));
    EXPECT_EQ(fits.size, sf::Vector2f(1280, 720));
    const rux::PanelRect tooBig = rux::PlaceWindow({1920, 1080}, {1366, 768});
    EXPECT_EQ(tooBig.position, sf::Vector2f(0, 0));
    EXPECT_EQ(tooBig.size, sf::Vector2f(1366, 768));
}

// Trimming runs before each push, so at most 60 samples survive it and the push makes 61. After
// 200 frames the newest 61 remain, frames 139 through 199, with the oldest dropped first.
TEST(FrameSeries, NeverMoreThan61AfterAFrameAddsItsSample) {
    std::vector<float> series;
    for (int frame = 0; frame < 200; ++frame) {
        rux::TrimSeries(series);
        series.push_back(static_cast<float>(frame));
        ASSERT_LE(series.size(), 61u);
    }
    EXPECT_EQ(series.front(), 139.f);
    EXPECT_EQ(series.back(), 199.f);
}

// Only EXPECTs are used between the directory switch and its restore, so a failed check still lets
// the test return to the original working directory.
TEST(InternalResource, IdsMapToResFilesAndUnknownIdsAreEmpty) {
    EXPECT_STREQ(InternalResource::getPath(105), "Res/Languages.csv");
    EXPECT_STREQ(InternalResource::getPath(107), "Res/RUX.png");
    EXPECT_STREQ(InternalResource::getPath(111), "Res/FiraCode.ttf");
    EXPECT_STREQ(InternalResource::getPath(112), "Res/Code_layout.ini");
    EXPECT_EQ(InternalResource::getPath(113), nullptr);
    EXPECT_EQ(InternalResource::getResource(999), "");
    // Resources resolve against the working directory; use a folder of this test's own.
    const fs::path before = fs::current_path();
    const fs::path own = before / ("resources_" + std::to_string(::getpid()));
    fs::create_directories(own);
    fs::current_path(own);
    fs::create_directories("Res");
    std::ofstream("Res/Languages.csv", std::ios::binary) << "a,b,c\n";
    EXPECT_EQ(InternalResource::getResource(105, "BINARY"), "a,b,c\n");
    fs::remove_all("Res");
    // Once the file is gone, the lookup returns an empty string rather than failing.
    EXPECT_EQ(InternalResource::getResource(105), "");
    fs::current_path(before);
    fs::remove_all(own);
}

// Sections are keyed by the text from "###" onward when present ("###Main"), and by the whole name
// otherwise ("Debug##Default"). Table sections are skipped, CRLF line ends are accepted, and Pos
// and Size may come in either order, which leaves 3 entries.
TEST(Layout, ParsesWindowPlacesByIdentity) {
    const std::string ini = "[Window][Main view###Main]\r\nPos=260,40\r\nSize=760,680\r\nCollapsed=0\r\n\r\n"
                            "[Window][Debug##Default]\nPos=60,60\nSize=400,400\n"
                            "[Table][0x1234,2]\nPos=1,1\n"
                            "[Window][Szene###Scene]\nSize=1,2\nPos=3,4\n";
    const auto rects = rux::ParseLayout(ini);
    ASSERT_TRUE(rects.count("###Main"));
    EXPECT_EQ(rects.at("###Main").position, sf::Vector2f(260, 40));
    EXPECT_EQ(rects.at("###Main").size, sf::Vector2f(760, 680));
    EXPECT_EQ(rects.at("###Scene").position, sf::Vector2f(3, 4));
    EXPECT_TRUE(rects.count("Debug##Default"));
    EXPECT_EQ(rects.size(), 3u);
}

// Each default layout must place every panel below the 40-pixel menu bar and inside 1280 x 720. No
// two panels may overlap, and their areas must sum to 1280 x 680 = 870400, so the layout has no
// gap either.
TEST(Layout, DefaultLayoutsTileThePanelsWithoutOverlap) {
    for (const char* file : {"/Res/Level_layout.ini", "/Res/Code_layout.ini"}) {
        SCOPED_TRACE(file);
        std::ifstream in(std::string(RUX_SOURCE_DIR) + file);
        const std::string ini((std::istreambuf_iterator<char>(in)), {});
        const auto rects = rux::ParseLayout(ini);
        std::vector<sf::FloatRect> boxes;
        float area = 0;
        for (const char* id : rux::App::c_panelIds) {
            ASSERT_TRUE(rects.count(id)) << id;
            const auto& r = rects.at(id);
            boxes.emplace_back(r.position, r.size);
            area += r.size.x * r.size.y;
            EXPECT_GE(r.position.y, 40.f) << id;  // below the menu bar of a 1280 x 720 window
            EXPECT_LE(r.position.x + r.size.x, 1280.f) << id;
            EXPECT_LE(r.position.y + r.size.y, 720.f) << id;
        }
        // A place for code editors is part of the tiling: beside the panels, never over them.
        const bool code = rects.count(rux::c_codePlaceId) > 0;
        if (code) {
            const auto& r = rects.at(rux::c_codePlaceId);
            boxes.emplace_back(r.position, r.size);
            area += r.size.x * r.size.y;
        }
        EXPECT_EQ(code, std::string(file) == "/Res/Code_layout.ini") << "the Code layout places its editors beside the level";
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                sf::FloatRect overlap;
                // Only an overlap with positive width and height counts, so panels that merely
                // share an edge pass.
                EXPECT_FALSE(boxes[i].intersects(boxes[j], overlap) && overlap.width > 0 && overlap.height > 0)
                    << "rect " << i << " overlaps rect " << j;
            }
        EXPECT_FLOAT_EQ(area, 1280.f * 680.f);  // no gap either
    }
}

// The code editors' place is written once, replacing an older one, read back by ParseLayout,
// and scaled with the panels' frame like a panel.
TEST(Layout, CodePlaceIsKeptBesideThePanels) {
    const std::string ini = "[Window][Main view###Main]\nPos=0,40\nSize=600,680\nCollapsed=0\n\n"
                            "[Window][Code editors###CodeEditors]\nPos=1,2\nSize=3,4\nCollapsed=0\n\n"
                            "[Window][Scene###Scene]\nPos=600,40\nSize=680,680\nCollapsed=0\n\n";
    // The old CodeEditors section is dropped: its Pos=1,2 is gone, and its id now appears once
    // because the first and last match are the same position.
    const std::string saved = rux::WithCodePlace(ini, {600, 40, 400, 680});
    EXPECT_EQ(saved.find("Pos=1,2"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("###CodeEditors"), saved.rfind("###CodeEditors")) << saved;
    auto rects = rux::ParseLayout(saved);
    ASSERT_TRUE(rects.count(rux::c_codePlaceId));
    EXPECT_EQ(rects.at(rux::c_codePlaceId).position, sf::Vector2f(600, 40));
    EXPECT_EQ(rects.at(rux::c_codePlaceId).size, sf::Vector2f(400, 680));
    EXPECT_TRUE(rects.count("###Scene"));
    // An empty rect removes the place entirely.
    EXPECT_FALSE(rux::ParseLayout(rux::WithCodePlace(saved, {})).count(rux::c_codePlaceId));

    // The same layout in a window twice as wide: the place doubles in width with the panels.
    rux::PanelRects panels{};
    panels[0] = rects.at("###Main");
    panels[1] = rects.at("###Scene");
    // The panels span x 0 to 1280. In a frame of width 2560, x 600 becomes 1200 and width 400
    // becomes 800, while y and height stay the same because the height is unchanged at 680.
    const rux::PanelRect code = rux::ScaleWithPanels(panels, rects.at(rux::c_codePlaceId), {0, 40, 2560, 680});
    EXPECT_EQ(code.position, sf::Vector2f(1200, 40));
    EXPECT_EQ(code.size, sf::Vector2f(800, 680));
    EXPECT_EQ(rux::ScaleWithPanels(panels, {}, {0, 40, 2560, 680}).size, sf::Vector2f(0, 0));
}

// While alive, a capture replaces its string ("old" is gone) and collects everything sent to
// sf::err(). Four threads write 500 lines each, so the total must be exactly "first line\n" (11
// characters) plus 2000 copies of "worker\n" (7 characters each). A mismatch would show lost or
// torn writes.
TEST(ErrorLogs, CapturesWhileAliveAndIsSafeAcrossThreads) {
    std::string captured = "old";
    {
        ErrorLogs capture(captured);
        sf::err() << "first line" << std::endl;
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([] {
                for (int i = 0; i < 500; ++i)
                    sf::err() << "worker\n";
            });
        for (auto& w : workers)
            w.join();
        std::string nested = "x";
        { ErrorLogs second(nested); }  // captures do not nest
        // The inner capture clears its own string but receives none of the output.
        EXPECT_EQ(nested, "");
    }
    EXPECT_EQ(captured.rfind("first line\n", 0), 0u);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = captured.find("worker\n", at)) != std::string::npos; at += 7)
        ++lines;
    EXPECT_EQ(lines, 2000u);
    EXPECT_EQ(captured.size(), 11u + 2000u * 7u);
}

TEST(WriteFileAtomically, ReplacesWholeOrNothing) {
    const fs::path before = fs::current_path();
    const fs::path own = before / ("atomic_" + std::to_string(::getpid()));
    fs::create_directories(own);
    fs::current_path(own);
    ASSERT_TRUE(rux::WriteFileAtomically("out.txt", "new contents"));
    std::ifstream in("out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "new contents");
    std::string error;
    // A missing folder makes the write fail, and the error text names the path. Afterwards no
    // temporary ".tmp" file may be left in the folder.
    EXPECT_FALSE(rux::WriteFileAtomically("no/such/folder/out.txt", "x", &error));
    EXPECT_NE(error.find("no/such/folder/out.txt"), std::string::npos);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    fs::current_path(before);
    fs::remove_all(own);
}
