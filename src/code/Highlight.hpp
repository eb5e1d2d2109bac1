#pragma once
// Colouring of one line of Lua or GLSL: keywords in six classes, numbers, comments and GLSL
// preprocessor lines. Lines are coloured one at a time; what carries from one line to the
// next is only whether it ends inside a multi-line comment.
#include "code/CodeLanguage.hpp"

#include <SFML/Graphics/Color.hpp>

#include <string_view>
#include <vector>

namespace rux {

// The colours the theme gives the code view. Alpha of the word and number colours is 255.
struct CodePalette {
    sf::Color controlFlow = sf::Color::White;
    sf::Color definition = sf::Color::White;
    sf::Color exit = sf::Color::White;
    sf::Color logic = sf::Color::White;
    sf::Color customKeyword = sf::Color::White;
    sf::Color customFunction = sf::Color::White;
    sf::Color number = sf::Color::White;
    sf::Color selection{100, 100, 100, 160};   // selection highlight
    sf::Color findMatch{150, 150, 150, 0x60};  // every match of the find text
    sf::Color findCurrent{150, 150, 150, 255}; // brackets around the current match
};

inline const sf::Color c_plainTextColour{255, 255, 255, 255};
inline const sf::Color c_commentColour{128, 128, 128, 255};
inline const sf::Color c_preprocessorColour{192, 192, 192, 255};

// Whether a line (without its line feed) that starts inside a multi-line comment or not ends
// inside one. Cheap: looks only for the comment markers.
bool LineEndsInComment(CodeLanguage language, std::u32string_view line, bool startsInComment);

// Fills colours with one colour per character of line and returns LineEndsInComment.
bool ColourLine(CodeLanguage language, std::u32string_view line, bool startsInComment, const CodePalette& palette,
                std::vector<sf::Color>& colours);

// Word characters: ASCII letters, digits and the underscore.
inline bool IsWordChar(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
}

} // namespace rux
