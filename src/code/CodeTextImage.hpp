#pragma once
// Unsaved code editor texts as one file, so that crash recovery can keep them beside the level.
#include "code/CodeLanguage.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rux {

// A code editor's unsaved text as the recovery image keeps it.
struct CodeTextImage {
    std::filesystem::path path;  // empty for a text never saved
    CodeLanguage language = CodeLanguage::None;
    std::string text;            // UTF-8
    bool operator==(const CodeTextImage& o) const {
        return path == o.path && language == o.language && text == o.text;
    }
};

// The texts as one file: a header line, then per text a line "<language> <path bytes> <text
// bytes>" followed by the path and the text, raw. Empty for no texts.
std::string SerializeCodeTexts(const std::vector<CodeTextImage>& texts);
// False (with `out` cleared) for anything but a whole, well-formed file.
bool ParseCodeTexts(std::string_view bytes, std::vector<CodeTextImage>& out);

} // namespace rux
