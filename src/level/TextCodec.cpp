/*
 * Checks whether stored text bytes are valid UTF-8 and converts them to sf::String or to UTF-8,
 * reading any byte string that fails the check as Latin-1, one code point per byte. FromStoredText
 * and AsUtf8 both use IsValidUtf8 to choose between the two readings, and Hex formats raw bytes
 * for display.
 */
#include "level/TextCodec.hpp"
#include <SFML/System/Utf.hpp>
#include <iterator>

namespace rux {

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        // Lead bytes 0xC0 and 0xC1 are rejected because they could only begin overlong two-byte
        // forms, and 0xF5 and above would pass U+10FFFF. For example, 0xC3 gives len 2 and cp 3.
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut short by the end of the string fails here instead of reading past the
        // end.
        if (s.size() - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string ToUtf8(const sf::String& text) {
    std::string out;
    sf::Utf32::toUtf8(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

sf::String FromStoredText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return sf::String::fromUtf8(bytes.begin(), bytes.end());
    std::basic_string<sf::Uint32> wide;
    wide.reserve(bytes.size());
    // A Latin-1 byte's value is its code point, so 0xE9 becomes U+00E9.
    for (char c : bytes) wide.push_back(static_cast<unsigned char>(c));
    return sf::String(wide);
}

std::string AsUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // Bytes 0x80..0xFF become two-byte UTF-8: c >> 6 is 2 or 3, so the lead byte is C2 or
            // C3; 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Hex(const std::uint8_t* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first: 0xA5 gives "a5".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace rux
