/*
 * Converts between UTF-8 bytes and code-point strings. Decoding checks each lead byte and gathers
 * its continuation bytes. It writes U+FFFD for cut-off, overlong, surrogate and out-of-range
 * results. Encoding writes the shortest byte form of each code point.
 */
#include "code/Utf8.hpp"

namespace rux {

namespace {
constexpr char32_t c_replacement = 0xFFFD;

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }
} // namespace

bool DecodeUtf8(std::string_view bytes, std::u32string& out, std::size_t* badOffset) {
    out.clear();
    // Each code point takes at least one byte, so the byte count bounds the output size.
    out.reserve(bytes.size());
    bool valid = true;
    const auto bad = [&](std::size_t at) {
        if (valid && badOffset)
            *badOffset = at;
        valid = false;
        out.push_back(c_replacement);
    };
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // C0 and C1 are left out as lead bytes because they could only start overlong two-byte
        // forms.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07, minimum = 0x10000;
        } else {
            bad(i++);
            continue;
        }
        std::size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The minimum catches overlong forms, e.g. E0 80 80 gives 0, which is below 0x800.
        // IsScalar catches surrogates and values past U+10FFFF.
        if (k < len || cp < minimum || !IsScalar(cp)) {
            // Resynchronise after the bytes that looked like a sequence.
            bad(i);
            // Skips the lead byte and the continuation bytes read so far, with one U+FFFD for all
            // of them: E2 82 41 gives U+FFFD and then 'A'.
            i += k;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return valid;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (!IsScalar(c))
            c = c_replacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // E.g. U+20AC gives E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace rux
