#pragma once
// Shared by the code editor tests: the editor font and a buffer built from a text.
#include "code/SourceCode.hpp"

#include <SFML/Graphics/Font.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace codetest {

inline const sf::Font& Font() {
    static const sf::Font font = [] {
        sf::Font f;
        EXPECT_TRUE(f.loadFromFile(RUX_BUILD_DIR "/Res/FiraCode.ttf"));
        return f;
    }();
    return font;
}

// A buffer holding `text` with the cursor at `cursor`.
inline std::unique_ptr<rux::SourceCode> Buffer(std::u32string_view text, int cursor = 0, bool readOnly = false) {
    auto code = std::make_unique<rux::SourceCode>(Font());
    code->loadText(text, readOnly);
    code->setCursorOffset(cursor);
    return code;
}

// The lines of the buffer, each without its line feed.
inline std::vector<std::u32string> Lines(const rux::SourceCode& code) {
    std::vector<std::u32string> lines;
    for (int i = 0; i < code.getLineCount(); ++i)
        lines.push_back(code.getSourceCode().substr(static_cast<std::size_t>(code.lineStart(i)),
                                                    static_cast<std::size_t>(code.lineEnd(i) - code.lineStart(i))));
    return lines;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Narrow(std::u32string_view s) { return std::string(s.begin(), s.end()); }

} // namespace codetest
