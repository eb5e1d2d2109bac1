#pragma once
// Searching and replacing in a code-point text, free of any window.
#include <string>
#include <string_view>
#include <vector>

namespace rux {

// Start index of every match, overlapping ones included ("aa" in "aaa" gives 0 and 1).
// Without case sensitivity ASCII letters compare folded to lower case. With whole words a
// match counts only where no word character (letters, digits, '_') touches it on either side.
std::vector<int> FindAll(std::u32string_view text, std::u32string_view needle, bool caseSensitive,
                         bool wholeWord = false);

// Every match replaced, taking matches from the left and never one that overlaps a match
// already taken, so text put in by a replacement is never replaced again. The result is one
// edit: the old text's [first, oldEnd) becomes `text`.
struct ReplaceAllResult {
    std::u32string text;
    int count = 0;  // replacements made
    int first = 0;  // start of the first replaced match
    int oldEnd = 0; // end of the last replaced match
};
ReplaceAllResult ReplaceAll(std::u32string_view text, const std::vector<int>& matches, int needleLength,
                            std::u32string_view replacement);

} // namespace rux
