// Custom properties of any object: the game's own data, read and written by name.
#include "script/LuaApi.hpp"

#include "editor/Scene.hpp"

namespace rux::LuaApi {

// rux_prop_set(name, key, value): the value's Lua type gives the property's type (a
// boolean, an integer, a float, a string); a string stays an object reference and a number
// stays a colour (0xRRGGBBAA) or a float when the property already has that type; nil
// removes the property.
int SetProperty(lua_State* L) {
    std::size_t keyLength = 0;
    const char* key = luaL_checklstring(L, 2, &keyLength);
    luaL_checkany(L, 3);
    const int type = lua_type(L, 3);
    if (type != LUA_TNIL && type != LUA_TBOOLEAN && type != LUA_TNUMBER && type != LUA_TSTRING)
        luaL_argerror(L, 3, "nil, boolean, number or string expected");
    const bool isInteger = lua_isinteger(L, 3) != 0;
    const lua_Integer integer = isInteger ? lua_tointeger(L, 3) : 0;
    const lua_Number number = type == LUA_TNUMBER ? lua_tonumber(L, 3) : 0;
    const bool boolean = lua_toboolean(L, 3) != 0;
    std::size_t textLength = 0;
    const char* text = type == LUA_TSTRING ? lua_tolstring(L, 3, &textLength) : nullptr;
    Level::Object& o = Changed(L);
    // Nothing below raises a Lua error.
    const std::string_view name(key, keyLength);
    if (type == LUA_TNIL) {
        o.removeProperty(name);
        return 0;
    }
    const CustomProperty* old = o.findProperty(name);
    CustomProperty p;
    p.name.assign(name);
    if (type == LUA_TBOOLEAN) {
        p.type = CustomProperty::Type::Boolean;
        p.boolean = boolean;
    } else if (type == LUA_TSTRING) {
        p.type = old && old->type == CustomProperty::Type::Object ? CustomProperty::Type::Object : CustomProperty::Type::Text;
        p.text.assign(text, textLength);
    } else if (old && old->type == CustomProperty::Type::Colour) {
        p.type = CustomProperty::Type::Colour;
        const auto rgba = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Truncate(number)));
        p.colour = sf::Color(rgba);
    } else if (isInteger && !(old && old->type == CustomProperty::Type::Number)) {
        p.type = CustomProperty::Type::Integer;
        p.integer = integer;
    } else {
        p.type = CustomProperty::Type::Number;
        p.number = number;
    }
    o.setProperty(p);
    return 0;
}

// rux_prop_get(name, key): the value, or nil when the object has no such property. A colour
// comes back as four numbers r, g, b, a.
int GetProperty(lua_State* L) {
    std::size_t keyLength = 0;
    const char* key = luaL_checklstring(L, 2, &keyLength);
    const Level::Object& o = Target(L);
    const CustomProperty* p = o.findProperty(std::string_view(key, keyLength));
    if (!p) {
        lua_pushnil(L);
        return 1;
    }
    switch (p->type) {
    case CustomProperty::Type::Integer: lua_pushinteger(L, static_cast<lua_Integer>(p->integer)); return 1;
    case CustomProperty::Type::Number: lua_pushnumber(L, static_cast<lua_Number>(p->number)); return 1;
    case CustomProperty::Type::Boolean: lua_pushboolean(L, p->boolean); return 1;
    case CustomProperty::Type::Colour: return Push(L, {double(p->colour.r), double(p->colour.g), double(p->colour.b), double(p->colour.a)});
    default: lua_pushlstring(L, p->text.data(), p->text.size()); return 1;
    }
}

} // namespace rux::LuaApi
