#include "script/LuaSandbox.hpp"

#include <lua.hpp>

#include <initializer_list>

namespace rux::LuaSandbox {
namespace {

// __index and __newindex of a denial table: the message is the closure's upvalue, prefixed
// with the script line that tried.
int Deny(lua_State* L) {
    luaL_where(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_concat(L, 2);
    return lua_error(L);
}

void DenialTable(lua_State* L, const char* global, const char* what) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushfstring(L, "Access to %s functions is disabled", what);
    lua_pushcclosure(L, Deny, 1);
    lua_setfield(L, -2, "__index");
    lua_pushfstring(L, "Modification of %s functions is disabled", what);
    lua_pushcclosure(L, Deny, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setglobal(L, global);
}

// `load` with its mode argument forced to text: bytecode can break the interpreter.
int TextLoad(lua_State* L) {
    int n = lua_gettop(L);
    if (n < 3) {
        lua_settop(L, 3);
        n = 3;
    }
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

// `setmetatable` without finalizers: the interpreter runs __gc with hooks off, where the
// time limit cannot stop a finalizer that never returns.
int SetMetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL) return luaL_error(L, "__gc metamethods are disabled");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// `xpcall` whose message handler runs once the error has unwound. The interpreter would run
// it at the error, with hooks off when the error came from the time limit's hook, so a handler
// that never returns could not be stopped. Without the debug library a handler sees nothing
// more at the error than after it.
int XPcall(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushboolean(L, 1);
    lua_pushvalue(L, 1);
    for (int i = 3; i <= n; ++i) lua_pushvalue(L, i);
    if (lua_pcall(L, n - 2, LUA_MULTRET, 0) == LUA_OK) return lua_gettop(L) - n;
    lua_pushboolean(L, 0);
    lua_replace(L, n + 1);
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    lua_pcall(L, 1, 1, 0);
    return 2;
}

} // namespace

void Open(lua_State* L) {
    static const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},         {LUA_TABLIBNAME, luaopen_table},
                                         {LUA_STRLIBNAME, luaopen_string},  {LUA_MATHLIBNAME, luaopen_math},
                                         {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& lib : libraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    for (const char* name : {"dofile", "loadfile", "collectgarbage", "require", "package", "debug"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, "string");
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");

    // Methods on strings come from a private copy of the string table, so changing the
    // global `string` changes nothing behind them, and the metatable cannot be read or set.
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushliteral(L, "");
    lua_getmetatable(L, -1);
    lua_insert(L, -3);
    lua_pop(L, 1);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 2);

    lua_getglobal(L, "load");
    lua_pushcclosure(L, TextLoad, 1);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, XPcall);
    lua_setglobal(L, "xpcall");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, SetMetatable, 1);
    lua_setglobal(L, "setmetatable");

    DenialTable(L, "os", "OS");
    DenialTable(L, "coroutine", "coroutine");
    DenialTable(L, "io", "IO");
}

} // namespace rux::LuaSandbox
