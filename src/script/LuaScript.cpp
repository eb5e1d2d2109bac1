/*
 * Runs one script in a fresh sandboxed Lua state under a time and a memory limit. Allocate counts
 * every byte the state holds against limits.memoryBytes, and the count hook compares the clock
 * with the deadline; either limit sets abort, after which the hook raises that message at every
 * instruction. script() runs Prepare, then the script text with the constants appended, then
 * `main`, each in protected mode. It turns any error into a Result with a line number, then closes
 * the state. The published scene and world sit in function-local statics that every instance
 * shares.
 */
#include "script/LuaScript.hpp"

#include "script/LuaApi.hpp"
#include "script/LuaSandbox.hpp"

#include <SFML/System/Err.hpp>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

namespace rux {
namespace {

// Instructions between two looks at the clock: often enough to stop within a millisecond,
// rarely enough that the look costs nothing measurable.
constexpr int c_hookInterval = 1000;

// Runs under lua_pcall, so a memory or time limit hit while the sandbox and API are set up comes
// back as an error status instead of reaching Panic.
int Prepare(lua_State* L) {
    LuaSandbox::Open(L);
    LuaApi::Register(L);
    return 0;
}

// A missing `main` makes lua_call call nil, which raises inside the protected call and ends as
// MainFailed.
int CallMain(lua_State* L) {
    lua_getglobal(L, "main");
    lua_call(L, 0, 0);
    return 0;
}

// Called through lua_pcall by Message, so an error raised by a __tostring metamethod is caught.
int ToString(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

// The error value at the top as text; __tostring runs protected (and under the limits).
// The line of a message Lua placed in the chunk ("name:12: ..."), 0 when it names none.
int LineOf(const std::string& message, std::string_view chunkName) {
    // Example: chunk "script" and message "script:12: boom" give 12; "script:x: ..." gives 0.
    // Digits stop being read once line reaches 100'000'000, so the int cannot overflow; a longer
    // number then fails the ':' check and also gives 0.
    const std::string prefix = std::string(chunkName) + ":";
    if (message.compare(0, prefix.size(), prefix) != 0) return 0;
    int line = 0;
    std::size_t i = prefix.size();
    for (; i < message.size() && message[i] >= '0' && message[i] <= '9' && line < 100'000'000; ++i)
        line = line * 10 + (message[i] - '0');
    return i < message.size() && message[i] == ':' ? line : 0;
}

// Strings and numbers are read directly; any other value goes through luaL_tolstring. Either way
// the error value itself stays on the stack for the caller to pop.
std::string Message(lua_State* L) {
    std::size_t length = 0;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        const char* text = lua_tolstring(L, -1, &length);
        return std::string(text, length);
    }
    lua_pushcfunction(L, ToString);
    lua_pushvalue(L, -2);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
        const char* text = lua_tolstring(L, -1, &length);
        std::string out(text, length);
        lua_pop(L, 1);
        return out;
    }
    // The failed pcall left one value, popped here, so -1 is the original error value again for
    // luaL_typename.
    lua_pop(L, 1);
    return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

// Function-local static, shared by every LuaScript instance and by all API calls.
Scene*& SceneSlot() {
    static Scene* scene = nullptr;
    return scene;
}

World*& WorldSlot() {
    static World* world = nullptr;
    return world;
}

int Panic(lua_State* L) {
    // Every call into Lua is protected; reaching this is a bug of the host.
    std::fprintf(stderr, "Lua panic: %s\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    std::abort();
}

} // namespace

LuaScript::LuaScript() : LuaScript(Limits{}) {}

LuaScript::LuaScript(Limits l) : limits(l) {
    // Every allocation of the state goes through Allocate with this instance as its user data. A
    // null state leaves L null, and script() then reports "cannot create a Lua state".
    L = lua_newstate(&LuaScript::Allocate, this);
    if (!L) return;
    *static_cast<LuaScript**>(lua_getextraspace(L)) = this;
    lua_atpanic(L, Panic);
}

LuaScript::~LuaScript() {
    if (L) lua_close(L);
}

LuaScript& LuaScript::Of(lua_State* L) { return **static_cast<LuaScript**>(lua_getextraspace(L)); }

// A null argument only reads, so publishing cannot clear the slot; ClearScene does that.
Scene* LuaScript::GetScene(Scene* publish) {
    if (publish) SceneSlot() = publish;
    return SceneSlot();
}

// Compares first, so clearing with an older scene leaves a newer published one in place.
void LuaScript::ClearScene(const Scene* scene) {
    if (SceneSlot() == scene) SceneSlot() = nullptr;
}

World* LuaScript::GetWorld(World* publish) {
    if (publish) WorldSlot() = publish;
    return WorldSlot();
}

void LuaScript::ClearWorld(const World* world) {
    if (WorldSlot() == world) WorldSlot() = nullptr;
}

sf::Clock& LuaScript::GetClock() {
    static sf::Clock clock;
    return clock;
}

void LuaScript::lua_error_doesnt_exist(lua_State* L, int arg, const char* name) {
    if (!name) name = lua_tostring(L, arg);
    LuaApi::Report(L) << "Cannot find " << (name ? name : "") << "!" << std::endl;
    LuaApi::Fail(L);
}

// Example with c_maxMessages 1000: calls 1 to 1000 return true, call 1001 writes the notice once
// and returns false, and later calls return false silently. The count is never reset.
bool LuaScript::MayReport() {
    ++messages;
    if (messages <= c_maxMessages) return true;
    if (messages == c_maxMessages + 1)
        sf::err() << "Further messages of this run are not shown." << std::endl;
    return false;
}

void* LuaScript::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    LuaScript& s = *static_cast<LuaScript*>(self);
    // Without a block, oldSize names the kind of object being made, not a size.
    const std::size_t old = block ? oldSize : 0;
    // A size of zero frees the block and takes its old size off the count.
    if (newSize == 0) {
        std::free(block);
        s.used -= old;
        return nullptr;
    }
    // Only growth is checked, so Lua can always shrink or free. Example: used 100, a 40-byte block
    // grown to 60 is tested as 120 against the cap. Returning null after Abort is what Lua takes
    // as a memory error.
    if (newSize > old && s.used - old + newSize > s.limits.memoryBytes) {
        s.Abort("Script ran out of memory");
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    // When realloc fails the block is untouched, so the count stays as it was.
    if (!grown) return nullptr;
    s.used = s.used - old + newSize;
    return grown;
}

// The first limit hit wins; a later one keeps the earlier message.
void LuaScript::Abort(const char* message) {
    if (abort) return;
    abort = message;
    // From now on every instruction raises the message, so no pcall of the script can go on.
    if (L) lua_sethook(L, &LuaScript::Hook, LUA_MASKCOUNT, 1);
}

// Runs every c_hookInterval instructions until a limit is hit, then at every instruction.
void LuaScript::Hook(lua_State* L, lua_Debug*) {
    LuaScript& s = Of(L);
    if (!s.abort) {
        if (std::chrono::steady_clock::now() < s.deadline) return;
        s.Abort("Script timed out");
    }
    // Prefixes the message with the position of the running function, as Lua's own errors have.
    luaL_where(L, 0);
    lua_pushstring(L, s.abort);
    lua_concat(L, 2);
    lua_error(L);
}

LuaScript::Result LuaScript::script(std::string_view text, std::string_view chunkName) {
    Result result;
    auto failLoad = [&](std::string message) {
        sf::err() << "Error executing Lua code: " << message << std::endl;
        result.outcome = Outcome::LoadFailed;
        result.error = std::move(message);
    };
    // The state is closed at the end of a run, so each instance takes exactly one script.
    if (!L || ran) {
        failLoad(L ? "a script state runs one script" : "cannot create a Lua state");
        return result;
    }
    ran = true;
    // Example: seconds 5.0 puts the deadline five seconds from now. It is set before Prepare, so
    // setup and compilation count against it too.
    deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(limits.seconds));
    lua_sethook(L, &LuaScript::Hook, LUA_MASKCOUNT, c_hookInterval);

    lua_pushcfunction(L, Prepare);
    int status = lua_pcall(L, 0, 0, 0);
    if (status == LUA_OK) {
        std::string chunk;
        // The constants come after the script text, so the script's line numbers stay its own.
        chunk.reserve(text.size() + LuaApi::c_constants.size());
        chunk.append(text);
        chunk.append(LuaApi::c_constants);
        // The "=" prefix makes Lua use the name verbatim, giving messages "name:12: ...", the form
        // LineOf expects.
        const std::string name = "=" + std::string(chunkName);
        // Mode "t" refuses precompiled bytecode.
        status = luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t");
        if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
    }
    if (status != LUA_OK) {
        failLoad(Message(L));
        // Pops the error value that Message left on the stack.
        lua_pop(L, 1);
    } else {
        lua_pushcfunction(L, CallMain);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            result.outcome = Outcome::MainFailed;
            result.error = Message(L);
            lua_pop(L, 1);
            if (printRuntimeErrors) {
                std::fputs("Runtime error:\t", stdout);
                std::fwrite(result.error.data(), 1, result.error.size(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
            }
        }
    }
    if (result.outcome != Outcome::Ok) {
        result.line = LineOf(result.error, chunkName);
        // An API failure raises an empty error, so the line noted through NoteFailureLine stands
        // in.
        if (result.line == 0) result.line = failureLine;
    }
    lua_close(L); // scripts cannot set finalizers, so closing runs none of their code
    L = nullptr;
    result.limitHit = abort != nullptr;
    // The log shows load errors only; a limit hit anywhere else is said here.
    if (abort && (result.outcome != Outcome::LoadFailed || result.error.find(abort) == std::string::npos))
        sf::err() << abort << std::endl;
    return result;
}

} // namespace rux
