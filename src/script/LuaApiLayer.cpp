// The layers of the level: listing, creating, naming and setting them up, and putting an object
// on one. The table is recorded for undo when the run ends (Scene::CommitLayerChanges).
#include "script/LuaApi.hpp"

#include "editor/Scene.hpp"
#include "script/LuaScript.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace rux::LuaApi {
namespace {

// A z order argument; anything outside −128..127 fails the call.
std::int8_t CheckZ(lua_State* L, int arg) {
    // CheckInt truncates first, so 3.7 selects layer 3. 127 passes, but 200 fails.
    const std::int64_t z = CheckInt(L, arg);
    if (z < -128 || z > 127) {
        Report(L) << "Layer " << z << " out of range (-128..127)!" << std::endl;
        Fail(L);
    }
    return static_cast<std::int8_t>(z);
}

// A layer name argument; an over-long one fails the call.
std::string CheckName(lua_State* L, int arg) {
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, arg, &length);
    // The limit is measured in bytes, and any zero bytes count toward it.
    if (length > LayerTable::c_maxName) {
        Report(L) << "Layer name longer than " << LayerTable::c_maxName << " bytes!" << std::endl;
        Fail(L);
    }
    return std::string(name, length);
}

int List(lua_State* L) {
    const std::vector<std::int8_t> order = TheScene(L).LayerOrder();
    // Makes room on the Lua stack for one result per layer; with int8 z orders there are at most
    // 256.
    luaL_checkstack(L, static_cast<int>(order.size()), "too many layers");
    for (const std::int8_t z : order) lua_pushnumber(L, static_cast<lua_Number>(z));
    return static_cast<int>(order.size());
}

int Name(lua_State* L) {
    const std::int8_t z = CheckZ(L, 1);
    // Reading a name never creates an entry in the table.
    const std::string name = TheScene(L).level.layers.displayName(z);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int Add(lua_State* L) {
    const std::int8_t z = CheckZ(L, 1);
    Scene& scene = TheScene(L);
    if (scene.level.layers.byZ.count(z)) {
        Report(L) << "Layer " << int(z) << " already exists!" << std::endl;
        Fail(L);
    }
    // In C++17 the right side of the assignment runs before byZ[z]. A name that is too long
    // therefore fails before any entry exists.
    scene.level.layers.byZ[z].name = CheckName(L, 2);
    return 0;
}

int Rename(lua_State* L) {
    const std::int8_t z = CheckZ(L, 1);
    Scene& scene = TheScene(L);
    // Unlike Add, this creates the layer when z has no entry yet.
    scene.level.layers.byZ[z].name = CheckName(L, 2);
    return 0;
}

float Unit(lua_State* L, int arg) {
    const float v = CheckFloat(L, arg);
    // 1.5 gives 1 and -0.2 gives 0. Infinities and NaN give 1.
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f;
}

float Finite(lua_State* L, int arg) {
    const float v = CheckFloat(L, arg);
    // Non-finite values become 0, so an offset or parallax is always finite.
    return std::isfinite(v) ? v : 0.f;
}

// 300 gives 255, -5 gives 0, and 12.9 gives 12.
std::uint8_t Channel(lua_State* L, int arg) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(CheckInt(L, arg), 0, 255)); }

// The order must match c_names in CheckSetting, because an index into c_names is cast to this
// enum.
enum class Setting { Visible, Locked, Opacity, Tint, Offset, Parallax };

// The setting named by argument 2; an unknown name fails the call.
Setting CheckSetting(lua_State* L) {
    static constexpr const char* c_names[] = {"visible", "locked", "opacity", "tint", "offset", "parallax"};
    const char* key = luaL_checkstring(L, 2);
    for (std::size_t i = 0; i < std::size(c_names); ++i)
        if (!std::strcmp(key, c_names[i])) return static_cast<Setting>(i);
    Report(L) << "Unknown layer setting " << key << "!" << std::endl;
    Fail(L);
}

int Set(lua_State* L) {
    const std::int8_t z = CheckZ(L, 1);
    const Setting setting = CheckSetting(L);
    Scene& scene = TheScene(L);
    // Every argument is read before the table is touched: a failed read leaves it as it was.
    const bool flag = lua_toboolean(L, 3) != 0;
    sf::Vector2f pair;
    sf::Color tint;
    if (setting == Setting::Opacity) pair.x = Unit(L, 3);
    if (setting == Setting::Offset || setting == Setting::Parallax) pair = {Finite(L, 3), Finite(L, 4)};
    if (setting == Setting::Tint) tint = sf::Color(Channel(L, 3), Channel(L, 4), Channel(L, 5), Channel(L, 6));
    // A z with no entry gets default settings here, and then only the one chosen setting is
    // written.
    LayerSettings& s = scene.level.layers.byZ[z];
    switch (setting) {
    case Setting::Visible: s.visible = flag; break;
    case Setting::Locked: s.locked = flag; break;
    case Setting::Opacity: s.opacity = pair.x; break;
    case Setting::Tint: s.tint = tint; break;
    case Setting::Offset: s.offset = pair; break;
    case Setting::Parallax: s.parallax = pair; break;
    }
    return 0;
}

int Get(lua_State* L) {
    const std::int8_t z = CheckZ(L, 1);
    const Setting setting = CheckSetting(L);
    const LayerTable& table = TheScene(L).level.layers;
    // A missing layer reports these default settings and does not create an entry.
    static const LayerSettings c_default;
    const auto it = table.byZ.find(z);
    const LayerSettings& s = it == table.byZ.end() ? c_default : it->second;
    switch (setting) {
    case Setting::Visible: lua_pushboolean(L, s.visible); return 1;
    case Setting::Locked: lua_pushboolean(L, s.locked); return 1;
    case Setting::Opacity: return Push(L, {s.opacity});
    // Tint channels come back as numbers from 0 to 255, not as fractions.
    case Setting::Tint: return Push(L, {double(s.tint.r), double(s.tint.g), double(s.tint.b), double(s.tint.a)});
    case Setting::Offset: return Push(L, {s.offset.x, s.offset.y});
    case Setting::Parallax: return Push(L, {s.parallax.x, s.parallax.y});
    }
    // Reached only by a value outside the enum, since the switch handles every Setting.
    return 0;
}

// The layer by z order, or by the name of a layer the table names.
std::int8_t LayerOf(lua_State* L, const Scene& scene, int arg) {
    // Only a real number counts as a z order. A numeric string such as "3" is looked up as a layer
    // name.
    if (lua_type(L, arg) == LUA_TNUMBER) return CheckZ(L, arg);
    std::size_t length = 0;
    const char* name = luaL_checklstring(L, arg, &length);
    // Add and Rename do not check that names are unique, so the first matching layer in the
    // table's order wins.
    for (const auto& [z, s] : scene.level.layers.byZ)
        if (s.name == std::string_view(name, length)) return z;
    LuaScript::lua_error_doesnt_exist(L, arg, name);
}

int SetLayer(lua_State* L) {
    Level::Object& o = Changed(L);
    // The object is marked changed before the layer argument is checked, so a layer name that does
    // not exist raises after the mark.
    o.zOrder = LayerOf(L, TheScene(L), 2);
    return 0;
}

constexpr Function c_functions[] = {
    {"rux_lay_list", Guard<List>, "int... rux_lay_list();", "z orders of the layers, top-most first"},
    {"rux_lay_name", Guard<Name>, "string rux_lay_name(int z);", "name of a layer (\"Layer Z\" when unnamed)"},
    {"rux_lay_add", Guard<Add>, "void rux_lay_add(int z, string name);", "create a named layer"},
    {"rux_lay_ren", Guard<Rename>, "void rux_lay_ren(int z, string name);", "rename a layer"},
    {"rux_lay_set", Guard<Set>, "void rux_lay_set(int z, string setting, values...);",
     "set visible, locked, opacity, tint, offset or parallax"},
    {"rux_lay_get", Guard<Get>, "values... rux_lay_get(int z, string setting);", "get a setting of a layer"},
    {"rux_set_lay", Guard<SetLayer>, "void rux_set_lay(string name, layer);",
     "move an object to a layer (z or layer name)"},
};

} // namespace

// The table is kept apart from registration: Groups collects these spans for both Register and
// BuildLuaDocu.
std::span<const Function> LayerFunctions() { return c_functions; }

} // namespace rux::LuaApi
