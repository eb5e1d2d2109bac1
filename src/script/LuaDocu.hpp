#pragma once
// The scripting reference the "Scripts" menu shows: the constants, then every `rux_`
// function with its signature and, from column 64, a comment saying what it does.
#include <string>

namespace rux {

extern const std::string c_luaDocu;

// Builds the text from the API's own table (what c_luaDocu holds).
std::string BuildLuaDocu();

} // namespace rux
