// rux-level script end to end, without a display: success writes the changed level, every kind
// of failure writes nothing and exits 1, wrong arguments exit 2.
#include "editor/SceneFixture.hpp"

#include <RUX.hpp>
#include <SFML/System/FileInputStream.hpp>

#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that does not exist gives an empty string, so output
// files that were never written compare as empty.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Result of one run of the tool: its exit code, or -1 when it did not exit normally, plus what it
// wrote to standard output and to the error stream.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Each test works in a folder of its own named after the test, and keeps the saved level bytes in
// `original` so tests can compare results byte for byte.
class LevelScript : public ::testing::Test {
protected:
    // A project P/lvl with a texture and a font, and its level P/lvl.rux: a sprite "s" on the
    // smooth, repeated texture, a text "x" and a tile map "t".
    void SetUp() override {
        // Absolute, because the shell command in Tool changes into this folder and redirects
        // output to paths built from it.
        dir = fs::absolute(std::string("script-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run of the same test left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "P/lvl");
        sf::Image image;
        image.create(8, 8, sf::Color::Green);
        ASSERT_TRUE(image.saveToFile((dir / "P/lvl/tex.png").string()));
        fs::copy_file(RUX_BUILD_DIR "/Res/Montserrat.ttf", dir / "P/lvl/font.ttf");
        rux::UndoSystem undo;
        rux::Level reference;
        rux::Scene scene(undo, reference);
        // Set before the assets are added, so "tex.png" and "font.ttf" are looked up in P/lvl.
        scene.state.projectFolder = dir / "P/lvl";
        ASSERT_TRUE(scene.AddAssetAndObject("s", "tex.png", rux::ObjectType::Texture, rux::ObjectType::Sprite));
        // Smooth and repeated are set so ChangesAreWritten can check that texture flags survive a
        // scripted run.
        scene.level.assets.at("tex.png").texture->setSmooth(true);
        scene.level.assets.at("tex.png").texture->setRepeated(true);
        ASSERT_TRUE(scene.AddAssetAndObject("x", "font.ttf", rux::ObjectType::Font, rux::ObjectType::Text));
        ASSERT_TRUE(scene.AddObject("t", scene.level.assets.at("tex.png"), rux::ObjectType::TileMap));
        // "s" starts at (3, 4); ChangesAreWritten moves it to (7, 8).
        scene.level.objects.at("s").transformable->setPosition(3, 4);
        scene.getSceneSave(original);
        std::ofstream(dir / "P/lvl.rux", std::ios::binary) << original;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes s.lua only when a script is given, so BadInputs can write its own file and call Tool
    // with arguments alone. The tool runs from the test folder with DISPLAY removed, so it has to
    // work without a display.
    ToolRun Tool(const std::string& args, const std::string& script = {}) {
        if (!script.empty()) std::ofstream(dir / "s.lua", std::ios::binary) << script;
        const fs::path out = dir / "run.out", err = dir / "run.err";
        const std::string command = "cd '" + dir.string() + "' && env -u DISPLAY " RUX_BUILD_DIR "/rux-level " + args +
                                    " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        // A run killed by a signal gives -1, which no expectation accepts.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    }

    fs::path dir;
    std::string original;
};

// A main that does nothing must give back the input level unchanged and write nothing to the error
// stream.
TEST_F(LevelScript, EmptyRunKeepsEveryByte) {
    const ToolRun run = Tool("script P/lvl.rux s.lua P/out.rux", "function main() end");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Slurp(dir / "P/out.rux"), original);
}

// This level is built without the editor's Scene and holds only a vertex object; an identical
// output shows the tool adds no camera of its own.
TEST_F(LevelScript, EmptyRunAddsNoCamera) {
    rux::Level level;
    ASSERT_TRUE(rux::Scene::AddObjectNoTexturesToLevel(level, "v", rux::ObjectType::VertexObject));
    std::string bytes;
    level.saveToMemory(bytes);
    std::ofstream(dir / "P/bare.rux", std::ios::binary) << bytes;
    const ToolRun run = Tool("script P/bare.rux s.lua P/out.rux", "function main() end");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(dir / "P/out.rux"), bytes);
}

// Adds n1 to n3 at (i, 0), moves "s", sets a non-ASCII string, resizes "t" and then deletes it;
// print goes to standard output.
TEST_F(LevelScript, ChangesAreWritten) {
    const ToolRun run = Tool("script P/lvl.rux s.lua P/out.rux",
                             "function main()\n"
                             "  for i = 1, 3 do rux_add('n' .. i, 'tex.png', RUX_Sprite) rux_set_pos('n' .. i, i, 0) end\n"
                             "  rux_set_pos('s', 7, 8) rux_txt_sstr('x', 'Grüße') rux_tmp_scnt('t', 3, 2) rux_del('t')\n"
                             "  print('done')\n"
                             "end");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "done\n");
    rux::Level level;
    sf::FileInputStream stream;
    ASSERT_TRUE(stream.open((dir / "P/out.rux").string()));
    // Loaded against P/lvl so the level's asset names resolve to the files there.
    ASSERT_TRUE(level.loadFromStream(stream, dir / "P/lvl"));
    EXPECT_EQ(level.objects.at("s").transformable->getPosition(), sf::Vector2f(7, 8));
    EXPECT_EQ(level.objects.at("n3").transformable->getPosition(), sf::Vector2f(3, 0));
    // The new sprite must point at the level's own "tex.png" entry.
    EXPECT_EQ(level.objects.at("n3").texture, &level.assets.at("tex.png"));
    const std::string greeting = "Grüße";
    // The literal holds UTF-8 bytes, so it is decoded with fromUtf8 rather than converted through
    // the locale.
    EXPECT_EQ(level.objects.at("x").text->getString(), sf::String::fromUtf8(greeting.begin(), greeting.end()));
    EXPECT_FALSE(level.objects.count("t"));
    EXPECT_TRUE(level.assets.at("tex.png").texture->isSmooth());
}

struct Failure {
    const char* name;
    const char* script;
    const char* message; // part of stderr
};

// Each script fails at a different stage: parsing, the top level, main, a missing main, an API
// call, a kind check, the sandbox, the time limit and the memory limit.
const Failure c_failures[] = {
    {"Syntax", "function main(", "Error executing Lua code: s.lua:2: ')' expected"},
    {"TopLevelError", "error('no')", "s.lua:1: no"},
    {"MainError", "function main() local x = nil .. 1 end", "runtime error: s.lua:1: attempt to concatenate"},
    {"MissingMain", "x = 1", "runtime error: attempt to call a nil value"},
    {"ApiFailure", "function main() rux_set_pos('s', 1, 1) rux_get_pos('nope') end", "s.lua: Cannot find nope!"},
    {"KindMismatch", "function main() rux_spr_gtxr('x') end", "s.lua: Object not a sprite!"},
    {"Sandbox", "function main() os.execute('touch escaped') end", "Access to OS functions is disabled"},
    {"TimeLimit", "function main() while true do end end", "s.lua: Script timed out"},
    {"Memory", "function main() local s = ('x'):rep(1 << 30) end", "s.lua: Script ran out of memory"},
};

class LevelScriptFails : public LevelScript, public ::testing::WithParamInterface<Failure> {};

TEST_P(LevelScriptFails, WritesNothing) {
    // The short time limit keeps the TimeLimit case quick.
    const ToolRun run = Tool("script P/lvl.rux s.lua P/out.rux --time-limit 0.3", GetParam().script);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("P/out.rux: not written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "P/out.rux"));
    // Catches the Sandbox case if os.execute had run.
    EXPECT_FALSE(fs::exists(dir / "escaped"));
    EXPECT_EQ(Slurp(dir / "P/lvl.rux"), original);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LevelScriptFails, ::testing::ValuesIn(c_failures),
                         [](const auto& info) { return std::string(info.param.name); });

// Usage errors exit 2 and bad input files exit 1; the last case passes the script as the level, so
// the error names s.lua.
TEST_F(LevelScript, BadInputs) {
    std::ofstream(dir / "s.lua") << "function main() end";
    struct Bad {
        const char* args;
        int status;
        const char* message;
    };
    const Bad bad[] = {
        {"script P/lvl.rux s.lua", 2, "script takes an input level, a script and an output level"},
        {"script P/lvl.rux s.lua o.rux --time-limit x", 2, "--time-limit wants seconds"},
        {"script P/lvl.rux s.lua o.rux --fast", 2, "unknown option --fast"},
        {"script P/none.rux s.lua o.rux", 1, "P/none.rux: no such file"},
        {"script P/lvl.rux none.lua o.rux", 1, "none.lua: cannot open"},
        {"script s.lua s.lua o.rux", 1, "s.lua:"},
    };
    for (const Bad& b : bad) {
        const ToolRun run = Tool(b.args);
        EXPECT_EQ(run.status, b.status) << b.args;
        EXPECT_NE(run.err.find(b.message), std::string::npos) << b.args << ": " << run.err;
        EXPECT_FALSE(fs::exists(dir / "o.rux"));
    }
}

// Without font.ttf the level is refused before any script runs.
TEST_F(LevelScript, MissingAssetsAreRefused) {
    fs::remove(dir / "P/lvl/font.ttf");
    const ToolRun run = Tool("script P/lvl.rux s.lua P/out.rux", "function main() end");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("asset files are missing"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "P/out.rux"));
}

} // namespace
