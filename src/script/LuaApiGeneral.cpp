// rux_del, rux_add, rux_time and the transform of any object that has one.
#include "script/LuaApi.hpp"

#include "editor/ObjectProperty.hpp"
#include "editor/Scene.hpp"
#include "script/LuaScript.hpp"

namespace rux::LuaApi {
namespace {

// The transform the functions work on; cameras have none (their view is not a transform).
sf::Transformable* Transform(lua_State* L, Level::Object& o) {
    // Only reports the problem; the call goes on, and the getters push zeros and the setters
    // change nothing.
    if (!o.transformable) Report(L) << "Object has no transform!" << std::endl;
    return o.transformable;
}

void Delete(Scene& scene, LuaScript& script, const std::string& name) {
    // The selection is cleared even when nothing is deleted. The main camera and unknown names are
    // ignored without an error.
    scene.DeselectAll();
    if (name == c_mainCameraName || !scene.level.objects.count(name)) return;
    // Changes made earlier in the run go on record first, so undo brings back the original.
    scene.CommitObjectChanges(name);
    // The name is dropped from the run's touched set so that the end-of-run record does not refer
    // to an object that no longer exists.
    script.Untouch(name);
    scene.DeleteObject(name);
}

int Del(lua_State* L) {
    std::size_t length = 0;
    // The argument is read before TheScene, so a wrong type raises before anything else.
    const char* name = luaL_checklstring(L, 1, &length);
    Scene& scene = TheScene(L);
    Delete(scene, LuaScript::Of(L), std::string(name, length));
    return 0;
}

// A new object on `asset` (null: the placeholder, or none for the kinds that allow it),
// recorded as one create step.
bool Create(Scene& scene, const std::string& name, const Level::AssetObject* asset, ObjectType kind) {
    // When the scene refuses the object, rux_add returns false instead of failing.
    if (!(asset ? scene.AddObject(name, *asset, kind) : scene.AddObjectNoTextures(name, kind))) return false;
    Level::Object& o = scene.level.objects.at(name);
    // If a non-text object did not end up on the requested asset, the asset is set explicitly and
    // MirrorToReference is called for the new name.
    if (asset && kind != ObjectType::Text && o.texture != asset) {
        SetObjectTexture(o, asset);
        scene.MirrorToReference(name);
    }
    return true;
}

const Level::AssetObject* FindAsset(Scene& scene, const char* path, std::size_t length) {
    // The path is used as given, including its full length, as a key of the level's assets.
    const auto it = scene.level.assets.find(std::filesystem::path(std::string(path, length)));
    return it == scene.level.assets.end() ? nullptr : &it->second;
}

int Add(lua_State* L) {
    std::size_t nameLength = 0, pathLength = 0;
    const char* name = luaL_checklstring(L, 1, &nameLength);
    const char* path = luaL_checklstring(L, 2, &pathLength);
    const lua_Integer kind = luaL_checkinteger(L, 3);
    Scene& scene = TheScene(L);
    // Only the values of RUX_Tilemap, RUX_Sprite, RUX_ParticleSystem, RUX_Text and
    // RUX_VertexObject pass. For example, 3 fails with "Invalid RUX type 3".
    if (kind != 1 && kind != 2 && kind != 6 && kind != 8 && kind != 9) {
        Report(L) << "Invalid RUX type " << kind << std::endl;
        Fail(L);
    }
    if (nameLength == 0) {
        Report(L) << "Object name is empty!" << std::endl;
        Fail(L);
    }
    // The std::string built here is a temporary that dies at the end of the statement, so no C++
    // object is alive when Fail jumps away.
    if (scene.level.objects.count(std::string(name, nameLength))) {
        Report(L) << "Object " << std::string_view(name, nameLength) << " already exists!" << std::endl;
        Fail(L);
    }
    const Level::AssetObject* asset = FindAsset(scene, path, pathLength);
    const bool text = kind == static_cast<lua_Integer>(ObjectType::Text);
    // Only kinds 6 and 9 may name an asset that does not exist; they are then created without one.
    if (!asset && kind != 6 && kind != 9) LuaScript::lua_error_doesnt_exist(L, 2, path);
    // A text object needs a font, and every other kind needs a texture.
    if (asset && asset->type != (text ? ObjectType::Font : ObjectType::Texture)) {
        Report(L) << "Asset " << path << (text ? " is not a font!" : " is not a texture!") << std::endl;
        Fail(L);
    }
    const bool created = Create(scene, std::string(name, nameLength), asset, static_cast<ObjectType>(kind));
    lua_pushboolean(L, created);
    return 1;
}

int Time(lua_State* L) {
    // Whole microseconds are converted to float seconds, so 2,500,000 µs gives 2.5.
    const float seconds = static_cast<float>(LuaScript::GetClock().getElapsedTime().asMicroseconds()) / 1000000.f;
    return Push(L, {seconds});
}

int GetPos(lua_State* L) {
    const sf::Transformable* t = Transform(L, Target(L));
    const sf::Vector2f p = t ? t->getPosition() : sf::Vector2f();
    return Push(L, {p.x, p.y});
}

int GetRot(lua_State* L) {
    const sf::Transformable* t = Transform(L, Target(L));
    return Push(L, {t ? t->getRotation() : 0.f});
}

int GetScl(lua_State* L) {
    const sf::Transformable* t = Transform(L, Target(L));
    // With no transform the scale is reported as 0, 0, not 1, 1.
    const sf::Vector2f s = t ? t->getScale() : sf::Vector2f();
    return Push(L, {s.x, s.y});
}

int GetOrg(lua_State* L) {
    const sf::Transformable* t = Transform(L, Target(L));
    const sf::Vector2f o = t ? t->getOrigin() : sf::Vector2f();
    return Push(L, {o.x, o.y});
}

template <void (sf::Transformable::*Set)(float, float)> int SetPair(lua_State* L) {
    // The object is found and marked changed before the floats are read, so an object without a
    // transform is still marked.
    Level::Object& o = Changed(L);
    const float x = CheckFloat(L, 2), y = CheckFloat(L, 3);
    if (sf::Transformable* t = Transform(L, o)) (t->*Set)(x, y);
    return 0;
}

int SetRot(lua_State* L) {
    // Same order as SetPair: mark the object first, then read the angle in degrees.
    Level::Object& o = Changed(L);
    const float degrees = CheckFloat(L, 2);
    if (sf::Transformable* t = Transform(L, o)) t->setRotation(degrees);
    return 0;
}

// Each entry is wrapped in Guard, so a C++ exception becomes a Lua error, and BuildLuaDocu pads
// the signature strings for the documentation.
constexpr Function c_functions[] = {
    {"rux_del", Guard<Del>, "void rux_del(string name);", "delete an object from the scene"},
    {"rux_add", Guard<Add>, "bool rux_add(string name, string texture_name, int type);", "add new object to the scene"},
    {"rux_time", Guard<Time>, "float rux_time();", "returns script running time"},
    {"rux_get_pos", Guard<GetPos>, "float, float rux_get_pos(string name);", "get position of an object"},
    {"rux_get_rot", Guard<GetRot>, "float rux_get_rot(string name);", "get rotation of an object"},
    {"rux_get_scl", Guard<GetScl>, "float, float rux_get_scl(string name);", "get scale of an object"},
    {"rux_get_org", Guard<GetOrg>, "float, float rux_get_org(string name);", "get origin of an object"},
    {"rux_set_pos", Guard<SetPair<&sf::Transformable::setPosition>>, "void rux_set_pos(string name, float x, float y);",
     "set position of an object"},
    {"rux_set_rot", Guard<SetRot>, "void rux_set_rot(string name, float rot);", "set rotation of an object"},
    {"rux_set_scl", Guard<SetPair<&sf::Transformable::setScale>>, "void rux_set_scl(string name, float x, float y);",
     "set scale of an object"},
    {"rux_set_org", Guard<SetPair<&sf::Transformable::setOrigin>>, "void rux_set_org(string name, float x, float y);",
     "set origin of an object"},
};

} // namespace

std::span<const Function> GeneralFunctions() { return c_functions; }

} // namespace rux::LuaApi
