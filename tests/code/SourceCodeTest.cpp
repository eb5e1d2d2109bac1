// The text engine: line table, edits, cursor, word skips, selection, line operations, files.
#include "CodeTest.hpp"

#include "code/Utf8.hpp"

#include <SFML/System/FileInputStream.hpp>
#include <SFML/System/MemoryInputStream.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using codetest::Buffer;
using codetest::Lines;
using rux::SourceCode;
namespace fs = std::filesystem;

using codetest::ReadFile;
// Each case gives a text and the first index of each of its lines. A line starts right after every
// line feed, so "ab\ncd\n\ne" has starts 0, 3, 6 and 7, and the empty text still has one line, at
// 0.
TEST(SourceCodeLines, TableFollowsTheText) {
    struct Case {
        std::u32string text;
        std::vector<int> starts;  // first index of every line
    } cases[] = {
        {U"", {0}}, {U"a", {0}}, {U"a\n", {0, 2}}, {U"a\nb", {0, 2}}, {U"\n\n", {0, 1, 2}}, {U"ab\ncd\n\ne", {0, 3, 6, 7}},
    };
    for (const Case& c : cases) {
        const auto code = Buffer(c.text);
        // ASSERT ends the test at the first wrong count, so the loop below never asks for a start
        // the table lacks.
        ASSERT_EQ(code->getLineCount(), static_cast<int>(c.starts.size())) << codetest::Narrow(c.text);
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(code->lineStart(static_cast<int>(i)), c.starts[i]);
        // Every index maps to the line whose range holds it; the end to the last line.
        for (int index = 0; index <= code->length(); ++index) {
            const int line = code->getCharacterLineIndex(index);
            EXPECT_LE(code->lineStart(line), index);
            EXPECT_TRUE(line + 1 == code->getLineCount() || index < code->lineStart(line + 1));
        }
        // Indexes outside 0 to length, both ends included, give -1 rather than a clamped line.
        EXPECT_EQ(code->getCharacterLineIndex(-1), -1);
        EXPECT_EQ(code->getCharacterLineIndex(code->length() + 1), -1);
    }
}

TEST(SourceCodeEdits, InsertRemoveAndTheLineTable) {
    using Op = std::function<void(SourceCode&)>;
    struct Case {
        const char* name;
        std::u32string text;
        int cursor;
        Op op;
        std::u32string expected;
        int expectedCursor;
        int expectedLine;
    } cases[] = {
        {"insert in a line", U"ac", 1, [](SourceCode& c) { c.InsertChars(U"b"); }, U"abc", 2, 0},
        {"insert splits lines", U"ad", 1, [](SourceCode& c) { c.InsertChars(U"b\nc"); }, U"ab\ncd", 4, 1},
        {"newline at the end", U"a", 1, [](SourceCode& c) { c.InsertNewline(); }, U"a\n", 2, 1},
        {"carriage returns never enter", U"", 0, [](SourceCode& c) { c.InsertChars(U"a\r\nb\r"); }, U"a\nb", 3, 1},
        {"backspace joins lines", U"a\nb", 2, [](SourceCode& c) { c.RemoveChars(1); }, U"ab", 1, 0},
        {"backspace stops at 0", U"ab", 1, [](SourceCode& c) { c.RemoveChars(5); }, U"b", 0, 0},
        {"multi-byte characters count once", U"ä€😀x", 3, [](SourceCode& c) { c.RemoveChars(1); }, U"ä€x", 2, 0},
        {"remove selection, end lower", U"abcdef", 1,
         [](SourceCode& c) { c.Select(4, 1); c.RemoveSelectedCharacters(); }, U"aef", 1, 0},
        {"remove selection over lines", U"ab\ncd\nef", 0,
         [](SourceCode& c) { c.Select(1, 7); c.RemoveSelectedCharacters(); }, U"af", 1, 0},
        {"duplicate the only line", U"x", 0, [](SourceCode& c) { c.DuplicateLine(); }, U"x\nx", 3, 1},
        {"duplicate a first line", U"a\nb", 0, [](SourceCode& c) { c.DuplicateLine(); }, U"a\na\nb", 3, 1},
        {"duplicate an empty last line", U"a\n", 2, [](SourceCode& c) { c.DuplicateLine(); }, U"a\n\n", 3, 2},
        {"up on the last line", U"a\nb", 3, [](SourceCode& c) { c.SwapLinesUp(); }, U"b\na", 1, 0},
        {"down on the first line", U"a\nb", 0, [](SourceCode& c) { c.SwapLinesDown(); }, U"b\na", 2, 1},
        {"up on line 0 does nothing", U"a\nb", 0, [](SourceCode& c) { c.SwapLinesUp(); }, U"a\nb", 0, 0},
        {"down on the last line does nothing", U"a\nb", 2, [](SourceCode& c) { c.SwapLinesDown(); }, U"a\nb", 2, 1},
        {"a selected block moves up", U"x\nab\ncd\ny", 4,
         [](SourceCode& c) { c.Select(3, 6); c.SwapLinesUp(); }, U"ab\ncd\nx\ny", 4, 1},
        {"a selected block moves down", U"x\nab\ncd\ny", 4,
         [](SourceCode& c) { c.Select(3, 6); c.SwapLinesDown(); }, U"x\ny\nab\ncd", 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto code = Buffer(c.text, c.cursor);
        c.op(*code);
        EXPECT_EQ(code->getSourceCode(), c.expected);
        EXPECT_EQ(code->getOnCharacterIndex(), c.expectedCursor);
        EXPECT_EQ(code->getLineY(), c.expectedLine);
        // The table agrees with a fresh build from the same text.
        const auto fresh = Buffer(code->getSourceCode(), code->getOnCharacterIndex());
        EXPECT_FLOAT_EQ(code->getLineX(), fresh->getLineX());
        ASSERT_EQ(code->getLineCount(), fresh->getLineCount());
        for (int i = 0; i < fresh->getLineCount(); ++i)
            EXPECT_EQ(code->lineStart(i), fresh->lineStart(i));
        EXPECT_FLOAT_EQ(code->getMaxLineWidth(), fresh->getMaxLineWidth());
        // An edit that changed the text must raise the changed flag. Cases that leave the text as
        // it was, such as a swap on the edge line, may leave the flag either way.
        EXPECT_TRUE(code->fileHasChanged() || c.expected == c.text);
    }
}

// The selection 4 to 7 runs from the end of "ab" to the end of "cd". After the swap it is 2 to 5,
// the same columns in the same lines.
TEST(SourceCodeEdits, MovedBlockKeepsColumnsAndSelection) {
    const auto code = Buffer(U"x\nab\ncd\ny", 7);
    code->Select(4, 7);
    code->SwapLinesUp();
    // "ab\ncd" moved up by the length of "x" plus its line feed.
    EXPECT_EQ(code->getSelectBoxStartChar(), 2);
    EXPECT_EQ(code->getSelectBoxEndChar(), 5);
    EXPECT_TRUE(code->isBoxSelectActive());
}

// The count is the number of characters one Ctrl+arrow step passes over from the cursor, looking
// left when backward is set. Going forward from 0 in "foo bar", it stops at the end of "foo" after
// 3. From 1 in "a==b", the two equal signs count as one run, while "=-" stops after one.
TEST(SourceCodeCursor, WordSkipCounts) {
    struct Case {
        std::u32string text;
        int cursor;
        bool backward;
        int count;
    } cases[] = {
        {U"foo bar", 7, true, 3},      // Ctrl+Left after "bar" stops before it
        {U"x    ", 5, true, 4},        // a run of spaces is one unit
        {U"ab\ncd", 3, true, 1},       // at a line start only the line feed
        {U"abc", 3, true, 2},          // index 0 is never examined
        {U"abc", 2, true, 1},
        {U"foo bar", 0, false, 3},
        {U"a==b", 1, false, 2},        // a repeated non-word character
        {U"a=-b", 1, false, 1},
        {U"ab\ncd", 2, false, 1},
        {U"ab", 2, false, 0},          // nothing to skip at the end
    };
    for (const Case& c : cases) {
        const auto code = Buffer(c.text, c.cursor);
        EXPECT_EQ(code->CountCtrlSameChars(c.backward), c.count) << codetest::Narrow(c.text) << " at " << c.cursor;
    }
}

TEST(SourceCodeCursor, HitTestPicksTheNearestBoundary) {
    const auto code = Buffer(U"abcd\nxy\n\tz");
    const float w = code->getCharSizeX(U'a');
    const float row = static_cast<float>(code->getLineSize());
    struct Case {
        sf::Vector2f point;
        int index;
    } cases[] = {
        {{-50, 1}, 0},                 // left of the text: the line start
        {{w * 1.4f, 1}, 1},
        {{w * 1.6f, 1}, 2},
        {{w * 40, 1}, 4},              // past the line end: before the line feed
        {{w * 0.6f, row * 1.5f}, 6},
        {{w * 3.9f, row * 2.5f}, 9},   // the tab counts four spaces
        {{w, row * 50}, 8},            // below the text: the last line
        {{w, -row * 5}, 1},            // above it: the first line
    };
    for (const Case& c : cases) {
        float x = 0;
        int line = 0, index = 0;
        // Line, x and index all come back through the references. The line must match the one the
        // line table gives for that index.
        code->CalculateCharPosForPos(c.point, x, line, index);
        EXPECT_EQ(index, c.index) << c.point.x << "," << c.point.y;
        EXPECT_EQ(line, code->getCharacterLineIndex(index));
    }
}

// Word selection spans a run that takes in underscores and digits, so at 6 in "foo bar_1 baz" it
// takes "bar_1", 4 to 9. Line selection takes the cursor's line without its line feed: at 4 in
// "ab\ncde\nfg" that is 3 to 6. In every case the cursor ends at the selection's end.
TEST(SourceCodeSelection, WordAndLineSelection) {
    struct Case {
        std::u32string text;
        int cursor;
        bool line;
        int from, to;
    } cases[] = {
        {U"foo bar_1 baz", 6, false, 4, 9},
        {U"foo bar", 3, false, 0, 3},   // at a word's end
        {U"a + b", 2, false, 2, 3},     // not in a word: the character at the cursor
        {U"a +\nb", 3, false, 2, 3},    // before a line feed: the character before
        {U"ab\ncde\nfg", 4, true, 3, 6},
        {U"ab\nxyz", 4, true, 3, 6},    // a last line is taken whole
    };
    for (const Case& c : cases) {
        const auto code = Buffer(c.text, c.cursor);
        c.line ? code->SelectLineOnCursor() : code->SelectWordOnCursor();
        EXPECT_TRUE(code->isBoxSelectActive());
        EXPECT_EQ(code->getSelectBoxStartChar(), c.from) << codetest::Narrow(c.text);
        EXPECT_EQ(code->getSelectBoxEndChar(), c.to) << codetest::Narrow(c.text);
        EXPECT_EQ(code->getOnCharacterIndex(), c.to);
    }
}

// Loading turns each CR LF into a line feed and decodes the multi-byte characters, and the
// trailing line feed gives a third, empty line. A fresh load leaves the buffer unchanged. The
// inserted "x" lands at index 0, so the cursor starts at the front after a load.
TEST(SourceCodeFiles, LoadDropsCarriageReturnsAndSavesUtf8Atomically) {
    const std::string bytes = "a\r\nb \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\r\n";
    sf::MemoryInputStream in;
    in.open(bytes.data(), bytes.size());
    auto code = Buffer(U"");
    std::string error;
    ASSERT_TRUE(code->loadCode(in, false, &error)) << error;
    EXPECT_EQ(code->getSourceCode(), U"a\nb ä€😀\n");
    EXPECT_EQ(code->getLineCount(), 3);
    EXPECT_FALSE(code->fileHasChanged());

    // The process id keeps the file name apart from other runs of this test in the same folder.
    const fs::path file = "saved-" + std::to_string(::getpid()) + ".glsl";
    code->InsertChars(U"x");
    ASSERT_TRUE(code->fileHasChanged());
    ASSERT_TRUE(code->saveCode(file, &error)) << error;
    EXPECT_FALSE(code->fileHasChanged());
    // The saved bytes are the loaded ones with the carriage returns gone and "x" in front.
    EXPECT_EQ(ReadFile(file), "xa\nb \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\n");
    fs::remove(file);
}

// The byte at offset 3 is not followed by a valid continuation, so the error names that offset.
// The load still fails, but it keeps the text, with a replacement character for each bad spot and
// the "(" left as it was.
TEST(SourceCodeFiles, BadUtf8IsReportedAndShown) {
    const std::string bytes = "ok\n\xC3(\xFF";
    sf::MemoryInputStream in;
    in.open(bytes.data(), bytes.size());
    auto code = Buffer(U"");
    std::string error;
    EXPECT_FALSE(code->loadCode(in, false, &error));
    EXPECT_NE(error.find("offset 3"), std::string::npos) << error;
    EXPECT_EQ(code->getSourceCode(), U"ok\n\uFFFD(\uFFFD");
}

// Mode 0500 makes the folder read-only, so the save must fail, report an error, keep the changed
// flag and leave the old file's bytes alone. The mode goes back to 0700 before any check, so the
// folder can still be removed at the end.
TEST(SourceCodeFiles, FailedSaveKeepsTheChangedFlagAndTheFile) {
    const fs::path folder = "locked-" + std::to_string(::getpid());
    fs::create_directories(folder);
    std::ofstream(folder / "a.lua", std::ios::binary) << "old";
    ::chmod(folder.c_str(), 0500);
    auto code = Buffer(U"new");
    code->InsertChars(U"!");
    std::string error;
    const bool saved = code->saveCode(folder / "a.lua", &error);
    ::chmod(folder.c_str(), 0700);
    if (::geteuid() != 0) {  // root writes anywhere
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(code->fileHasChanged());
        EXPECT_EQ(ReadFile(folder / "a.lua"), "old");
    }
    // A folder in the way of the file fails for root too.
    code->InsertChars(U"?");
    EXPECT_FALSE(code->saveCode(folder, &error));
    // The failed save leaves the extra edit counted as unsaved.
    EXPECT_TRUE(code->fileHasChanged());
    fs::remove_all(folder);
}

// DecodeUtf8 returns whether all bytes were valid and writes one replacement character for each
// bad spot. It stores the offset of the first bad byte. The two-byte overlong case gives two
// replacements, one per byte, while the three-byte case starting at offset 1 gives one.
TEST(Utf8, DecodeAndEncode) {
    struct Case {
        std::string bytes;
        std::u32string text;
        bool valid;
        std::size_t bad;
    } cases[] = {
        {"", U"", true, 0},
        {"a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", U"aä€😀", true, 0},
        {"\xC0\x80", U"\uFFFD\uFFFD", false, 0},          // overlong lead byte
        {"a\xE0\x80\x80", U"a\uFFFD", false, 1},          // overlong three bytes
        {"\xED\xA0\x80z", U"\uFFFDz", false, 0},          // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD", false, 0},        // past U+10FFFF
        {"ab\xE2\x82", U"ab\uFFFD", false, 2},            // cut off at the end
        {"\x80x", U"\uFFFDx", false, 0},                  // stray continuation byte
    };
    for (const Case& c : cases) {
        std::u32string out;
        // 99 is no expected offset, so a decoder that fails without writing the offset cannot
        // pass.
        std::size_t bad = 99;
        EXPECT_EQ(rux::DecodeUtf8(c.bytes, out, &bad), c.valid);
        EXPECT_EQ(out, c.text);
        if (c.valid) {
            // Valid input must come back byte for byte from EncodeUtf8.
            EXPECT_EQ(rux::EncodeUtf8(out), c.bytes);
        } else {
            EXPECT_EQ(bad, c.bad);
        }
    }
    // Encoding writes a lone surrogate as the replacement character's bytes, and U+10FFFF, the
    // highest code point, in its four-byte form.
    EXPECT_EQ(rux::EncodeUtf8(std::u32string(1, char32_t(0xD800)) + U"\U0010FFFF"), "\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}
