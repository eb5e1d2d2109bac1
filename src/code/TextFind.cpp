/*
 * Finds every start index of a needle in code-point text, optionally ignoring ASCII case or
 * requiring whole words, and turns such a list into one combined replacement. FindAll yields
 * indices in ascending order, which ReplaceAll relies on to skip matches overlapping one already
 * taken.
 */
#include "code/TextFind.hpp"

#include "code/Highlight.hpp"

namespace rux {

namespace {
char32_t Fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
} // namespace

std::vector<int> FindAll(std::u32string_view text, std::u32string_view needle, bool caseSensitive, bool wholeWord) {
    std::vector<int> hits;
    const std::size_t m = needle.size();
    if (m == 0 || m > text.size())
        return hits;
    const auto add = [&](std::size_t at) {
        const bool alone = (at == 0 || !IsWordChar(text[at - 1])) && (at + m == text.size() || !IsWordChar(text[at + m]));
        if (!wholeWord || alone)
            hits.push_back(static_cast<int>(at));
    };
    if (caseSensitive) {
        // Restarting the search one past each hit, not past its end, keeps overlapping matches.
        for (std::size_t at = text.find(needle); at != std::u32string_view::npos; at = text.find(needle, at + 1))
            add(at);
        return hits;
    }
    std::u32string folded(needle);
    for (char32_t& c : folded)
        c = Fold(c);
    const char32_t first = folded[0];
    // last = text.size() - m cannot wrap because m <= text.size() was checked, so i + k stays
    // inside text.
    for (std::size_t i = 0, last = text.size() - m; i <= last; ++i) {
        if (Fold(text[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < m && Fold(text[i + k]) == folded[k])
            ++k;
        if (k == m)
            add(i);
    }
    return hits;
}

ReplaceAllResult ReplaceAll(std::u32string_view text, const std::vector<int>& matches, int needleLength,
                            std::u32string_view replacement) {
    ReplaceAllResult r;
    std::size_t copied = 0;
    for (int start : matches) {
        const auto at = static_cast<std::size_t>(start);
        // Skips a match that starts before the end of the last one taken: "aa" in "aaaa" found at
        // 0, 1 and 2, replaced by "b", takes 0 and 2 and gives "bb".
        if (start < 0 || at < copied || at + static_cast<std::size_t>(needleLength) > text.size())
            continue;
        if (r.count++ == 0) {
            r.first = start;
            copied = at;
        }
        r.text.append(text.substr(copied, at - copied));
        r.text.append(replacement);
        copied = at + static_cast<std::size_t>(needleLength);
        r.oldEnd = static_cast<int>(copied);
    }
    return r;
}

} // namespace rux
