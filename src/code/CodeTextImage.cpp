/*
 * Packs a list of code texts (language, path and text) into one byte string and reads it back. The
 * string begins with a header line, and each record is a line "<language> <path bytes> <text
 * bytes>" followed by the raw path and text. Because the sizes count bytes, paths and texts may
 * hold any bytes, newlines included. An empty list gives an empty string, which ParseCodeTexts
 * rejects for lacking the header.
 */
#include "code/CodeTextImage.hpp"

#include <charconv>
#include <cstdint>

namespace rux {

namespace {
constexpr std::string_view c_codeHeader = "RUX code texts 1\n";

// Reads "<number><end>" at `at`, moving past it.
bool ReadNumber(std::string_view bytes, std::size_t& at, char end, std::uint64_t& value) {
    const char* first = bytes.data() + at;
    const char* last = bytes.data() + bytes.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Fails on missing digits, a sign, a value too large for 64 bits, a number that runs to the
    // end, or a wrong terminator.
    if (ec != std::errc() || ptr == first || ptr == last || *ptr != end)
        return false;
    at = static_cast<std::size_t>(ptr - bytes.data()) + 1;
    return true;
}
} // namespace

std::string SerializeCodeTexts(const std::vector<CodeTextImage>& texts) {
    if (texts.empty())
        return {};
    std::string out(c_codeHeader);
    for (const CodeTextImage& t : texts) {
        const std::string path = t.path.string();
        // For example, a Lua text of 12 bytes at "a.lua" writes "1 5 12\n", then "a.lua", then the
        // text.
        out += std::to_string(static_cast<int>(t.language)) + ' ' + std::to_string(path.size()) + ' ' +
               std::to_string(t.text.size()) + '\n';
        out += path;
        out += t.text;
    }
    return out;
}

bool ParseCodeTexts(std::string_view bytes, std::vector<CodeTextImage>& out) {
    out.clear();
    if (bytes.substr(0, c_codeHeader.size()) != c_codeHeader)
        return false;
    std::size_t at = c_codeHeader.size();
    while (at < bytes.size()) {
        std::uint64_t language = 0, pathSize = 0, textSize = 0;
        // The size checks use subtraction so they cannot overflow; the short-circuit guarantees
        // pathSize fits before the text check subtracts it. Any bad record empties `out`, so a
        // partial list is never returned.
        if (!ReadNumber(bytes, at, ' ', language) || !ReadNumber(bytes, at, ' ', pathSize) ||
            !ReadNumber(bytes, at, '\n', textSize) || language > static_cast<std::uint64_t>(CodeLanguage::GLSL) ||
            pathSize > bytes.size() - at || textSize > bytes.size() - at - pathSize) {
            out.clear();
            return false;
        }
        CodeTextImage t;
        t.language = static_cast<CodeLanguage>(language);
        t.path = std::string(bytes.substr(at, pathSize));
        t.text = std::string(bytes.substr(at + pathSize, textSize));
        at += pathSize + textSize;
        out.push_back(std::move(t));
    }
    return true;
}

} // namespace rux
