#pragma once
// The level API of scripts: 79 global functions in eight groups, their documentation, and the
// helpers the groups share.
//
// Lua raises errors with longjmp, which skips C++ destructors. Every function therefore reads
// and checks its arguments (which may raise) before it builds any C++ object, and raises its
// own failures only once such objects are gone. C++ exceptions are caught at the boundary
// (Guard) and turned into Lua errors.
#include "level/Level.hpp"

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace rux {

class Scene;

namespace LuaApi {

struct Function {
    const char* name;
    lua_CFunction function;
    const char* signature;   // as documented for script authors
    const char* description;
};
struct Group {
    const char* header; // the documentation's header line
    std::span<const Function> functions;
};

// The groups in documentation order.
std::span<const Group> Groups();
std::span<const Function> GeneralFunctions();
std::span<const Function> ObjectFunctions();
std::span<const Function> SpriteFunctions();
std::span<const Function> TileMapFunctions();
std::span<const Function> TextFunctions();
std::span<const Function> VertexFunctions();
std::span<const Function> LayerFunctions();
std::span<const Function> WorldFunctions();
// rux_prop_set and rux_prop_get, listed with the general object functions.
int SetProperty(lua_State* L);
int GetProperty(lua_State* L);

// Defines every function as a global, in documentation order. Call in protected mode.
void Register(lua_State* L);

// The constants every script sees after its own top level (kinds and primitive types).
extern const std::string_view c_constants;

// --- helpers for the functions -------------------------------------------------------------

// Truncation toward zero that is defined for every double (NaN gives 0, out of range clamps).
std::int64_t Truncate(lua_Number v);
// A numeric argument (numeric strings accepted) truncated, or as a float.
std::int64_t CheckInt(lua_State* L, int arg);
float CheckFloat(lua_State* L, int arg);

// The open level; without one the call fails.
Scene& TheScene(lua_State* L);
// The object named by argument 1; the "Cannot find" failure when there is none.
Level::Object& Target(lua_State* L);
// The same for a function that changes it: the object is remembered for the undo record.
Level::Object& Changed(lua_State* L);

// The error stream for a message of this run (a sink once the run wrote too many).
std::ostream& Report(lua_State* L);
// Ends the call with the empty Lua error (after the message was written).
[[noreturn]] void Fail(lua_State* L);
// A kind mismatch: "Object not a <what>!" on the error stream; the call goes on.
void NotA(lua_State* L, const char* what);

// Pushes the values as Lua floats; returns their count.
int Push(lua_State* L, std::initializer_list<double> values);

// Runs a function with C++ exceptions turned into Lua errors.
int Guarded(lua_State* L, lua_CFunction f);
template <lua_CFunction F> int Guard(lua_State* L) { return Guarded(L, F); }

} // namespace LuaApi
} // namespace rux
