// Find and replace over the whole text.
#include "code/SourceCode.hpp"

#include "code/TextFind.hpp"

#include <algorithm>

namespace rux {

// Turning find off drops the match list and the current match; the revision is bumped whichever
// way the flag goes.
void SourceCode::setFindCheck(bool active) {
    findActive = active;
    if (!active) {
        occurrences.clear();
        currentOccurrence = -1;
    }
    ++revision;
}

// Does nothing while find is off, so the needle is not stored then; RefreshFind and both replace
// paths read findText later.
void SourceCode::findKeywordOccurrences(std::u32string_view needle) {
    if (!findActive)
        return;
    findText = needle;
    RefreshFind();
}

void SourceCode::RefreshFind() {
    if (!findActive)
        return;
    occurrences = FindAll(text, findText, caseSensitive, wholeWord);
    // Keeps currentOccurrence within [-1, size - 1] when the list shrinks: with 3 matches left, 5
    // becomes 2, and with none it becomes -1.
    currentOccurrence = std::min(std::max(currentOccurrence, -1), static_cast<int>(occurrences.size()) - 1);
    ++revision;
}

// Leaves currentOccurrence as it is; findShowCurrent and ReplaceOne check it against the list
// before using it.
void SourceCode::clearHighlights() {
    occurrences.clear();
    ++revision;
}

void SourceCode::findSelectNext() {
    if (occurrences.empty())
        return;
    // Steps forward with wrap-around: -1 goes to 0, and with 3 matches 2 goes back to 0.
    currentOccurrence = (currentOccurrence + 1) % static_cast<int>(occurrences.size());
    setCursorOffset(occurrences[static_cast<std::size_t>(currentOccurrence)]);
    findMoved = true;
}

void SourceCode::findSelectPrevious() {
    if (occurrences.empty())
        return;
    currentOccurrence = currentOccurrence <= 0 ? static_cast<int>(occurrences.size()) - 1 : currentOccurrence - 1;
    setCursorOffset(occurrences[static_cast<std::size_t>(currentOccurrence)]);
    findMoved = true;
}

void SourceCode::findShowCurrent() {
    if (currentOccurrence < 0 || currentOccurrence >= static_cast<int>(occurrences.size()))
        return;
    setCursorOffset(occurrences[static_cast<std::size_t>(currentOccurrence)]);
    findMoved = true;
}

// Removes findText.size() characters at match n, so the list must come from a search for the
// current findText; read-only text or an n outside the list changes nothing.
void SourceCode::replaceKeywordOccurrence(int n, std::u32string_view replacement) {
    if (readOnly || n < 0 || n >= static_cast<int>(occurrences.size()))
        return;
    const int start = occurrences[static_cast<std::size_t>(n)];
    BeginEdit();
    setCursorOffset(start + static_cast<int>(findText.size()));
    RemoveChars(static_cast<int>(findText.size()));
    InsertChars(replacement);
    EndEdit();
}

void SourceCode::ReplaceOne(std::u32string_view replacement) {
    if (currentOccurrence < 0 || currentOccurrence >= static_cast<int>(occurrences.size()))
        return;
    // Where the inserted text ends, computed from the match start before the edit: a match at 10
    // replaced by "xyz" gives 13.
    const int after = occurrences[static_cast<std::size_t>(currentOccurrence)] + static_cast<int>(replacement.size());
    replaceKeywordOccurrence(currentOccurrence, replacement);
    if (occurrences.empty())
        return;
    // The next match is the first one after the inserted text, so a replacement that holds
    // the find text is never replaced again.
    const auto next = std::lower_bound(occurrences.begin(), occurrences.end(), after);
    // Needs occurrences in ascending order; when none starts at or past `after`, the choice wraps
    // to the first match.
    currentOccurrence = next == occurrences.end() ? 0 : static_cast<int>(next - occurrences.begin());
}

int SourceCode::ReplaceAll(std::u32string_view replacement) {
    if (readOnly || occurrences.empty() || findText.empty())
        return 0;
    const ReplaceAllResult r = rux::ReplaceAll(text, occurrences, static_cast<int>(findText.size()), replacement);
    BeginEdit();
    // One ReplaceRange over [first, oldEnd) makes all replacements a single edit, and the cursor
    // lands just after the new text.
    ReplaceRange(r.first, r.oldEnd - r.first, r.text);
    setCursorIndexRaw(r.first + static_cast<int>(r.text.size()));
    EndEdit();
    return r.count;
}

} // namespace rux
