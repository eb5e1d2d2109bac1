#pragma once
// The code editor's text is code points; files are UTF-8 without byte-order mark.
#include <cstddef>
#include <string>
#include <string_view>

namespace rux {

// Decodes bytes into out. Malformed sequences (stray continuation bytes, overlong forms,
// surrogates, values past U+10FFFF, a cut-off tail) become U+FFFD each, so out always holds
// something to show. Returns false when there was any such sequence; *badOffset (when given)
// is then the byte offset of the first one.
bool DecodeUtf8(std::string_view bytes, std::u32string& out, std::size_t* badOffset = nullptr);

// Code points that are not Unicode scalar values are written as U+FFFD.
std::string EncodeUtf8(std::u32string_view text);

} // namespace rux
