// Finding and replacing: the search itself, moving between matches, replacing one and all,
// and what replacing does to the selection and the undo history.
#include "CodeTest.hpp"

#include "code/TextFind.hpp"

using codetest::Buffer;

TEST(Find, Matches) {
    struct Case {
        std::u32string text, needle;
        bool caseSensitive, wholeWord;
        std::vector<int> hits;
    } cases[] = {
        {U"xAbab", U"ab", false, false, {1, 3}},
        {U"xAbab", U"ab", true, false, {3}},
        {U"aaa", U"aa", true, false, {0, 1}},   // overlapping matches all count
        {U"abc", U"", true, false, {}},
        {U"ab", U"abc", true, false, {}},
        {U"ÄäÄ", U"ä", false, false, {1}},      // only ASCII letters fold
        {U"tint tinted x_tint Tint", U"tint", false, true, {0, 19}},
        {U"tint tinted x_tint Tint", U"tint", true, true, {0}},
        {U"a.b(a)", U"a", true, true, {0, 4}},  // punctuation ends a word
        {U"a+b a+bc", U"a+b", true, true, {0}}, // the ends of the match decide
    };
    for (const auto& c : cases)
        EXPECT_EQ(rux::FindAll(c.text, c.needle, c.caseSensitive, c.wholeWord), c.hits) << codetest::Narrow(c.needle);
}

TEST(Find, NextAndPreviousWrap) {
    const auto code = Buffer(U"ab ab ab");
    code->setFindCheck(true);
    code->findKeywordOccurrences(U"ab");
    ASSERT_EQ(code->getOccurrences().size(), 3u);
    EXPECT_EQ(code->getOnOccurrence(), -1);
    code->findSelectPrevious();
    EXPECT_EQ(code->getOnOccurrence(), 2);  // previous before the first is the last
    EXPECT_EQ(code->getOnCharacterIndex(), 6);
    EXPECT_TRUE(code->hasFindSearchChanged());
    code->findSelectNext();
    EXPECT_EQ(code->getOnOccurrence(), 0);  // next after the last is the first
    // Edits keep the matches current while find is on, and stop doing so when it is off.
    code->setCursorOffset(0);
    code->InsertChars(U"ab");
    EXPECT_EQ(code->getOccurrences().size(), 4u);
    code->setFindCheck(false);
    code->InsertChars(U"ab");
    EXPECT_TRUE(code->getOccurrences().empty());
    EXPECT_EQ(code->getOnOccurrence(), -1);
}

TEST(Find, ReplaceAllTakesEachMatchCountedAtTheStartOnce) {
    struct Case {
        std::u32string text, needle, replacement, expected;
        int count;
    } cases[] = {
        {U"aaa", U"a", U"aa", U"aaaaaa", 3},
        {U"xa", U"a", U"bab", U"xbab", 1},
        {U"aaaa", U"aa", U"b", U"bb", 2},      // overlapping matches: from the left
        {U"a.b.c", U".", U"", U"abc", 2},
        {U"Ab ab", U"ab", U"cd", U"cd cd", 2}, // case ignored
        {U"x xy x", U"x", U"z", U"z xy z", 2}, // whole words only
    };
    for (const auto& c : cases) {
        const auto code = Buffer(c.text);
        code->setWholeWord(c.needle == U"x");
        code->setFindCheck(true);
        code->findKeywordOccurrences(c.needle);
        EXPECT_EQ(code->ReplaceAll(c.replacement), c.count);
        EXPECT_EQ(code->getSourceCode(), c.expected);
        // One undo takes it all back.
        EXPECT_TRUE(code->Undo());
        EXPECT_EQ(code->getSourceCode(), c.text);
    }
}

TEST(Find, ReplaceOneMovesToTheFollowingMatch) {
    const auto code = Buffer(U"a a a");
    code->setFindCheck(true);
    code->findKeywordOccurrences(U"a");
    code->findSelectNext();
    code->ReplaceOne(U"xa");  // holds the find text: never replaced again
    EXPECT_EQ(code->getSourceCode(), U"xa a a");
    EXPECT_EQ(code->getOccurrences()[static_cast<std::size_t>(code->getOnOccurrence())], 3);
    code->ReplaceOne(U"b");
    code->ReplaceOne(U"b");
    EXPECT_EQ(code->getSourceCode(), U"xa b b");
    EXPECT_EQ(code->getOnOccurrence(), 0);  // wraps to the one left
}

TEST(Find, ReplacingClampsTheSelection) {
    // A selection to the end of a text that then shrinks must not point past it.
    const auto code = Buffer(U"aaaa bbbb");
    code->Select(5, 9);
    code->setFindCheck(true);
    code->findKeywordOccurrences(U"a");
    code->ReplaceAll(U"");
    EXPECT_EQ(code->getSourceCode(), U" bbbb");
    EXPECT_EQ(code->getSelectBoxStartChar(), 1);
    EXPECT_EQ(code->getSelectBoxEndChar(), 5);
    code->findKeywordOccurrences(U"bbbb");
    code->findSelectNext();
    code->ReplaceOne(U"");
    EXPECT_LE(code->getSelectBoxEndChar(), code->length());
    EXPECT_LE(code->getSelectBoxStartChar(), code->length());
    code->CopySelected();  // reads the selected range: must stay inside the text
}
