// The text, its line table and metrics, the cursor and the selection.
#include "code/SourceCode.hpp"

#include "code/Utf8.hpp"
#include "level/AtomicFile.hpp"
#include "level/Graphics.hpp"

#include <algorithm>
#include <cmath>

namespace rux {

namespace {
// Every '\r' is dropped, not only those of CRLF pairs. The text never holds one, so a save writes
// only line feeds.
std::u32string WithoutCarriageReturns(std::u32string_view in) {
    std::u32string out;
    out.reserve(in.size());
    for (char32_t c : in)
        if (c != U'\r')
            out.push_back(c);
    return out;
}
} // namespace

SourceCode::SourceCode(const sf::Font& f) : font(f) { ResetMetrics(); }

// --- files ---------------------------------------------------------------------------------------

bool SourceCode::loadCode(sf::InputStream& stream, bool ro, std::string* error) {
    // The whole stream is read into memory. A negative size or a failed seek counts as unreadable,
    // and an empty stream is readable without any read call.
    std::string bytes;
    const sf::Int64 size = stream.getSize();
    bool readable = size >= 0 && stream.seek(0) == 0;
    if (readable && size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        readable = stream.read(bytes.data(), size) == size;
    }
    std::u32string decoded;
    std::size_t bad = 0;
    const bool valid = readable && DecodeUtf8(bytes, decoded, &bad);
    // Text that is not valid UTF-8 is still loaded as decoded, and the call returns false.
    // Unreadable input loads an empty text.
    loadText(readable ? decoded : std::u32string(), ro);
    if (error && !readable)
        *error = "the file could not be read";
    else if (error && !valid)
        *error = "the file is not valid UTF-8 (first bad byte at offset " + std::to_string(bad) + ")";
    return valid;
}

void SourceCode::loadText(std::u32string_view newText, bool ro) {
    // The order matters here: the line table must exist before comment states, cursor line and x
    // are computed from it. Clearing the history afterwards makes the loaded text the saved state;
    // callers call markUnsaved on the history when it should not be.
    text = WithoutCarriageReturns(newText);
    readOnly = ro;
    selectionActive = false;
    selectionStart = selectionEnd = 0;
    RebuildLines();
    UpdateComments(0, getLineCount() - 1);
    setCursorIndexRaw(0);
    RefreshFind();
    history.Clear();
}

std::string SourceCode::getSourceUtf8() const { return EncodeUtf8(text); }

bool SourceCode::saveCode(const std::filesystem::path& path, std::string* error) {
    if (!WriteFileAtomically(path, EncodeUtf8(text), error))
        return false;
    // On a failed write, the saved mark stays where it was.
    history.markSaved();
    ++revision;
    return true;
}

void SourceCode::setFocus(bool f) {
    if (focus != f)
        ++revision;
    focus = f;
}

void SourceCode::setCodeLanguage(CodeLanguage lang) {
    language = lang;
    // Every flag is recomputed under the new language's markers. The full range makes
    // UpdateComments visit every line.
    for (Line& line : lines)
        line.startsInComment = false;
    UpdateComments(0, getLineCount() - 1);
    MarkAllDirty();
}

void SourceCode::setPalette(const CodePalette& p) {
    palette = p;
    MarkAllDirty();
}

// --- metrics -------------------------------------------------------------------------------------

const SourceCode::GlyphInfo& SourceCode::glyph(char32_t c) const {
    // Without graphics (fuzzers, tools) every character has one made-up size.
    static const GlyphInfo headless{8.f, {0.f, -12.f, 8.f, 12.f}, {}};
    if (Graphics::isHeadless())
        return headless;
    // ASCII glyphs sit in a flat array, and all others sit in a map. ResetMetrics empties both,
    // because the cache holds sizes for one charSize only.
    if (c < 128 && asciiKnown[c])
        return asciiGlyphs[c];
    const sf::Glyph& g = font.getGlyph(c, static_cast<unsigned>(charSize), false);
    const GlyphInfo info{g.advance, g.bounds, g.textureRect};
    if (c < 128) {
        asciiKnown[c] = true;
        return asciiGlyphs[c] = info;
    }
    return otherGlyphs[c] = info;
}

float SourceCode::getCharSizeX(char32_t c) const {
    switch (c) {
    case U'\n':
    case U'\r': return 0;
    // A tab is always four spaces wide, with no tab stops. A newline takes no width.
    case U'\t': return 4 * glyph(U' ').advance;
    default: return glyph(c).advance;
    }
}

void SourceCode::ResetMetrics() {
    asciiKnown.fill(false);
    otherGlyphs.clear();
    // The line spacing is cut to whole pixels.
    lineSize = static_cast<int>(font.getLineSpacing(static_cast<unsigned>(charSize)));
    if (lineSize < 1)
        lineSize = 1;  // a font that failed to load still gets rows to click on
    for (int i = 0; i < getLineCount(); ++i)
        lines[static_cast<std::size_t>(i)].width = MeasureLine(i);
    UpdateWidest(0, getLineCount() - 1, true);
    MarkAllDirty();
}

void SourceCode::setCharSize(int size) {
    // Changing the size changes every glyph width, so the cursor x is measured again. Its line
    // index does not change.
    charSize = std::clamp(size, 1, 400);
    ResetMetrics();
    RecalculateCursorX();
}

int SourceCode::lineEnd(int line) const {
    // lineStarts ends with the text length, so line + 1 is always a valid index. The last line has
    // no newline to exclude. Example: for "ab\ncd" the starts are [0, 3, 5], so lineEnd(0) is 2
    // and lineEnd(1) is 5.
    const int next = lineStarts[static_cast<std::size_t>(line) + 1];
    return line + 1 < getLineCount() ? next - 1 : next;
}

float SourceCode::MeasureLine(int line) const {
    float w = 0;
    for (int i = lineStart(line), e = lineEnd(line); i < e; ++i)
        w += getCharSizeX(text[static_cast<std::size_t>(i)]);
    return w;
}

void SourceCode::UpdateWidest(int firstChanged, int lastChanged, bool rescan) {
    // Without a rescan, the widest line can only move to a wider one. A line that got narrower
    // therefore needs a rescan, which ReplaceRange requests when its edit touched the widest line.
    if (rescan) {
        maxWidth = 0;
        widestLine = 0;
        firstChanged = 0;
        lastChanged = getLineCount() - 1;
    }
    for (int i = firstChanged; i <= lastChanged; ++i)
        if (lines[static_cast<std::size_t>(i)].width > maxWidth) {
            maxWidth = lines[static_cast<std::size_t>(i)].width;
            widestLine = i;
        }
}

void SourceCode::MarkAllDirty() {
    for (const Line& line : lines)
        line.dirty = true;
    ++revision;
}

int SourceCode::getLineCounterOffset() const {
    // The newest number's digits run leftwards from x = -15.
    int digits = 1;
    // Example: 120 lines give 3 digits, so the left edge moves two zero advances further left than
    // for 9 lines.
    for (int n = getLineCount(); n >= 10; n /= 10)
        ++digits;
    const float advance = glyph(U'0').advance;
    const float left = -15.f - static_cast<float>(digits - 1) * advance + glyph(U'0').bounds.left;
    // A further 5 pixels of margin are subtracted, and the sum is truncated toward zero.
    return static_cast<int>(left - 5.f);
}

void SourceCode::RebuildLines() {
    // The starts are 0, then the index after each newline, then the text length. Example: "ab\n"
    // gives [0, 3, 3], whose last line is empty. An empty text gives [0, 0], which is one line.
    lineStarts.assign(1, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == U'\n')
            lineStarts.push_back(static_cast<int>(i) + 1);
    lineStarts.push_back(static_cast<int>(text.size()));
    // The lines are cleared before resizing, so no stale comment or dirty flag survives.
    lines.clear();
    lines.resize(lineStarts.size() - 1);
    for (int i = 0; i < getLineCount(); ++i)
        lines[static_cast<std::size_t>(i)].width = MeasureLine(i);
    UpdateWidest(0, getLineCount() - 1, true);
    ++revision;
}

void SourceCode::UpdateComments(int fromLine, int lastChanged) {
    const int count = getLineCount();
    // Each line's end state becomes the next line's start state. Past lastChanged, the walk stops
    // at the first successor whose flag did not change, because the lines below then see the same
    // input as before.
    for (int i = fromLine; i + 1 < count; ++i) {
        const auto start = static_cast<std::size_t>(lineStart(i));
        const std::u32string_view line(text.data() + start, static_cast<std::size_t>(lineEnd(i)) - start);
        const bool ends = LineEndsInComment(language, line, lines[static_cast<std::size_t>(i)].startsInComment);
        Line& next = lines[static_cast<std::size_t>(i) + 1];
        if (next.startsInComment != ends) {
            next.startsInComment = ends;
            next.dirty = true;
        } else if (i >= lastChanged) {
            break;
        }
    }
}

// --- the one edit ----------------------------------------------------------------------------------

void SourceCode::ReplaceRange(int position, int removeCount, std::u32string_view insert) {
    if (readOnly)
        return;
    position = std::clamp(position, 0, length());
    removeCount = std::clamp(removeCount, 0, length() - position);
    // Any real edit clears the error mark, even one that changes nothing visible.
    if (removeCount != 0 || !insert.empty())
        errorLine = -1;
    if (removeCount == 0 && insert.empty())
        return;
    const auto pos = static_cast<std::size_t>(position);
    // The removed text is captured before the replace. The history keeps the edit only while
    // BeginEdit is open, so edits outside BeginEdit and EndEdit are not undoable.
    history.Record({position, text.substr(pos, static_cast<std::size_t>(removeCount)), std::u32string(insert)});

    const int endPos = position + removeCount;
    // The lines touched are found from the old table, before the text changes.
    const int firstLine = getCharacterLineIndex(position);
    const int lastLine = getCharacterLineIndex(endPos);
    const bool widestTouched = widestLine >= firstLine && widestLine <= lastLine;
    text.replace(pos, static_cast<std::size_t>(removeCount), insert);
    const int delta = static_cast<int>(insert.size()) - removeCount;

    std::vector<int> added;
    for (std::size_t k = 0; k < insert.size(); ++k)
        if (insert[k] == U'\n')
            added.push_back(position + static_cast<int>(k) + 1);
    const auto first = static_cast<std::ptrdiff_t>(firstLine) + 1;
    const auto last = static_cast<std::ptrdiff_t>(lastLine) + 1;
    // The starts of lines firstLine + 1 to lastLine vanish with their newlines. Then one start per
    // inserted newline goes in, and the later starts shift by delta. Example: in "ab\ncd\nef" ([0,
    // 3, 6, 8]), replacing 4 characters at 1 with "X\nY" gives [0, 3, 5, 7].
    lineStarts.erase(lineStarts.begin() + first, lineStarts.begin() + last);
    lineStarts.insert(lineStarts.begin() + first, added.begin(), added.end());
    for (auto i = static_cast<std::size_t>(first) + added.size(); i < lineStarts.size(); ++i)
        lineStarts[i] += delta;
    lines.erase(lines.begin() + first, lines.begin() + last);
    // The new Line entries start with default flags. UpdateComments below sets their comment
    // state.
    lines.insert(lines.begin() + first, added.size(), Line());

    const int lastChanged = firstLine + static_cast<int>(added.size());
    for (int i = firstLine; i <= lastChanged; ++i) {
        Line& line = lines[static_cast<std::size_t>(i)];
        line.dirty = true;
        line.width = MeasureLine(i);
    }
    // Lines below the edit shift by the change in line count, so widestLine keeps pointing at the
    // same text.
    if (!widestTouched && widestLine > lastLine)
        widestLine += lastChanged - lastLine;
    UpdateWidest(firstLine, lastChanged, widestTouched);
    UpdateComments(firstLine, lastChanged);

    // Positions after the edit move with their text; positions inside it go to its start.
    const auto shift = [&](int& p) {
        if (p >= endPos)
            p += delta;
        else if (p > position)
            p = position;
    };
    shift(selectionStart);
    shift(selectionEnd);
    int moved = cursor;
    shift(moved);
    // The cursor goes through setCursorIndexRaw so that its line and x follow the new text.
    setCursorIndexRaw(moved);
    RefreshFind();
    ++revision;
}

void SourceCode::BeginEdit(EditHistory::Kind kind) { history.Begin(caretState(), kind); }

void SourceCode::EndEdit() { history.End(caretState()); }

CaretState SourceCode::caretState() const { return {cursor, selectionStart, selectionEnd, selectionActive}; }

void SourceCode::restoreCaret(const CaretState& state) {
    // Values are clamped because an undone or redone edit may leave the text shorter than when the
    // state was taken. The cursor is set last because that call also derives its line and x.
    selectionStart = std::clamp(state.selectionStart, 0, length());
    selectionEnd = std::clamp(state.selectionEnd, 0, length());
    selectionActive = state.selectionActive;
    setCursorIndexRaw(std::clamp(state.cursor, 0, length()));
}

// --- cursor --------------------------------------------------------------------------------------

int SourceCode::getCharacterLineIndex(int index) const {
    if (index < 0 || index > length())
        return -1;
    // The text-length sentinel is left out of the search, so the result is the last line start at
    // or before index. Example: in [0, 3, 5], index 2 (the newline) gives 0, while 3 and 5 give 1.
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end() - 1, index);
    return static_cast<int>(it - lineStarts.begin()) - 1;
}

float SourceCode::XOf(int index) const {
    const int line = getCharacterLineIndex(index);
    float x = 0;
    for (int i = lineStart(line); i < index; ++i)
        x += getCharSizeX(text[static_cast<std::size_t>(i)]);
    return x;
}

void SourceCode::TouchCursor() {
    // Restarting the clock shows the caret right after every move. caretVisible shows it in the
    // first half of each whole second of blinkSeconds.
    blinkClock.restart();
    ++revision;
}

void SourceCode::setCursorIndexRaw(int index) {
    cursor = index;
    cursorLine = getCharacterLineIndex(index);
    cursorX = XOf(index);
    TouchCursor();
}

// Negative counts move nowhere, and the result is clamped to the text.
void SourceCode::MoveCursorRight(int count) { setCursorIndexRaw(std::min(length(), cursor + std::max(0, count))); }

void SourceCode::MoveCursorLeft(int count) { setCursorIndexRaw(std::max(0, cursor - std::max(0, count))); }

void SourceCode::setCursorOffset(int index) {
    // Unlike the Move methods, an out-of-range index is ignored rather than clamped.
    if (index >= 0 && index <= length())
        setCursorIndexRaw(index);
}

void SourceCode::RecalculateCursorX() { cursorX = XOf(cursor); }

bool SourceCode::caretVisible() const {
    const float t = blinkSeconds();
    return focus && t - std::floor(t) < 0.5f;
}

int SourceCode::Boundary(int line, float x, float& boundaryX) const {
    // Walks the boundaries while they come no farther from x; equal distances move on.
    int best = lineStart(line);
    // Starting with d equal to x makes boundary 0 as far from x as x itself is. A negative x then
    // stops at the line start.
    float d = x;
    float w = 0;
    boundaryX = 0;
    for (int i = lineStart(line), e = lineEnd(line); i < e; ++i) {
        const float next = w + getCharSizeX(text[static_cast<std::size_t>(i)]);
        // Distances are cut to whole pixels. Example: with 8-pixel characters, x = 12 reaches
        // boundary 16 (distance 4 ties with 4) and returns index 2.
        const float distance = std::trunc(std::abs(next - x));
        if (distance > d)
            break;
        d = distance;
        w = next;
        best = i + 1;
        boundaryX = w;
    }
    return best;
}

void SourceCode::CalculateCharPosForPos(sf::Vector2f point, float& x, int& line, int& index) const {
    const float row = point.y / static_cast<float>(lineSize);
    line = row <= 0.f ? 0 : static_cast<int>(std::min(row, static_cast<float>(getLineCount() - 1)));
    index = Boundary(line, point.x, x);
}

void SourceCode::MoveCursorToPos(sf::Vector2f point) {
    float x = 0;
    int line = 0, index = 0;
    CalculateCharPosForPos(point, x, line, index);
    setCursorIndexRaw(index);
}

int SourceCode::CountCtrlSameChars(bool backward) const {
    const auto at = [&](int i) { return text[static_cast<std::size_t>(i)]; };
    // At the text edge the count is 0. A newline is always a unit of one.
    if (backward ? cursor <= 0 : cursor >= length())
        return 0;
    const char32_t reference = backward ? at(cursor - 1) : at(cursor);
    if (reference == U'\n' || (backward && cursor <= 2))
        return 1;
    const bool word = IsWordChar(reference);
    // A word character continues through any word characters; any other character continues only
    // through copies of itself. Example: "x = foo" with the cursor at 7 going backward counts 3.
    const auto continues = [&](char32_t c) { return word ? IsWordChar(c) : c == reference; };
    int count = 1;
    if (backward) {
        for (int i = cursor - 2; i >= 1 && continues(at(i)); --i)
            ++count;
    } else {
        for (int i = cursor + 1; i < length() && continues(at(i)); ++i)
            ++count;
    }
    return count;
}

// --- selection -----------------------------------------------------------------------------------

void SourceCode::SelectBoxStart() {
    // The anchor is set, but the selection becomes active only once SelectBoxEnd moves its end.
    selectionStart = selectionEnd = cursor;
    ++revision;
}

void SourceCode::SelectBoxEnd(sf::Vector2f point) {
    float x = 0;
    int line = 0, index = 0;
    CalculateCharPosForPos(point, x, line, index);
    // An unchanged end bumps no revision, so a drag that stays within one character causes no
    // redraw.
    if (index == selectionEnd)
        return;
    selectionEnd = index;
    selectionActive = true;
    ++revision;
}

void SourceCode::SelectBoxReload() { ++revision; }

void SourceCode::clearSelectBox() {
    if (selectionActive)
        ++revision;
    // The bounds stay, so a later SelectBoxEnd continues from the same anchor.
    selectionActive = false;
}

void SourceCode::Select(int from, int to) {
    // The end may lie before the start. The cursor always goes to the end.
    selectionStart = std::clamp(from, 0, length());
    selectionEnd = std::clamp(to, 0, length());
    selectionActive = true;
    setCursorIndexRaw(selectionEnd);
}

void SourceCode::SelectAll() { Select(0, length()); }

void SourceCode::SelectWordOnCursor() {
    const auto at = [&](int i) { return text[static_cast<std::size_t>(i)]; };
    int begin = cursor;
    while (begin > 0 && at(begin - 1) != U'\n' && IsWordChar(at(begin - 1)))
        --begin;
    int end = cursor;
    while (end < length() && IsWordChar(at(end)))
        ++end;
    // Without a word at the cursor, the character after it is selected, or else the one before it,
    // but never a newline. Example: in "a + b" with the cursor at 2, the selection is "+".
    if (begin == end) {
        if (cursor < length() && at(cursor) != U'\n')
            end = cursor + 1;
        else if (cursor > 0 && at(cursor - 1) != U'\n')
            begin = cursor - 1;
    }
    Select(begin, end);
}

// The line's newline is not included in the selection.
void SourceCode::SelectLineOnCursor() { Select(lineStart(cursorLine), lineEnd(cursorLine)); }

} // namespace rux
