// Code editor files: any bytes read as the editor reads a shader or script (UTF-8, carriage
// returns dropped), coloured as Lua and GLSL, then edited by a script taken from the same
// bytes. After every edit the line table must match the text; undoing everything must give
// the text back as it was read.
#include "code/SourceCode.hpp"
#include "code/TextFind.hpp"
#include "code/Utf8.hpp"
#include "level/Graphics.hpp"

#include <SFML/System/MemoryInputStream.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// Aborts on a failed condition, so the fuzzer records the input as a crash.
void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Checks the line table against the text after each load or edit, along with the cursor and
// selection bounds and each line's comment state.
void CheckLines(const rux::SourceCode& code) {
    const std::u32string& text = code.getSourceCode();
    // One line per '\n' plus one, so "a\nb" must have two lines.
    Check(code.getLineCount() == 1 + static_cast<int>(std::count(text.begin(), text.end(), U'\n')));
    Check(text.find(U'\r') == std::u32string::npos);
    int start = 0;
    for (int i = 0; i < code.getLineCount(); ++i) {
        Check(code.lineStart(i) == start);
        const int end = code.lineEnd(i);
        Check(end <= code.length() && (i + 1 == code.getLineCount() || text[static_cast<std::size_t>(end)] == U'\n'));
        start = end + 1;
    }
    const int cursor = code.getOnCharacterIndex();
    Check(cursor >= 0 && cursor <= code.length() && code.getLineY() == code.getCharacterLineIndex(cursor));
    Check(code.getSelectBoxStartChar() >= 0 && code.getSelectBoxStartChar() <= code.length());
    Check(code.getSelectBoxEndChar() >= 0 && code.getSelectBoxEndChar() <= code.length());
    // A line's stored start-in-comment state must follow from the line before it and that line's
    // own state, so an edit cannot leave a later line's colouring stale.
    for (int line = 0; line + 1 < code.getLineCount(); ++line) {
        const auto a = static_cast<std::size_t>(code.lineStart(line));
        const std::u32string_view view(text.data() + a, static_cast<std::size_t>(code.lineEnd(line)) - a);
        Check(rux::LineEndsInComment(code.getCodeLanguage(), view, code.startsInComment(line)) ==
              code.startsInComment(line + 1));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression sets headless mode once per process, through the static's
    // initialisation.
    static const bool headless = (rux::Graphics::setHeadless(true), true);
    static const sf::Font font;
    (void)headless;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::u32string decoded;
    // Only input that decodes as UTF-8 must re-encode to the same bytes; other input skips this
    // check.
    if (rux::DecodeUtf8(bytes, decoded))
        Check(rux::EncodeUtf8(decoded) == bytes);

    rux::SourceCode code(font);
    // Odd sizes are coloured as Lua and even sizes as GLSL, so both languages are reached.
    code.setCodeLanguage(size % 2 ? rux::CodeLanguage::Lua : rux::CodeLanguage::GLSL);
    sf::MemoryInputStream in;
    in.open(data, size);
    code.loadCode(in, false);
    const std::u32string original = code.getSourceCode();
    CheckLines(code);

    // The edit script: each byte of the input picks an operation, the next ones its place.
    code.setFindCheck(true);
    // Bytes past the input's end read as 0, so the last triple may be short.
    const auto at = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t(0); };
    // The script has at most 16 operations, one for each 3-byte triple among the first 48 bytes.
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 48); i += 3) {
        // For example, bytes 5 and 1 give 5 | 256 = 261; with 9 characters of text, 261 % 10 = 1.
        const int place = (at(i + 1) | at(i + 2) << 8) % (code.length() + 1);
        // Taking the start modulo the original's size plus one keeps substr from throwing; the
        // piece is at most 7 characters.
        const std::u32string piece = original.substr(static_cast<std::size_t>(place) % (original.size() + 1), at(i + 2) % 8);
        switch (at(i) % 12) {
        case 0: code.setCursorOffset(place); break;
        case 1: code.InsertChars(piece.empty() ? U"\n" : piece); break;
        case 2: code.RemoveChars(at(i + 1) % 9); break;
        case 3: code.Select(place, code.getOnCharacterIndex()); break;
        case 4: code.RemoveSelectedCharacters(); break;
        case 5: code.SwapLinesUp(); break;
        case 6: code.SwapLinesDown(); break;
        case 7: code.DuplicateLine(); break;
        case 8:
            code.findKeywordOccurrences(piece);
            if (code.ReplaceAll(U"ab\n") > 0)
                Check(rux::FindAll(code.getSourceCode(), piece, false).size() <= code.getSourceCode().size());
            break;
        case 9:
            code.findKeywordOccurrences(piece);
            code.findSelectNext();
            code.ReplaceOne(piece + piece);
            break;
        case 10: code.Undo(); break;
        default: code.Redo(); break;
        }
        CheckLines(code);
    }
    // Undo is repeated until it reports nothing left, and the line table is checked at each step.
    while (code.Undo())
        CheckLines(code);
    Check(code.getSourceCode() == original);
    return 0;
}
