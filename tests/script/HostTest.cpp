// One run of a script: chunk, constants, main, messages, and the documentation text.
#include "ScriptFixture.hpp"

#include "script/LuaApi.hpp"
#include "script/LuaDocu.hpp"

#include <sstream>

using namespace rux_test;
using namespace std::string_literals;

namespace {

TEST_F(ScriptTest, ConstantsFollowTheTopLevel) {
    // The top-level chunk sees RUX_Sprite as nil, while main, which runs after it, sees every
    // constant with its value.
    const ScriptRun run = RunLua("assert(RUX_Sprite == nil)\nfunction main()\n"
                                 "assert(RUX_Sprite == 2 and RUX_Tilemap == 1 and RUX_ParticleSystem == 6)\n"
                                 "assert(RUX_Text == 8 and RUX_VertexObject == 9 and RUX_Points == 0)\n"
                                 "assert(RUX_TriangleFan == 5 and RUX_TriangleStrip == 4 and RUX_LineStrip == 2)\nend");
    EXPECT_TRUE(run.ok()) << run.result.error;
}

TEST_F(ScriptTest, MessagesCarryTheScriptsLineNumbers) {
    ScriptRun run = RunLua("local a = 1\n\nlocal b = = 2\n");
    EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::LoadFailed);
    EXPECT_EQ(run.err.rfind("Error executing Lua code: test:3:", 0), 0u) << run.err;

    run = RunLua("x = 1\nerror('top')\n");
    EXPECT_EQ(run.err, "Error executing Lua code: test:2: top\n");

    run = RunLua("function main()\n\n  local t = nil\n  return t.x\nend");
    EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::MainFailed);
    EXPECT_EQ(run.out, "Runtime error:\ttest:4: attempt to index a nil value (local 't')\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptTest, MissingMainIsARuntimeError) {
    const ScriptRun run = RunLua("x = 1");
    // Calling the absent main yields Lua's plain call error, with no chunk name or line.
    EXPECT_EQ(run.out, "Runtime error:\tattempt to call a nil value\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptTest, ErrorObjectsAreShown) {
    // The text comes from __tostring when it works, from the table's address form when there is
    // none, and from a fixed fallback when __tostring itself raises.
    ScriptRun run = RunMain("error(setmetatable({}, {__tostring = function() return 'custom' end}))");
    EXPECT_EQ(run.out, "Runtime error:\tcustom\n");
    run = RunMain("error({})");
    EXPECT_EQ(run.out.rfind("Runtime error:\ttable: 0x", 0), 0u) << run.out;
    run = RunMain("error(setmetatable({}, {__tostring = function() error('again') end}))");
    EXPECT_EQ(run.out, "Runtime error:\t(error object is a table value)\n");
}

TEST_F(ScriptTest, ZeroByteDoesNotCutTheScript) {
    const std::string text = "local s = 'a\0b'\nfunction main() rux_set_pos('s', #s, 0) end"s;
    // The s suffix keeps the zero byte in the std::string at index 12, so #s is 3, and main writes
    // that 3 into s's x position.
    ASSERT_EQ(text.find('\0'), 12u);
    const ScriptRun run = RunLua(text);
    EXPECT_TRUE(run.ok()) << run.result.error;
    EXPECT_EQ(object("s").transformable->getPosition().x, 3.f);
}

TEST_F(ScriptTest, BytecodeScriptIsRefused) {
    // The message the test looks for shows that the loader took this text as a binary chunk and
    // refused it.
    const ScriptRun run = RunLua("\x1bLua\x54 rest");
    EXPECT_NE(run.err.find("attempt to load a binary chunk"), std::string::npos) << run.err;
}

TEST_F(ScriptTest, WithoutALevelEveryCallFails) {
    // With the scene cleared, the first API call prints one message and ends main with a runtime
    // failure.
    rux::LuaScript::ClearScene(&scene);
    const ScriptRun run = RunMain("rux_get_pos('s')");
    EXPECT_EQ(run.err, "No level is open!\n");
    EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::MainFailed);
}

TEST_F(ScriptTest, MessagesOfOneRunAreBounded) {
    // t is not a sprite, so each of the 5000 calls wants to print a message. The stream keeps
    // c_maxMessages of them plus one closing notice, and main still succeeds.
    const ScriptRun run = RunMain("for i = 1, 5000 do rux_spr_gtxr('t') end");
    EXPECT_TRUE(run.ok());
    std::istringstream lines(run.err);
    int count = 0;
    for (std::string line; std::getline(lines, line);) ++count;
    EXPECT_EQ(count, rux::LuaScript::c_maxMessages + 1);
    EXPECT_NE(run.err.find("Further messages of this run are not shown.\n"), std::string::npos);
}

TEST_F(ScriptTest, RunRemembersWhatItChanged) {
    rux::LuaScript lua;
    ErrCapture quiet;
    // Here touched holds only the names given to setters, s and x, and not t, which is only read.
    lua.script("function main() rux_set_pos('s', 1, 1) rux_get_pos('t') rux_set_col('x', 1, 1, 1, 1) end");
    EXPECT_EQ(lua.touched(), (std::set<std::string>{"s", "x"}));
}

TEST(LuaDocu, LayoutAndColumns) {
    const std::string& d = rux::c_luaDocu;
    EXPECT_EQ(d.rfind("--Constants\nRUX_Tilemap = 0x01\nRUX_Sprite = 0x02\n", 0), 0u);
    EXPECT_NE(d.find("RUX_TriangleFan = 0x05\n\n--Functions\n--General RUX functions\nvoid rux_del(string name);"),
              std::string::npos);
    EXPECT_NE(d.find("--set origin of an object\n\n--General object functions\n"), std::string::npos);
    EXPECT_NE(d.find("--update all changes in the GPU memory (call after changing vertex data)\n\n--World functions\n"),
              std::string::npos);
    EXPECT_TRUE(d.ends_with("--move a level in the world"));

    std::istringstream in(d);
    int functions = 0, longLines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("rux_") == std::string::npos) continue;
        ++functions;
        const std::size_t comment = line.find("--");
        // Every function line puts its comment at column 64, except the two lines whose
        // declarations are too long to fit.
        if (comment == 64) continue;
        ++longLines;
        EXPECT_TRUE(line == "void rux_vxo_scol(string name, int index, int r, int g, int b, int a); --set vertex color" ||
                    line == "void rux_tmp_terrain(string name, int x, int y, string set, bool paint); "
                            "--paint or erase terrain (a project set, corner16 or blob47)")
            << line;
    }
    EXPECT_EQ(functions, 79);
    EXPECT_EQ(longLines, 2);
    std::size_t registered = 0;
    for (const auto& group : rux::LuaApi::Groups()) registered += group.functions.size();
    // The 79 documented lines match the count of functions registered across all groups of LuaApi.
    EXPECT_EQ(registered, 79u);
}

} // namespace
