// Texture rectangle and bounds of sprites.
#include "script/LuaApi.hpp"

namespace rux::LuaApi {
namespace {

int PushRect(lua_State* L, const sf::FloatRect& r) { return Push(L, {r.left, r.top, r.width, r.height}); }

// Every sprite getter and setter goes through this check. Callers still handle a null result, and
// then return zeros or do nothing.
const sf::Sprite* SpriteOf(lua_State* L, const Level::Object& o) {
    if (!o.sprite) NotA(L, "sprite");
    return o.sprite.get();
}

int GetRect(lua_State* L) {
    const sf::Sprite* s = SpriteOf(L, Target(L));
    // A default rectangle, all zeros, stands in when there is no sprite.
    const sf::IntRect r = s ? s->getTextureRect() : sf::IntRect();
    return Push(L, {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.width),
                    static_cast<double>(r.height)});
}

int LocalBounds(lua_State* L) {
    const sf::Sprite* s = SpriteOf(L, Target(L));
    // Local bounds ignore the sprite's transform; the global bounds below apply it.
    return PushRect(L, s ? s->getLocalBounds() : sf::FloatRect());
}

int GlobalBounds(lua_State* L) {
    const sf::Sprite* s = SpriteOf(L, Target(L));
    return PushRect(L, s ? s->getGlobalBounds() : sf::FloatRect());
}

int SetRect(lua_State* L) {
    Level::Object& o = Changed(L);
    std::int32_t v[4];
    // All four arguments are read before the sprite check, and each is cut to 32 bits by the cast.
    for (int i = 0; i < 4; ++i) v[i] = static_cast<std::int32_t>(CheckInt(L, 2 + i));
    if (o.sprite) o.sprite->setTextureRect({v[0], v[1], v[2], v[3]});
    else NotA(L, "sprite");
    return 0;
}

// Each entry binds a Lua name to a guarded handler, with its signature and help text.
constexpr Function c_functions[] = {
    {"rux_spr_gtxr", Guard<GetRect>, "int, int, int, int rux_spr_gtxr(string name);", "get texture rect of a sprite"},
    {"rux_spr_glcb", Guard<LocalBounds>, "float, float, float, float rux_spr_glcb(string name);",
     "get local bounds of a sprite"},
    {"rux_spr_ggbb", Guard<GlobalBounds>, "float, float, float, float rux_spr_ggbb(string name);",
     "get global bounds of a sprite"},
    {"rux_spr_stxr", Guard<SetRect>, "void rux_spr_stxr(string name, int, int, int, int);", "set texture rect"},
};

} // namespace

std::span<const Function> SpriteFunctions() { return c_functions; }

} // namespace rux::LuaApi
