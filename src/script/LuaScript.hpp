#pragma once
// The Lua script host. Each run gets a fresh, sandboxed Lua 5.4 state: only the base, table,
// string, math and utf8 libraries, denial tables for os, io and coroutine, no way to load
// files, native code or bytecode; a wall-clock budget and a memory cap end a runaway script
// with an error instead of freezing or exhausting the editor. Scripts read and change the
// open level through the 63 `rux_` functions (LuaApi.hpp) and the `RUX_` constants.
//
// A run: the script text, then the constants, are compiled as one chunk (so line numbers in
// messages are the script's own) and its top level runs; then its global `main` is called.
// Load and top-level errors go to sf::err() as "Error executing Lua code: ..."; an error
// inside `main` is printed on standard output as "Runtime error:" and the message. The API
// reports its failures on sf::err() too, which is what the application shows in its log.
#include <SFML/System/Clock.hpp>

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

struct lua_State;
struct lua_Debug;

namespace rux {

class Scene;
class World;

class LuaScript {
public:
    struct Limits {
        double seconds = 5.0;                     // wall clock for one run, compile included
        std::size_t memoryBytes = std::size_t{512} << 20; // everything the Lua state allocates
    };

    // How a run ended.
    enum class Outcome {
        Ok,         // the top level and `main` ran to their end
        LoadFailed, // syntax error or an error raised by the top level
        MainFailed, // `main` raised an error (or is missing)
    };
    struct Result {
        Outcome outcome = Outcome::Ok;
        std::string error;     // the Lua error message, for the two failures
        bool limitHit = false; // the time or memory limit ended the run
        int line = 0;          // the script's line the failure came from (from 1), 0 unknown
    };

    LuaScript();
    explicit LuaScript(Limits limits);
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Runs one script (UTF-8; loaded with its length, so a zero byte does not end it).
    // `chunkName` prefixes Lua's messages ("name:3: ..."). A script runs once per instance.
    Result script(std::string_view text, std::string_view chunkName = "script");

    // Whether a failing `main` prints "Runtime error:" on standard output (the editor's
    // behaviour); tools that report the result themselves turn it off.
    bool printRuntimeErrors = true;

    // Names of the objects the run changed in place, for recording the run as one undo step.
    const std::set<std::string>& touched() const { return touchedNames; }

    // The level every API function works on: published at application start (non-null
    // argument), returned to every call. ClearScene forgets it if it is still `scene`.
    static Scene* GetScene(Scene* publish = nullptr);
    static void ClearScene(const Scene* scene);
    // The world of the open project, for the rux_wld_ functions: published like the level.
    static World* GetWorld(World* publish = nullptr);
    static void ClearWorld(const World* world);
    // The script clock behind rux_time: restarted when a user starts a run, not by repeats.
    static sf::Clock& GetClock();

    // The failure of an API function whose object is not in the level: writes "Cannot find
    // NAME!" to sf::err() and raises an empty Lua error. `name` null reads argument `arg`.
    [[noreturn]] static void lua_error_doesnt_exist(lua_State* L, int arg, const char* name);

    // --- for the API functions -----------------------------------------------------------------
    static LuaScript& Of(lua_State* L);
    void Touch(std::string_view name) { touchedNames.emplace(name); }
    void Untouch(const std::string& name) { touchedNames.erase(name); }
    // Counts a message line of this run; false once a run has written so many that further
    // ones are dropped (a loop of failing calls must not fill the editor's memory).
    bool MayReport();
    // An API function failed from the script's `line`: the error it raises says nothing, so
    // the run's result takes the line from here.
    void NoteFailureLine(int line) { failureLine = line; }

    static constexpr int c_maxMessages = 1000;
    // The message the hook raises once a limit is hit; null while none is.
    const char* abortMessage() const { return abort; }

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void Hook(lua_State* L, lua_Debug* ar);
    void Abort(const char* message);

    lua_State* L = nullptr;
    Limits limits;
    std::size_t used = 0;
    std::chrono::steady_clock::time_point deadline;
    const char* abort = nullptr;
    int messages = 0;
    bool ran = false;
    int failureLine = 0;
    std::set<std::string> touchedNames;
};

} // namespace rux
