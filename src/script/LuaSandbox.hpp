#pragma once
// What a script may use of Lua itself. Opens only the base, table, string, math and utf8
// libraries; replaces os, io and coroutine by tables that refuse every access; removes
// everything that reads files, loads native code or bytecode, or reaches the registry
// (dofile, loadfile, require, package, debug, collectgarbage, string.dump); makes `load`
// accept text only; and gives strings a private, locked metatable.
struct lua_State;

namespace rux::LuaSandbox {

// Call in protected mode on a fresh state, before any script code runs.
void Open(lua_State* L);

} // namespace rux::LuaSandbox
