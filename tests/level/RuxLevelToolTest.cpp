// End to end: the rux-level program built beside rux, on files made here.
#include "LevelImage.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/FileInputStream.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace testing_rux;

namespace {

struct Result {
    // status stays -1 when the child did not exit normally, as when it is ended by a signal.
    int status = -1;
    std::string out, err;
};

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test works in its own folder: ctest runs the tests of one binary in parallel processes
// that share the working folder.
std::string g_dir;

const std::string c_tool = RUX_BUILD_DIR "/rux-level";

// Runs `tool` in the test's folder; with `display` false, as on a server without X.
Result Tool(const std::string& args, const std::string& tool = c_tool, bool display = true) {
    Result r;
    // Leak checks stay with the in-process tests: in a child, Mesa unloads its driver before
    // LeakSanitizer runs, which leaves the driver's own leftovers unnamed and unsuppressible.
    const std::string env = std::string(display ? "" : "env -u DISPLAY ") + "ASAN_OPTIONS=detect_leaks=0 ";
    // The tool runs from inside the test's folder, and its stdout and stderr go to <folder>.out
    // and <folder>.err beside that folder, which are read back here from the working folder. The
    // arguments reach the shell exactly as written.
    const int raw = std::system(("cd " + g_dir + " && " + env + tool + " " + args + " >../" + g_dir + ".out 2>../" +
                                 g_dir + ".err").c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(g_dir + ".out");
    r.err = Slurp(g_dir + ".err");
    return r;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A sprite on the missing texture (16 x 16 checker), ten times enlarged, at the origin.
std::string CheckerLevel() {
    // The records are listed in name order ("Checker", "Close", then the main camera), so a resave
    // reproduces these bytes exactly.
    Record sprite;
    sprite.name = "Checker";
    sprite.asset = 0; // reserved index: the missing texture
    // Position (0, 0) and a scale of 10 on both axes, so the 16 x 16 checker covers 160 x 160
    // pixels.
    sprite.tf[0] = sprite.tf[1] = 0.f;
    sprite.tf[3] = sprite.tf[4] = 10.f;
    Record main;
    main.name = rux::c_mainCameraName;
    main.type = 10;
    main.asset = -1;
    // Cameras carry no transform or asset; their data is in the payload.
    main.transform = false;
    main.payload = Bytes().f32(160).f32(160).f32(1).s;
    // Same record as the main camera, with another name and a longer payload.
    Record cam = main;
    cam.name = "Close";
    cam.payload = Bytes().f32(40).f32(40).f32(80).f32(80).f32(0).f32(0.5f).s;
    return Image{"#1.7", {}, {sprite, cam, main}}.bytes();
}

class RuxLevelTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The test fails at once if the tool binary is missing.
        if (!std::filesystem::exists(c_tool)) GTEST_FAIL() << "rux-level was not built";
        // The folder is named after the test and is emptied of anything a previous run left before
        // Good.rux is written into it.
        g_dir = std::string("tool-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(g_dir);
        std::filesystem::create_directories(g_dir + "/tool");
        WriteFile(g_dir + "/tool/Good.rux", CheckerLevel());
    }
};

} // namespace

// --help exits 0; no command, or an unknown one, is a usage error with exit 2.
TEST_F(RuxLevelTool, HelpAndUsage) {
    const Result help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("display"), std::string::npos);
    EXPECT_NE(help.out.find("resave"), std::string::npos);
    EXPECT_EQ(Tool("").status, 2);
    EXPECT_EQ(Tool("frobnicate x").status, 2);
}

TEST_F(RuxLevelTool, InfoJsonAndResaveOnAGoodFile) {
    const Result info = Tool("info tool/Good.rux");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("#1.7"), std::string::npos);
    EXPECT_NE(info.out.find("Checker"), std::string::npos);
    EXPECT_NE(info.out.find("sprite"), std::string::npos);

    ASSERT_EQ(Tool("json tool/Good.rux").status, 0);
    // json writes its output beside the input, with the extension changed.
    const std::string json = Slurp(g_dir + "/tool/Good.json");
    EXPECT_EQ(json.rfind("{\"object-count\":\"3\"", 0), 0u) << json;

    const Result resave = Tool("resave tool/Good.rux tool/Again.rux");
    ASSERT_EQ(resave.status, 0) << resave.err;
    // Resaving reproduces the input byte for byte.
    EXPECT_EQ(Slurp(g_dir + "/tool/Again.rux"), CheckerLevel());
}

// Without a display, and so without any graphics context, info, json and resave write what
// the editor's loader would, and still notice asset files that are gone; render says it
// needs a display.
TEST_F(RuxLevelTool, InfoJsonAndResaveNeedNoDisplay) {
    WriteAssetFiles(g_dir + "/tool/Every");
    const std::string image = EveryKind().bytes();
    WriteFile(g_dir + "/tool/Every.rux", image);
    // This in-process load is the reference that the display-less tool must match.
    rux::Level loaded; // with its textures, font and shaders
    ASSERT_TRUE(loaded.loadFromFile(g_dir + "/tool/Every.rux"));
    std::string json;
    loaded.saveJSON(json);

    const Result info = Tool("info tool/Every.rux", c_tool, false);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("4 assets, 9 objects"), std::string::npos) << info.out;
    EXPECT_EQ(info.err, "");
    const Result exported = Tool("json tool/Every.rux", c_tool, false);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Slurp(g_dir + "/tool/Every.json"), json);
    const Result resaved = Tool("resave tool/Every.rux tool/Again.rux", c_tool, false);
    ASSERT_EQ(resaved.status, 0) << resaved.err;
    // Resave without a display is byte-identical to the image.
    EXPECT_EQ(Hex(Slurp(g_dir + "/tool/Again.rux")), Hex(image));

    // With one shader file gone, info still succeeds but warns, and resave refuses with exit 1 and
    // writes nothing.
    std::filesystem::remove(g_dir + "/tool/Every/v.vert");
    const Result warned = Tool("info tool/Every.rux", c_tool, false);
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find("missing"), std::string::npos) << warned.err;
    EXPECT_EQ(Tool("resave tool/Every.rux tool/Lost.rux", c_tool, false).status, 1);
    EXPECT_FALSE(std::filesystem::exists(g_dir + "/tool/Lost.rux"));

    const Result render = Tool("render tool/Every.rux tool/Shot.png", c_tool, false);
    EXPECT_EQ(render.status, 1);
    // render fails with a single line of error and writes no image.
    EXPECT_EQ(std::count(render.err.begin(), render.err.end(), '\n'), 1) << render.err;
    EXPECT_NE(render.err.find("needs an X display"), std::string::npos) << render.err;
    EXPECT_FALSE(std::filesystem::exists(g_dir + "/tool/Shot.png"));
}

TEST_F(RuxLevelTool, OldVersionIsResavedAsCurrent) {
    Record box;
    // A four-byte name ending in a zero byte; after the resave, the object is found as "Box".
    box.name = std::string("Box", 4);
    WriteFile(g_dir + "/tool/Old.rux", Image{"#1.5", {{3, "Projects/Old/tex.png"}}, {box}}.bytes());
    std::filesystem::create_directories(g_dir + "/tool/Old");
    sf::Image img;
    img.create(2, 2, sf::Color::Green);
    // A 2 x 2 texture is put in place, so the size checked below shows that this file was loaded
    // rather than the 16 x 16 missing texture.
    img.saveToFile(g_dir + "/tool/Old/tex.png");
    const Result r = Tool("resave tool/Old.rux tool/New.rux");
    ASSERT_EQ(r.status, 0) << r.err;
    rux::Level level;
    sf::FileInputStream stream;
    ASSERT_TRUE(stream.open(g_dir + "/tool/New.rux"));
    ASSERT_TRUE(level.loadFromStream(stream, g_dir + "/tool/Old")); // the textures stayed where they were
    // The old file is resaved as #1.7.
    EXPECT_EQ(Slurp(g_dir + "/tool/New.rux").substr(4, 4), "#1.7");
    ASSERT_TRUE(level.objects.count("Box"));
    EXPECT_EQ(level.objects.at("Box").texture->texture->getSize(), sf::Vector2u(2, 2));
}

TEST_F(RuxLevelTool, DamagedFilesWriteNothing) {
    const std::string good = CheckerLevel();
    // The last 5 bytes are cut off.
    WriteFile(g_dir + "/tool/Cut.rux", good.substr(0, good.size() - 5));
    WriteFile(g_dir + "/tool/Keep.json", "previous");
    // Each failing command exits 1 with one line of error naming the .rux file. Keep.json already
    // exists and must keep its contents.
    for (const std::string& args : {std::string("json tool/Cut.rux tool/Keep.json"), std::string("resave tool/Cut.rux tool/Out.rux"),
                                    std::string("render tool/Cut.rux tool/Out.png"), std::string("info tool/Missing.rux")}) {
        const Result r = Tool(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(".rux: "), std::string::npos) << r.err;
    }
    EXPECT_EQ(Slurp(g_dir + "/tool/Keep.json"), "previous");
    EXPECT_FALSE(std::filesystem::exists(g_dir + "/tool/Out.rux"));
    EXPECT_FALSE(std::filesystem::exists(g_dir + "/tool/Out.png"));
    // No file with .tmp in its name is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(g_dir + "/tool"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(RuxLevelTool, RenderThroughTheMainAndANamedCamera) {
    const Result r = Tool("render tool/Good.rux tool/Shot.png --size 320x320");
    ASSERT_EQ(r.status, 0) << r.err;
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(g_dir + "/tool/Shot.png"));
    ASSERT_EQ(shot.getSize(), sf::Vector2u(320, 320));
    // The view is centred on (160, 160): the sprite fills the top-left quarter.
    EXPECT_EQ(shot.getPixel(40, 40), sf::Color::Magenta);
    EXPECT_EQ(shot.getPixel(120, 40), sf::Color::Black);
    EXPECT_EQ(shot.getPixel(120, 120), sf::Color::Magenta);
    EXPECT_EQ(shot.getPixel(200, 200).a, 0);

    ASSERT_EQ(Tool("render tool/Good.rux tool/Default.png").status, 0);
    sf::Image def;
    ASSERT_TRUE(def.loadFromFile(g_dir + "/tool/Default.png"));
    // Without --size, the image is 1280 x 720.
    EXPECT_EQ(def.getSize(), sf::Vector2u(1280, 720));

    // "Close" looks at (0..80, 0..80) with multiplier 0.5: a 40 x 40 image, all magenta.
    const Result close = Tool("render tool/Good.rux tool/Close.png --camera Close");
    ASSERT_EQ(close.status, 0) << close.err;
    sf::Image c;
    ASSERT_TRUE(c.loadFromFile(g_dir + "/tool/Close.png"));
    ASSERT_EQ(c.getSize(), sf::Vector2u(40, 40));
    EXPECT_EQ(c.getPixel(20, 20), sf::Color::Magenta);
    // An unknown camera name exits 1.
    EXPECT_EQ(Tool("render tool/Good.rux tool/X.png --camera Nobody").status, 1);
}

// The example game: shows a level for a few frames, and refuses a damaged one.
TEST_F(RuxLevelTool, ViewerExample) {
    const std::string viewer = RUX_BUILD_DIR "/examples/viewer/viewer";
    ASSERT_TRUE(std::filesystem::exists(viewer));
    // The viewer shows three frames, then exits 0.
    const Result good = Tool("tool/Good.rux --frames 3", viewer);
    EXPECT_EQ(good.status, 0) << good.err;
    const std::string bytes = CheckerLevel();
    // Only the first 20 bytes are kept: the viewer exits 1 and names the file.
    WriteFile(g_dir + "/tool/Cut.rux", bytes.substr(0, 20));
    const Result bad = Tool("tool/Cut.rux --frames 3", viewer);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("tool/Cut.rux"), std::string::npos);
}

TEST_F(RuxLevelTool, NewestVersionIsShownAndResavedAsItIs) {
    // Asset files are written for the loader, then a cell flag and a property are added, both of
    // which need the newest format.
    WriteAssetFiles(g_dir + "/tool/Flags");
    rux::Level level;
    sf::MemoryInputStream in;
    const std::string image = EveryKind().bytes();
    in.open(image.data(), image.size());
    ASSERT_TRUE(level.loadFromStream(in, g_dir + "/tool/Flags"));
    level.objects.at("Map").tileMap->setTile(0, 0, 1, rux::TileMap::FlipVertical);
    rux::CustomProperty p;
    p.name = "spawns";
    p.text = "bat";
    level.objects.at("Sprite").setProperty(p);
    std::string bytes;
    level.saveToMemory(bytes);
    WriteFile(g_dir + "/tool/Flags.rux", bytes);

    const Result info = Tool("info tool/Flags.rux", c_tool, false);
    ASSERT_EQ(info.status, 0) << info.err;
    // info names the version and marks the map for its flags and the sprite with its property
    // count.
    EXPECT_NE(info.out.find("version #1.8"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Map  (flipped or empty cells)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sprite  (1 property)"), std::string::npos) << info.out;
    ASSERT_EQ(Tool("resave tool/Flags.rux tool/Flags2.rux", c_tool, false).status, 0);
    // Resave keeps #1.8 byte for byte rather than writing an older version.
    EXPECT_EQ(Hex(Slurp(g_dir + "/tool/Flags2.rux")), Hex(bytes));
    ASSERT_EQ(Tool("json tool/Flags.rux", c_tool, false).status, 0);
    EXPECT_NE(Slurp(g_dir + "/tool/Flags.json").find("\"property-0-value\":\"bat\""), std::string::npos);
    // A game built on the library shows it.
    const Result shown = Tool("tool/Flags.rux --frames 3", RUX_BUILD_DIR "/examples/viewer/viewer");
    EXPECT_EQ(shown.status, 0) << shown.err;
}

TEST_F(RuxLevelTool, TraceAnAtlasWithoutADisplay) {
    // Two 4 x 4 cells: an opaque one and one with a 2 x 2 island; a third, empty cell.
    sf::Image atlas;
    // A 12 x 4 atlas cut into 4 x 4 tiles gives three cells. Outlines are in each cell's own
    // coordinates, so the island at x 5..6, y 1..2 comes out as [1, 1]..[3, 3] in cell 1.
    atlas.create(12, 4, sf::Color::Transparent);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) atlas.setPixel(x, y, sf::Color::Red);
    for (unsigned y = 1; y < 3; ++y)
        for (unsigned x = 5; x < 7; ++x) atlas.setPixel(x, y, sf::Color(0, 0, 0, 200));
    ASSERT_TRUE(atlas.saveToFile(g_dir + "/tool/atlas.png"));
    // The empty third cell does not appear in the output.
    const Result r = Tool("trace tool/atlas.png --tile 4x4 --alpha 10 --tolerance 0.5", c_tool, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"tiles\": [{\"id\": 0, \"polygons\": [{\"outer\": [[0, 0], [4, 0], [4, 4], [0, 4]], \"holes\": []}]}, "
                     "{\"id\": 1, \"polygons\": [{\"outer\": [[1, 1], [3, 1], [3, 3], [1, 3]], \"holes\": []}]}]}\n");
    // Above the island's alpha only the full cell is left.
    EXPECT_EQ(Tool("trace tool/atlas.png --tile 4x4 --alpha 200", c_tool, false).out.find("\"id\": 1"), std::string::npos);
    // A missing --tile, a zero tile size, an alpha of 255 and a negative tolerance are usage
    // errors with exit 2, while a missing image exits 1.
    for (const char* bad : {"trace tool/atlas.png", "trace tool/atlas.png --tile 0x4", "trace tool/atlas.png --tile 4x4 --alpha 255",
                            "trace tool/atlas.png --tile 4x4 --tolerance -1"})
        EXPECT_EQ(Tool(bad, c_tool, false).status, 2) << bad;
    EXPECT_EQ(Tool("trace tool/none.png --tile 4x4", c_tool, false).status, 1);
}
