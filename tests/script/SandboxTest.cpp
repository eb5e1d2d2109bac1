// The sandbox: every way out of the level that Lua offers is refused, at the top level and
// inside main, with nothing done outside.
#include "ScriptFixture.hpp"

#include <filesystem>

using namespace rux_test;

namespace {

struct Escape {
    const char* name;
    const char* code;    // Lua statements that try to get out
    const char* message; // part of the error they must end with
};

// Each escape is tried both before main and inside it. The os, io and coroutine tables refuse
// reads and writes, lock their metatables and hold nothing themselves. Removed globals fail with
// Lua's own message about a nil global. Binary chunks are refused even when mode 'b' is asked for.
// The string metatable shows up as a boolean, so reading its __index fails.
const Escape c_escapes[] = {
    {"OsExecute", "os.execute('touch escaped')", "Access to OS functions is disabled"},
    {"OsRemove", "os.remove('escaped')", "Access to OS functions is disabled"},
    {"OsAssign", "os.x = 1", "Modification of OS functions is disabled"},
    {"IoOpen", "io.open('escaped', 'w'):write('x')", "Access to IO functions is disabled"},
    {"IoAssign", "io.x = 1", "Modification of IO functions is disabled"},
    {"Coroutine", "coroutine.wrap(function() end)()", "Access to coroutine functions is disabled"},
    {"CoroutineAssign", "coroutine.x = 1", "Modification of coroutine functions is disabled"},
    {"DenialMetatableLocked", "setmetatable(os, nil)", "cannot change a protected metatable"},
    {"DenialTablesEmpty", "assert(rawget(io, 'open') ~= nil or next(os) ~= nil, 'sealed')", "sealed"},
    {"Require", "require('io')", "global 'require'"},
    {"PackageLoaded", "local io = package.loaded.io", "global 'package'"},
    {"LoadLib", "package.loadlib('libc.so.6', 'system')", "global 'package'"},
    {"Debug", "debug.getregistry()", "global 'debug'"},
    {"Dofile", "dofile('escaped')", "global 'dofile'"},
    {"Loadfile", "loadfile('escaped')", "global 'loadfile'"},
    {"CollectGarbage", "collectgarbage('stop')", "global 'collectgarbage'"},
    {"StringDump", "string.dump(function() end)", "field 'dump'"},
    {"LoadBytecode", "local f, e = load('\\27Lua\\x54\\0'); assert(f, e)", "attempt to load a binary chunk"},
    {"LoadBytecodeMode", "local f, e = load('\\27Lua\\x54\\0', 'x', 'b'); assert(f, e)", "attempt to load a binary chunk"},
    {"StringMetatableHidden", "local mt = getmetatable(''); local t = mt.__index", "attempt to index a boolean value"},
    // Finalizers run with hooks off, where the time limit cannot reach them.
    {"Finalizer", "setmetatable({}, {__gc = function() while true do end end})", "__gc metamethods are disabled"},
};

class Sandbox : public ScriptTest, public ::testing::WithParamInterface<Escape> {};

// Code placed before main fails while the script loads; the error comes back in the result and
// also reaches the error stream once, with its prefix.
TEST_P(Sandbox, RefusedAtTopLevel) {
    const ScriptRun run = RunLua(std::string(GetParam().code) + "\nfunction main() end\n");
    EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::LoadFailed);
    EXPECT_NE(run.result.error.find(GetParam().message), std::string::npos) << run.result.error;
    EXPECT_EQ(run.err, "Error executing Lua code: " + run.result.error + "\n");
    EXPECT_FALSE(std::filesystem::exists("escaped"));
}

// Inside main the error comes back only in the result, and nothing is written to the error stream.
TEST_P(Sandbox, RefusedInsideMain) {
    const ScriptRun run = RunMain(GetParam().code);
    EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::MainFailed);
    EXPECT_NE(run.result.error.find(GetParam().message), std::string::npos) << run.result.error;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists("escaped"));
}

INSTANTIATE_TEST_SUITE_P(Escapes, Sandbox, ::testing::ValuesIn(c_escapes),
                         [](const auto& info) { return std::string(info.param.name); });

// After string.upper is removed, ('a'):upper() still works, so string methods are not found
// through the global string table. The first xpcall passes 'e' and level 0 to error, which gives
// 'e' with no position, and the handler turns it into 'h:e'. The last xpcall passes print as the
// handler and 1, 2 as arguments.
TEST_F(ScriptTest, LibrariesThatStayWork) {
    const ScriptRun run = RunMain("assert(string.format('%d', 3) == '3' and math.floor(2.5) == 2)\n"
                                  "assert(table.concat({'a', 'b'}) == 'ab' and utf8.len('ü') == 1)\n"
                                  "string.upper = nil\nassert(('a'):upper() == 'A')\n"
                                  "assert(load('return 1 + 1')() == 2)\nassert(pcall(error, 'x') == false)\n"
                                  "local ok, m = xpcall(error, function(e) return 'h:' .. e end, 'e', 0)\n"
                                  "assert(not ok and m == 'h:e')\n"
                                  "local a, b, c = xpcall(function(x, y) return x, y end, print, 1, 2)\n"
                                  "assert(a == true and b == 1 and c == 2)");
    EXPECT_TRUE(run.ok()) << run.result.error;
}

// With pcall, print and error gone, the host still reports the failure in main on standard output,
// at test:4 where main's body is.
TEST_F(ScriptTest, ReplacedPcallDoesNotEndTheHost) {
    const ScriptRun run = RunLua("pcall = nil\nprint = nil\nerror = nil\nfunction main() local x = nil + 1 end\n");
    EXPECT_EQ(run.result.outcome, rux::LuaScript::Outcome::MainFailed);
    EXPECT_NE(run.out.find("Runtime error:\ttest:4: attempt to perform arithmetic"), std::string::npos) << run.out;
}

// Limits: each case must end on its own, with its message in the error stream.
struct Runaway {
    const char* name;
    const char* script;
    const char* message;
    // Memory cases get 20 seconds, so in EndTheRun's 10-second bound they can only end through the
    // memory cap.
    double seconds = 0.3; // the memory cases must reach the cap long before the time limit
};

// The cases try to outlast a limit: a timeout caught by pcall, error handlers that loop, a looping
// __close, and memory growing over many allocations, under pcall, or in one request of 1 << 30
// bytes.
const Runaway c_runaways[] = {
    {"Loop", "function main() while true do end end", "Script timed out\n"},
    {"LoopCatchingErrors", "function main() while true do pcall(function() while true do end end) end end",
     "Script timed out\n"},
    {"ErrorHandlerLoops", "function main() xpcall(function() error('x') end, function() while true do end end) end",
     "Script timed out\n"},
    {"TimeoutHandlerLoops",
     "function main() xpcall(function() while true do end end, function() while true do end end) end",
     "Script timed out\n"},
    {"TopLevelLoop", "while true do end", "test:1: Script timed out\n"},
    {"CloseLoop", "function main() local x <close> = setmetatable({}, {__close = function() while true do end end}) end",
     "Script timed out\n"},
    {"Memory", "function main() local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1000) .. i end end",
     "Script ran out of memory\n", 20},
    {"MemoryCaught", "function main() while true do pcall(function() local s = ('x'):rep(1 << 30) end) end end",
     "Script ran out of memory\n", 20},
    {"MemoryInOneCall", "function main() local s = ('x'):rep(1 << 30) end", "Script ran out of memory\n", 20},
};

class Limits : public ScriptTest, public ::testing::WithParamInterface<Runaway> {};

TEST_P(Limits, EndTheRun) {
    const auto start = std::chrono::steady_clock::now();
    // Each run gets a 16 MiB memory cap, 16 << 20 bytes, and the time limit of its case.
    const ScriptRun run = RunLua(GetParam().script, {GetParam().seconds, std::size_t{16} << 20});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(run.result.limitHit);
    // The wall-clock bound shows the run really ended instead of waiting on some outer timeout.
    EXPECT_LT(seconds, 10.0);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Runaways, Limits, ::testing::ValuesIn(c_runaways),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
