#pragma once
// The words the code editor colours, per language, in the classes the colouring knows.
#include "code/CodeLanguage.hpp"

#include <span>
#include <string_view>

namespace rux {

// The six word classes, in the order a word is matched against them; a word takes the
// colour of the last class that lists it.
enum class WordClass : std::uint8_t { ControlFlow, Definition, Exit, Logic, CustomKeyword, CustomFunction, Count };

extern const std::string_view luaKeywordsControlFlow[10];
extern const std::string_view luaKeywordsDefinition[4];
extern const std::string_view luaKeywordsExit[2];
extern const std::string_view luaKeywordsLogic[5];
extern const std::string_view luaCustomKeywords[11];
extern const std::string_view luaCustomFunctions[79];
extern const std::string_view glslKeywordsControlFlow[5];
extern const std::string_view glslKeywordsDefinition[30];
extern const std::string_view glslKeywordsExit[3];
extern const std::string_view glslKeywordsLogic[2];
extern const std::string_view glslCustomKeywords[90];
extern const std::string_view glslCustomFunctions[32];

// The list of one class for a language; empty for CodeLanguage::None.
std::span<const std::string_view> WordList(CodeLanguage language, WordClass wordClass);

// Comment and preprocessor markers; empty where the language has none.
struct CommentMarkers {
    std::u32string_view blockBegin;
    std::u32string_view blockEnd;
    std::u32string_view line;
    char32_t preprocessor = 0;
};
CommentMarkers MarkersOf(CodeLanguage language);

inline constexpr std::u32string_view luaMultiLineCommentBegin = U"--[[";
inline constexpr std::u32string_view luaMultiLineCommentEnd = U"]]";
inline constexpr std::u32string_view luaSingleLineComment = U"--";
inline constexpr std::u32string_view glslMultiLineCommentBegin = U"/*";
inline constexpr std::u32string_view glslMultiLineCommentEnd = U"*/";
inline constexpr std::u32string_view glslSingleLineComment = U"//";
inline constexpr char32_t glslPreprocessor = U'#';

} // namespace rux
