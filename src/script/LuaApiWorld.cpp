// The levels of the open project: their places, sizes and neighbours, and moving one.
#include "script/LuaApi.hpp"
#include "script/LuaScript.hpp"

#include "level/World.hpp"

namespace rux::LuaApi {
namespace {

World& TheWorld(lua_State* L) {
    World* world = LuaScript::GetWorld();
    if (!world) {
        Report(L) << "No world is open!" << std::endl;
        Fail(L);
    }
    return *world;
}

// The level named by argument 1; "Cannot find" when the world has none of that name.
WorldLevel& LevelArg(lua_State* L) {
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    WorldLevel* level = TheWorld(L).find(std::string(name, length));
    if (!level) LuaScript::lua_error_doesnt_exist(L, 1, name);
    return *level;
}

int List(lua_State* L) {
    const World& world = TheWorld(L);
    lua_createtable(L, int(world.levels.size()), 0);
    for (std::size_t i = 0; i < world.levels.size(); ++i) {
        lua_pushlstring(L, world.levels[i].name.data(), world.levels[i].name.size());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    return 1;
}

int Place(lua_State* L) {
    const WorldLevel& l = LevelArg(L);
    return Push(L, {double(l.position.x), double(l.position.y), double(l.size.x), double(l.size.y)});
}

int Neighbours(lua_State* L) {
    const WorldLevel& l = LevelArg(L);
    // Copied into Lua values before anything can raise: a raise skips C++ destructors.
    lua_newtable(L);
    int i = 0;
    for (const WorldNeighbour& n : TheWorld(L).neighbours(l.name)) {
        lua_createtable(L, 0, 2);
        lua_pushlstring(L, n.name.data(), n.name.size());
        lua_setfield(L, -2, "name");
        lua_pushstring(L, WorldSideName(n.side));
        lua_setfield(L, -2, "side");
        lua_rawseti(L, -2, ++i);
    }
    return 1;
}

int Move(lua_State* L) {
    WorldLevel& l = LevelArg(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3);
    constexpr std::int64_t limit = 1 << 30;
    if (x < -limit || x > limit || y < -limit || y > limit) {
        Report(L) << "Position out of range!" << std::endl;
        Fail(L);
    }
    l.position = {int(x), int(y)};
    return 0;
}

constexpr Function c_functions[] = {
    {"rux_wld_list", Guard<List>, "table rux_wld_list();", "names of the project's levels in drawing order"},
    {"rux_wld_gpos", Guard<Place>, "int, int, int, int rux_wld_gpos(string level);",
     "world position and size of a level"},
    {"rux_wld_nbrs", Guard<Neighbours>, "table rux_wld_nbrs(string level);",
     "neighbours of a level: {name=, side=} (left, right, top, bottom, overlap)"},
    {"rux_wld_move", Guard<Move>, "void rux_wld_move(string level, int x, int y);", "move a level in the world"},
};

} // namespace

std::span<const Function> WorldFunctions() { return c_functions; }

} // namespace rux::LuaApi
