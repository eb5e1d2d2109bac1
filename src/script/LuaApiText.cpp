// String, character size, style and spacing of texts.
#include "script/LuaApi.hpp"

#include "editor/PropertyEdit.hpp"
#include "level/TextCodec.hpp"

#include <SFML/System/Utf.hpp>

namespace rux::LuaApi {
namespace {

// Returns the text, or null after NotA for other objects. Every getter then answers with an empty
// or zero value.
sf::Text* TextOf(lua_State* L, const Level::Object& o) {
    if (!o.text) NotA(L, "text object");
    return o.text.get();
}

// Code points that are not characters (surrogates, beyond U+10FFFF) become U+FFFD.
char* EncodeUtf8(sf::Uint32 c, char* out) {
    // For example, 0xD800 is a surrogate and becomes U+FFFD, which sf::Utf8::encode writes as
    // three bytes.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    return sf::Utf8::encode(c, out);
}

int GetString(lua_State* L) {
    const sf::Text* t = TextOf(L, Target(L));
    if (!t) {
        lua_pushliteral(L, "");
        return 1;
    }
    // Sized first and written into Lua's own buffer: nothing of ours is alive if Lua runs out
    // of memory on the way.
    const sf::String& s = t->getString();
    std::size_t size = 0;
    char scratch[4];
    // The first pass only measures. A four-byte scratch holds any single UTF-8 sequence, so "aé"
    // counts 1 plus 2, giving 3 bytes.
    for (const sf::Uint32 c : s) size += static_cast<std::size_t>(EncodeUtf8(c, scratch) - scratch);
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(L, &buffer, size);
    // The second pass writes straight into the buffer. It applies the same replacement as the
    // first pass, so the byte count matches what is written.
    for (const sf::Uint32 c : s) out = EncodeUtf8(c, out);
    luaL_pushresultsize(&buffer, size);
    return 1;
}

int GetSize(lua_State* L) {
    const sf::Text* t = TextOf(L, Target(L));
    // Non-text objects report size 0. Style, line spacing and letter spacing below fall back to 0
    // in the same way.
    return Push(L, {t ? static_cast<double>(t->getCharacterSize()) : 0.0});
}

int GetStyle(lua_State* L) {
    const sf::Text* t = TextOf(L, Target(L));
    return Push(L, {t ? static_cast<double>(t->getStyle()) : 0.0});
}

int GetLineSpacing(lua_State* L) {
    const sf::Text* t = TextOf(L, Target(L));
    return Push(L, {t ? t->getLineSpacing() : 0.f});
}

int GetLetterSpacing(lua_State* L) {
    const sf::Text* t = TextOf(L, Target(L));
    return Push(L, {t ? t->getLetterSpacing() : 0.f});
}

int SetString(lua_State* L) {
    Level::Object& o = Changed(L);
    std::size_t length = 0;
    const char* bytes = luaL_checklstring(L, 2, &length);
    // Text that is not UTF-8 is taken as Latin-1, as level files do.
    if (sf::Text* t = TextOf(L, o)) t->setString(FromStoredText(std::string_view(bytes, length)));
    return 0;
}

int SetSize(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t size = CheckInt(L, 2);
    sf::Text* t = TextOf(L, o);
    // The type check comes before the range check, so an out-of-range size on a non-text object is
    // ignored without a report.
    if (!t) return 0;
    // The accepted range is inclusive: 0 and c_maxCharacterSize pass, and anything else is
    // reported and fails.
    if (size < 0 || size > PropertyEdit::c_maxCharacterSize) {
        Report(L) << "Invalid character size: " << size << " (0 to " << PropertyEdit::c_maxCharacterSize << ")"
                  << std::endl;
        Fail(L);
    }
    t->setCharacterSize(static_cast<unsigned>(size));
    return 0;
}

int SetStyle(lua_State* L) {
    Level::Object& o = Changed(L);
    // The style is not checked against the four known bits. For example, bold plus underline is 1
    // + 4 = 5.
    const auto style = static_cast<std::uint32_t>(CheckInt(L, 2));
    if (sf::Text* t = TextOf(L, o)) t->setStyle(style);
    return 0;
}

int SetLineSpacing(lua_State* L) {
    Level::Object& o = Changed(L);
    // The spacing is a float and is passed on as given, with no range check.
    const float spacing = CheckFloat(L, 2);
    if (sf::Text* t = TextOf(L, o)) t->setLineSpacing(spacing);
    return 0;
}

int SetLetterSpacing(lua_State* L) {
    Level::Object& o = Changed(L);
    const float spacing = CheckFloat(L, 2);
    if (sf::Text* t = TextOf(L, o)) t->setLetterSpacing(spacing);
    return 0;
}

// The style help text gives the bit values that a script adds up for rux_txt_ssty.
constexpr Function c_functions[] = {
    {"rux_txt_gstr", Guard<GetString>, "string rux_txt_gstr(string name);", "get text string"},
    {"rux_txt_gchs", Guard<GetSize>, "int rux_txt_gchs(string name);", "get character size"},
    {"rux_txt_gsty", Guard<GetStyle>, "int rux_txt_gsty(string name);",
     "get style sum (bold = 1, italic = 2, underline = 4, strikethrough = 8)"},
    {"rux_txt_glns", Guard<GetLineSpacing>, "float rux_txt_glns(string name);", "get line spacing"},
    {"rux_txt_glts", Guard<GetLetterSpacing>, "float rux_txt_glts(string name);", "get letter spacing"},
    {"rux_txt_sstr", Guard<SetString>, "void rux_txt_sstr(string name, string str);", "set text string"},
    {"rux_txt_schs", Guard<SetSize>, "void rux_txt_schs(string name, int size);", "set character size"},
    {"rux_txt_ssty", Guard<SetStyle>, "void rux_txt_ssty(string name, int style);", "set style sum"},
    {"rux_txt_slns", Guard<SetLineSpacing>, "void rux_txt_slns(string name, float spacing);", "set line spacing"},
    {"rux_txt_slts", Guard<SetLetterSpacing>, "void rux_txt_slts(string name, float spacing);", "set letter spacing"},
};

} // namespace

std::span<const Function> TextFunctions() { return c_functions; }

} // namespace rux::LuaApi
