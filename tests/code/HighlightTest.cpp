// Colouring of Lua and GLSL lines, and the regeneration of only the lines that changed.
#include "CodeTest.hpp"

#include "code/Highlight.hpp"
#include "code/Vocabulary.hpp"
#include "script/LuaApi.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>

using rux::CodeLanguage;

namespace {
// Every colour of the test palette is told apart by one letter.
rux::CodePalette Palette() {
    rux::CodePalette p;
    p.controlFlow = {1, 0, 0};
    p.definition = {2, 0, 0};
    p.exit = {3, 0, 0};
    p.logic = {4, 0, 0};
    p.customKeyword = {5, 0, 0};
    p.customFunction = {6, 0, 0};
    p.number = {7, 0, 0};
    return p;
}

char Letter(sf::Color c) {
    if (c == rux::c_plainTextColour) return '.';
    if (c == rux::c_commentColour) return 'c';
    if (c == rux::c_preprocessorColour) return 'p';
    return "?fdxlkun"[c.r < 8 ? c.r : 0];
}

std::string Colours(CodeLanguage language, std::u32string_view line, bool startsInComment, bool* ends = nullptr) {
    std::vector<sf::Color> colours;
    const bool e = rux::ColourLine(language, line, startsInComment, Palette(), colours);
    if (ends)
        *ends = e;
    EXPECT_EQ(e, rux::LineEndsInComment(language, line, startsInComment));
    std::string out;
    for (sf::Color c : colours)
        out += Letter(c);
    return out;
}
} // namespace

TEST(Highlight, LinesOfLuaAndGlsl) {
    constexpr auto Lua = CodeLanguage::Lua;
    constexpr auto Glsl = CodeLanguage::GLSL;
    struct Case {
        CodeLanguage language;
        std::u32string line;
        bool startsInComment;
        std::string colours;
        bool endsInComment;
    } cases[] = {
        {Lua, U"local x = nil", false, "ddddd.....ddd", false},
        {Lua, U"if a then return end", false, "ff...ffff.xxxxxx.fff", false},
        {Lua, U"x = \"while\"", false, ".....fffff.", false},                  // keywords in strings too
        {Lua, U"rux_add(RUX_Sprite)", false, "uuuuuuu.kkkkkkkkkk.", false},
        {Lua, U"a -- b", false, "..cccc", false},
        {Lua, U"--[[ a", false, "cccccc", true},
        {Lua, U"a ]] b", true, "cccc..", false},
        {Lua, U"---[[ line comment", false, "cccccccccccccccccc", false},   // Lua's own reading
        {Glsl, U"#version 420", false, "pppppppppppp", false},
        {Glsl, U"vec2 a; // x", false, "dddd....cccc", false},
        {Glsl, U"a /* b */ c", false, "..ccccccc..", false},
        {Glsl, U"// a /* b", false, "ccccccccc", false},                   // a begin inside a line comment
        {Glsl, U"/*/ a", false, "ccccc", true},                             // "/*/" does not close
        {Glsl, U"0xFF 0XFF 1.5e3", false, "nnnn.nnnn.nnnnn", false},
        {Glsl, U"1.2.3 x1 .5", false, "nnn.n....nn", false},
        {Glsl, U"1e-5", false, "n..n", false},
        {Glsl, U"0x 0b102", false, "n..nnnn.", false},
        {Glsl, U"vec2x vec2 gl_FragColor texture2D", false, "......dddd.kkkkkkkkkkkk.uuuuuuuuu", false},
        {Glsl, U"return true; continue", false, "xxxxxx.llll..xxxxxxxx", false},
        {CodeLanguage::None, U"if 1 // x", false, ".........", false},
    };
    for (const Case& c : cases) {
        bool ends = false;
        EXPECT_EQ(Colours(c.language, c.line, c.startsInComment, &ends), c.colours) << codetest::Narrow(c.line);
        EXPECT_EQ(ends, c.endsInComment) << codetest::Narrow(c.line);
    }
}

// The word list is kept by hand beside the functions scripts get; one left out is shown as a
// plain name in the code editor.
TEST(Highlight, EveryScriptFunctionIsColouredAsOne) {
    const auto words = rux::WordList(CodeLanguage::Lua, rux::WordClass::CustomFunction);
    for (const auto& group : rux::LuaApi::Groups())
        for (const auto& function : group.functions)
            EXPECT_NE(std::find(words.begin(), words.end(), function.name), words.end()) << function.name;
}

TEST(Highlight, VocabularySizes) {
    EXPECT_EQ(rux::WordList(CodeLanguage::GLSL, rux::WordClass::CustomKeyword).size(), 90u);
    EXPECT_EQ(rux::WordList(CodeLanguage::Lua, rux::WordClass::CustomFunction).size(), 79u); // the 63 of old, the five for cell flags, terrain and properties, the seven for layers and the four for worlds
    EXPECT_TRUE(rux::WordList(CodeLanguage::None, rux::WordClass::ControlFlow).empty());
    EXPECT_EQ(rux::LanguageOfPath("a/b.lua"), CodeLanguage::Lua);
    EXPECT_EQ(rux::LanguageOfPath("b.glsl"), CodeLanguage::GLSL);
    EXPECT_EQ(rux::LanguageOfPath("b.txt"), CodeLanguage::None);
}

TEST(Highlight, CommentStateFollowsEditsAndOnlyChangedLinesRegenerate) {
    std::u32string text = U"--[[ a\nb\n]]\nc\nd\ne";
    const auto code = codetest::Buffer(text);
    code->setCodeLanguage(CodeLanguage::Lua);
    const auto states = [&] {
        std::string s;
        for (int i = 0; i < code->getLineCount(); ++i)
            s += code->startsInComment(i) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(states(), "011000");
    code->Generate();

    // Typing in line 4 rebuilds line 4 only.
    code->resetGeneratedLines();
    code->setCursorOffset(code->lineStart(4));
    code->InsertChars(U"x");
    code->Generate();
    EXPECT_EQ(code->generatedLines(), 1);

    // Removing the "]]" leaves every following line inside the comment, and rebuilds them.
    code->resetGeneratedLines();
    code->setCursorOffset(code->lineStart(2) + 2);
    code->RemoveChars(2);
    EXPECT_EQ(states(), "011111");
    code->Generate();
    EXPECT_EQ(code->generatedLines(), 4);

    // Typing it again restores them.
    code->InsertChars(U"]]");
    EXPECT_EQ(states(), "011000");
}
