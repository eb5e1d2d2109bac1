// The API's table, its registration and documentation, and the helpers its groups share.
#include "script/LuaApi.hpp"

#include "editor/Scene.hpp"
#include "script/LuaDocu.hpp"
#include "script/LuaScript.hpp"

#include <SFML/System/Err.hpp>

#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <ostream>

namespace rux {
namespace LuaApi {

// The text begins with a newline, which BuildLuaDocu drops with substr(1). The kind values are
// exactly the ones rux_add accepts.
const std::string_view c_constants = "\nRUX_Tilemap = 0x01\nRUX_Sprite = 0x02\nRUX_ParticleSystem = 0x06\n"
                                     "RUX_Text = 0x08\nRUX_VertexObject = 0x09\n\nRUX_Points = 0x00\n"
                                     "RUX_Lines = 0x01\nRUX_LineStrip = 0x02\nRUX_Triangles = 0x03\n"
                                     "RUX_TriangleStrip = 0x04\nRUX_TriangleFan = 0x05\n";

std::span<const Group> Groups() {
    // This is built once, on the first call. Its order is both the documentation order and the
    // registration order.
    static const std::array<Group, 8> groups{{
        {"--General RUX functions", GeneralFunctions()},
        {"--General object functions", ObjectFunctions()},
        {"--Layer functions", LayerFunctions()},
        {"--Sprite functions", SpriteFunctions()},
        {"--Tilemap functions", TileMapFunctions()},
        {"--Text functions", TextFunctions()},
        {"--Vertex object functions", VertexFunctions()},
        {"--World functions", WorldFunctions()},
    }};
    return groups;
}

void Register(lua_State* L) {
    for (const Group& group : Groups())
        for (const Function& f : group.functions) {
            // If a name appeared in two groups, lua_setglobal would leave the later function in
            // place.
            lua_pushcfunction(L, f.function);
            lua_setglobal(L, f.name);
        }
}

// For example, 3.9 gives 3, -3.9 gives -3, and 1e20 gives the largest int64.
std::int64_t Truncate(lua_Number v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or beyond it clamps.
    constexpr lua_Number limit = 9223372036854775808.0;
    if (v >= limit) return std::numeric_limits<std::int64_t>::max();
    // -2^63 is itself the smallest int64, so clamping at equality returns the same value the cast
    // would.
    if (v <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::int64_t CheckInt(lua_State* L, int arg) { return Truncate(luaL_checknumber(L, arg)); }

float CheckFloat(lua_State* L, int arg) {
    const lua_Number v = luaL_checknumber(L, arg);
    // Beyond the float range the conversion is not defined; such numbers become infinities.
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons and converts to a float NaN.
    return static_cast<float>(v);
}

Scene& TheScene(lua_State* L) {
    Scene* scene = LuaScript::GetScene();
    if (!scene) {
        Report(L) << "No level is open!" << std::endl;
        // Fail never returns, so the null pointer is never dereferenced below.
        Fail(L);
    }
    return *scene;
}

namespace {
Level::Object& Find(lua_State* L, bool change) {
    std::size_t length = 0;
    // The name is read with its length, so names with zero bytes are looked up whole. It is also
    // read before TheScene, so a wrong argument type raises first.
    const char* name = luaL_checklstring(L, 1, &length);
    Scene& scene = TheScene(L);
    const auto it = scene.level.objects.find(std::string(name, length));
    if (it == scene.level.objects.end()) LuaScript::lua_error_doesnt_exist(L, 1, name);
    // The object is marked before the caller changes it, so it is on record even if a later
    // argument check raises.
    if (change) LuaScript::Of(L).Touch(it->first);
    return it->second;
}
} // namespace

Level::Object& Target(lua_State* L) { return Find(L, false); }
Level::Object& Changed(lua_State* L) { return Find(L, true); }

std::ostream& Report(lua_State* L) {
    // The stream has no buffer: everything written to it sets badbit and is discarded.
    static std::ostream sink(nullptr);
    return LuaScript::Of(L).MayReport() ? sf::err() : sink;
}

void Fail(lua_State* L) {
    lua_Debug caller;
    // Stack level 1 is the Lua function that called into C. Its line is known only when the chunk
    // carries line information, which is why only positive line numbers are noted.
    if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "l", &caller) && caller.currentline > 0)
        LuaScript::Of(L).NoteFailureLine(caller.currentline);
    // The message is empty, so the only text the user sees is what Report wrote.
    lua_pushliteral(L, "");
    lua_error(L);
    std::abort(); // lua_error does not return
}

void NotA(lua_State* L, const char* what) { Report(L) << "Object not a " << what << "!" << std::endl; }

int Push(lua_State* L, std::initializer_list<double> values) {
    // Values are pushed in list order, so the first value becomes the first result.
    for (const double v : values) lua_pushnumber(L, static_cast<lua_Number>(v));
    return static_cast<int>(values.size());
}

int Guarded(lua_State* L, lua_CFunction f) {
    const char* failure = nullptr;
    int results = 0;
    try {
        results = f(L);
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (...) {
        failure = "internal error";
    }
    // The failure is raised only after the catch block has ended, so the exception object is
    // already destroyed and the longjmp skips no destructor.
    if (failure) {
        Report(L) << "Script call failed: " << failure << std::endl;
        Fail(L);
    }
    return results;
}

} // namespace LuaApi

std::string BuildLuaDocu() {
    std::string text = "--Constants\n";
    text += LuaApi::c_constants.substr(1);
    text += "\n--Functions\n";
    bool firstGroup = true;
    for (const LuaApi::Group& group : LuaApi::Groups()) {
        if (!firstGroup) text += "\n\n";
        firstGroup = false;
        text += group.header;
        for (const LuaApi::Function& f : group.functions) {
            std::string line = f.signature;
            // Pads each signature to 64 columns so the "--" descriptions line up, with at least
            // one space. A 40-character signature gets 24 spaces, and a 70-character one gets 1.
            line.append(line.size() < 64 ? 64 - line.size() : 1, ' ');
            text += '\n';
            text += line;
            text += "--";
            text += f.description;
        }
    }
    return text;
}

// This is built during static initialisation from constant-initialised tables and the
// function-local static in Groups, so it does not depend on the order other files initialise in.
const std::string c_luaDocu = BuildLuaDocu();

} // namespace rux
