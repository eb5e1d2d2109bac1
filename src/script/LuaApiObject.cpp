// Colour, asset references, z layer, visibility and blend mode of any object.
#include "script/LuaApi.hpp"

#include "editor/ObjectProperty.hpp"
#include "editor/Scene.hpp"
#include "script/LuaScript.hpp"

namespace rux::LuaApi {
namespace {

// Low 8 bits of a truncated number.
std::uint8_t Byte(lua_Number v) { return static_cast<std::uint8_t>(static_cast<std::uint64_t>(Truncate(v))); }

int GetCol(lua_State* L) {
    const sf::Glsl::Vec4 c = Target(L).color;
    return Push(L, {static_cast<double>(Byte(c.x * 255.f)), static_cast<double>(Byte(c.y * 255.f)),
                    static_cast<double>(Byte(c.z * 255.f)), static_cast<double>(Byte(c.w * 255.f))});
}

// The path of the asset a reference points to; empty for the placeholder or none.
int PushAssetPath(lua_State* L, const Level::AssetObject* asset) {
    // The object keeps only a pointer to its asset, so the path is found by scanning every asset
    // entry and comparing addresses. The cost grows with the number of assets.
    for (const auto& [path, a] : TheScene(L).level.assets)
        if (&a == asset) {
            lua_pushlstring(L, path.native().data(), path.native().size());
            return 1;
        }
    // A null pointer, or one that matches no entry, leaves the loop with no match and gives the
    // empty string.
    lua_pushliteral(L, "");
    return 1;
}

// Texture and font share the same lookup; only the member that is read differs.
int GetTex(lua_State* L) { return PushAssetPath(L, Target(L).texture); }
int GetFnt(lua_State* L) { return PushAssetPath(L, Target(L).font); }
int GetZor(lua_State* L) { return Push(L, {static_cast<double>(Target(L).zOrder)}); }

int GetVis(lua_State* L) {
    lua_pushboolean(L, Target(L).visible);
    return 1;
}

// BlendIndex turns the stored blend mode back into a number for the script. SetBld reads the same
// number as an index into c_blendModes.
int GetBld(lua_State* L) { return Push(L, {static_cast<double>(BlendIndex(Target(L).blendMode))}); }

int SetCol(lua_State* L) {
    Level::Object& o = Changed(L);
    std::uint8_t c[4];
    // Arguments start at 2 because argument 1 is the object's name. Each channel is truncated and
    // keeps its low 8 bits, so 300 becomes 44 rather than being clamped to 255.
    for (int i = 0; i < 4; ++i) c[i] = Byte(luaL_checknumber(L, 2 + i));
    o.color = {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f};
    // The stored colour is written first, so ApplyObjectColor sees the new value.
    ApplyObjectColor(o);
    return 0;
}

template <bool Font> int SetAsset(lua_State* L) {
    Level::Object& o = Changed(L);
    std::size_t length = 0;
    const char* path = luaL_checklstring(L, 2, &length);
    Scene& scene = TheScene(L);
    // The key must be the exact path text. An absent path raises a does-not-exist error for
    // argument 2 before any type check.
    const auto it = scene.level.assets.find(std::filesystem::path(std::string(path, length)));
    if (it == scene.level.assets.end()) LuaScript::lua_error_doesnt_exist(L, 2, path);
    const Level::AssetObject& asset = it->second;
    // One template serves both setters: Font picks which asset type is accepted and which setter
    // runs.
    if (asset.type != (Font ? ObjectType::Font : ObjectType::Texture)) {
        Report(L) << "Asset " << path << (Font ? " is not a font!" : " is not a texture!") << std::endl;
        Fail(L);
    }
    // The drawable follows at once, so what is shown is what will be saved.
    Font ? SetObjectFont(o, &asset) : SetObjectTexture(o, &asset);
    return 0;
}

int SetZor(lua_State* L) {
    Level::Object& o = Changed(L);
    // The value is cut to its low byte and then read as signed, so 200 becomes layer -56 and 255
    // becomes -1.
    o.zOrder = static_cast<std::int8_t>(Byte(luaL_checknumber(L, 2)));
    return 0;
}

int SetVis(lua_State* L) {
    Level::Object& o = Changed(L);
    // Any nonzero integer makes the object visible.
    o.visible = CheckInt(L, 2) != 0;
    return 0;
}

int SetBld(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t index = CheckInt(L, 2);
    // An index outside c_blendModes leaves the blend mode as it was and raises no error.
    if (index >= 0 && index < static_cast<std::int64_t>(c_blendModes.size()))
        o.blendMode = c_blendModes[static_cast<std::size_t>(index)];
    return 0;
}

// Each entry pairs a Lua name with its handler wrapped in Guard, a signature string and a help
// line. SetProperty and GetProperty come from LuaApiProperty.cpp.
constexpr Function c_functions[] = {
    {"rux_get_col", Guard<GetCol>, "int, int, int, int rux_get_col(string name);", "get color of an object"},
    {"rux_get_tex", Guard<GetTex>, "string rux_get_tex(string name);", "get texture name of an object"},
    {"rux_get_fnt", Guard<GetFnt>, "string rux_get_fnt(string name);", "get font name of an object"},
    {"rux_get_zor", Guard<GetZor>, "int rux_get_zor(string name);", "get Z layer"},
    {"rux_get_vis", Guard<GetVis>, "bool rux_get_vis(string name);", "check if object is visible"},
    {"rux_get_bld", Guard<GetBld>, "int rux_get_bld(string name);", "get index of blend mode"},
    {"rux_set_col", Guard<SetCol>, "void rux_set_col(string name, int r, int g, int b, int a);",
     "set color to an object"},
    {"rux_set_tex", Guard<SetAsset<false>>, "void rux_set_tex(string name, string texName);", "set texture to an object"},
    {"rux_set_fnt", Guard<SetAsset<true>>, "void rux_set_fnt(string name, string fontName);", "set font to an object"},
    {"rux_set_zor", Guard<SetZor>, "void rux_set_zor(string name, int zOrder);", "set Z layer"},
    {"rux_set_vis", Guard<SetVis>, "void rux_set_vis(string name, bool visible);", "make object visible/invisible"},
    {"rux_set_bld", Guard<SetBld>, "void rux_set_bld(string name, int blendMode);", "set the blend mode"},
    {"rux_prop_set", Guard<SetProperty>, "void rux_prop_set(string name, string key, value);",
     "set custom property (nil removes it)"},
    {"rux_prop_get", Guard<GetProperty>, "value rux_prop_get(string name, string key);", "get custom property or nil"},
};

} // namespace

// Returns the whole table as a span over static storage, so it stays valid for the program's
// lifetime.
std::span<const Function> ObjectFunctions() { return c_functions; }

} // namespace rux::LuaApi
