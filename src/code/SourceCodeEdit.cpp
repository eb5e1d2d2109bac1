// Editing operations, the clipboard, undo and the keyboard.
#include "code/SourceCode.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/Window/Clipboard.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>

namespace rux {

namespace {
// sf::String carries the text as UTF-32 both ways, so code points pass through unchanged.
void SetClipboard(std::u32string_view chars) { sf::Clipboard::setString(sf::String::fromUtf32(chars.begin(), chars.end())); }

std::u32string GetClipboard() {
    const sf::String s = sf::Clipboard::getString();
    return std::u32string(s.begin(), s.end());
}
} // namespace

// Inserts at the cursor through ReplaceRange, inside its own BeginEdit/EndEdit. Callers that do
// more in one step, such as Controls and PasteSelected, open an edit around this call. The
// selection is left alone, so callers drop it first.
void SourceCode::InsertChars(std::u32string_view chars) {
    if (readOnly)
        return;
    std::u32string clean;
    clean.reserve(chars.size());
    for (char32_t c : chars)
        if (c != U'\r')  // the text keeps one kind of line end, as loading makes it
            clean.push_back(c);
    BeginEdit();
    ReplaceRange(cursor, 0, clean);
    EndEdit();
}

void SourceCode::InsertNewline() { InsertChars(U"\n"); }

// Removes up to `count` characters before the cursor, clamped to the cursor. Example: cursor 3,
// count 5 removes indices 0..2. At the start of the text, or for a count of zero or less, nothing
// changes and no edit is opened.
void SourceCode::RemoveChars(int count) {
    const int n = std::min(count, cursor);
    if (readOnly || n <= 0)
        return;
    BeginEdit();
    ReplaceRange(cursor - n, n, {});
    EndEdit();
}

// Removes the span between the two stored ends in either order and puts the cursor at the lower
// end.
void SourceCode::RemoveSelectedCharacters() {
    if (readOnly)
        return;
    clearSelectBox();
    const int lo = std::min(selectionStart, selectionEnd);
    const int hi = std::max(selectionStart, selectionEnd);
    BeginEdit();
    ReplaceRange(lo, hi - lo, {});
    setCursorIndexRaw(lo);
    EndEdit();
}

// Works while read-only. With no selection it copies the whole cursor line with its line feed:
// lineStarts[cursorLine + 1] is the next line's start, or the end record on the last line.
void SourceCode::CopySelected() {
    if (selectionActive) {
        const int lo = std::min(selectionStart, selectionEnd);
        const int hi = std::max(selectionStart, selectionEnd);
        SetClipboard(std::u32string_view(text).substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo)));
    } else {
        const auto s = static_cast<std::size_t>(lineStart(cursorLine));
        SetClipboard(std::u32string_view(text).substr(s, static_cast<std::size_t>(lineStarts[cursorLine + 1]) - s));
    }
}

// Removes the cursor line with its following line feed; the last line has none, so only its
// characters go. The cursor lands where the line began.
void SourceCode::DeleteCursorLine() {
    const int s = lineStart(cursorLine);
    BeginEdit();
    ReplaceRange(s, lineStarts[static_cast<std::size_t>(cursorLine) + 1] - s, {});
    setCursorIndexRaw(s);
    EndEdit();
}

// The copy comes before the read-only check, so cutting a read-only text still copies.
void SourceCode::CutSelected() {
    CopySelected();
    if (readOnly)
        return;
    if (selectionActive)
        RemoveSelectedCharacters();
    else
        DeleteCursorLine();
}

// The outer edit wraps both the removal of the selection and the insertion.
void SourceCode::PasteSelected() {
    if (readOnly)
        return;
    BeginEdit();
    if (selectionActive)
        RemoveSelectedCharacters();
    InsertChars(GetClipboard());
    EndEdit();
}

void SourceCode::DuplicateLine() {
    if (readOnly)
        return;
    const int s = lineStart(cursorLine);
    const int e = lineEnd(cursorLine);
    const std::u32string line = text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    BeginEdit();
    if (cursorLine + 1 < getLineCount()) {
        ReplaceRange(e + 1, 0, line + U"\n");
        setCursorIndexRaw(e + 1 + (e - s));
    } else {
        ReplaceRange(e, 0, U"\n" + line);
        setCursorIndexRaw(length());
    }
    EndEdit();
}

void SourceCode::SwapLinesUp() { MoveLineBlock(true); }
void SourceCode::SwapLinesDown() { MoveLineBlock(false); }

// The block is the selection's lines or the cursor line. One ReplaceRange rewrites the block and
// its neighbour together, without the final line feed. Cursor and selection then move by the
// neighbour's length + 1. Example: "aa\nbbb\nc" with the cursor at 8 moving up: 3..8 ("bbb\nc")
// becomes "c\nbbb" and the cursor moves to 4. The caret is captured before the edit because
// ReplaceRange shifts positions itself.
void SourceCode::MoveLineBlock(bool up) {
    if (readOnly)
        return;
    int first = cursorLine, last = cursorLine;
    if (selectionActive) {
        first = getCharacterLineIndex(std::min(selectionStart, selectionEnd));
        last = getCharacterLineIndex(std::max(selectionStart, selectionEnd));
    }
    if (up ? first == 0 : last + 1 >= getLineCount())
        return;
    // The neighbour line and the block trade places; both keep their own line feed.
    const int other = up ? first - 1 : last + 1;
    const auto slice = [&](int a, int b) {
        return text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    };
    const std::u32string block = slice(lineStart(first), lineEnd(last));
    const std::u32string neighbour = slice(lineStart(other), lineEnd(other));
    const int from = lineStart(up ? other : first);
    const int to = lineEnd(up ? last : other);
    const int shift = (up ? -1 : 1) * (static_cast<int>(neighbour.size()) + 1);
    CaretState caret = caretState();
    BeginEdit();
    ReplaceRange(from, to - from, up ? block + U"\n" + neighbour : neighbour + U"\n" + block);
    caret.cursor += shift;
    caret.selectionStart += shift;
    caret.selectionEnd += shift;
    restoreCaret(caret);
    EndEdit();
}

// Undo goes through the edits last to first, swapping inserted text back for removed text. Each
// position only holds with the later edits already undone. Redo goes in recorded order. The caret
// then comes from the step's own snapshot.
void SourceCode::ApplyStep(const EditHistory::Step& step, bool reverse) {
    // The history is not recording here: no step is open.
    if (reverse) {
        for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it)
            ReplaceRange(it->position, static_cast<int>(it->inserted.size()), it->removed);
        restoreCaret(step.before);
    } else {
        for (const TextEdit& e : step.edits)
            ReplaceRange(e.position, static_cast<int>(e.removed.size()), e.inserted);
        restoreCaret(step.after);
    }
}

// False when read-only or when there is no step to pop.
bool SourceCode::Replay(bool undo) {
    if (readOnly)
        return false;
    const EditHistory::Step* step = undo ? history.PopUndo() : history.PopRedo();
    if (step)
        ApplyStep(*step, undo);
    return step != nullptr;
}

// With Shift, an existing selection keeps its anchor; a new one is anchored at the cursor before
// it moves, and the end follows newIndex. Without Shift the selection is cleared. The cursor moves
// in both cases.
void SourceCode::ShiftSelect(int newIndex, bool shift) {
    if (shift) {
        if (!selectionActive)
            selectionStart = cursor;
        selectionEnd = newIndex;
        selectionActive = true;
    } else {
        clearSelectBox();
    }
    setCursorIndexRaw(newIndex);
}

void SourceCode::Controls(const InputEvent& in) {
    // Each key reads the modifiers its own press carried: a chord sent in one go (remote
    // desktops, input tools) has released Ctrl again by frame time.
    struct Mods {
        bool ctrl, shift, alt, system;
        bool plainOrShift() const { return !ctrl && !alt && !system; }
        bool onlyCtrl() const { return ctrl && !alt && !system; }
    };
    const auto mods = [&](sf::Keyboard::Key key) {
        const std::uint8_t m = in.pressModifiers({key});
        return Mods{(m & InputEvent::Ctrl) != 0, (m & InputEvent::Shift) != 0, (m & InputEvent::Alt) != 0,
                    (m & InputEvent::System) != 0};
    };
    const auto pressed = [&](sf::Keyboard::Key key) { return in.pressed(key); };
    const bool ctrl = in.ctrl();
    const bool alt = in.alt();
    const bool system = in.system();
    const bool selected = selectionActive && selectionStart != selectionEnd;
    const auto dropSelection = [&] {
        if (selected)
            RemoveSelectedCharacters();
        clearSelectBox();
    };

    if (!readOnly) {
        // Characters typed with Ctrl are shortcuts (Ctrl + Equal zooms); AltGr is Ctrl + Alt.
        std::u32string typed;
        // Control characters below 32 and DEL are dropped: Enter, Tab and Backspace arrive as key
        // presses below. Typing is ignored while another text field has input. One character is
        // tagged Typing; several in one frame, as an input tool sends them, are tagged Other.
        if (!Global::Get().textInputActive && (!ctrl || alt) && !system)
            for (char32_t c : in.typed)
                if (c > 31 && c != 127)
                    typed.push_back(c);
        if (!typed.empty()) {
            BeginEdit(typed.size() == 1 ? EditHistory::Kind::Typing : EditHistory::Kind::Other);
            dropSelection();
            InsertChars(typed);
            EndEdit();
        }
        if (pressed(sf::Keyboard::BackSpace)) {
            // Ctrl+Backspace removes the run that CountCtrlSameChars reports, even with a
            // selection; the selection is then only cleared.
            if (mods(sf::Keyboard::BackSpace).ctrl && cursor > 0) {
                RemoveChars(CountCtrlSameChars(true));
            } else if (selected) {
                RemoveSelectedCharacters();
            } else if (cursor > 0) {
                BeginEdit(EditHistory::Kind::Backspace);
                RemoveChars(1);
                EndEdit();
            }
            clearSelectBox();
        }
        if (pressed(sf::Keyboard::Enter)) {
            BeginEdit();
            dropSelection();
            InsertNewline();
            EndEdit();
        }
        const Mods tab = mods(sf::Keyboard::Tab);
        if (pressed(sf::Keyboard::Tab) && tab.plainOrShift()) {
            BeginEdit();
            dropSelection();
            if (!tab.shift) {
                InsertChars(U"    ");
            } else {
                // Shift+Tab removes up to four spaces right before the cursor, stopping at any
                // other character or at the text's start: "ab··|" loses two.
                int spaces = 0;
                while (spaces < 4 && cursor - spaces > 0 && text[static_cast<std::size_t>(cursor - spaces - 1)] == U' ')
                    ++spaces;
                RemoveChars(spaces);
            }
            EndEdit();
        }
    }

    // Plain or Shift moves one character. Ctrl, with or without Shift, moves over a run, and Shift
    // extends the selection in both cases.
    const Mods left = mods(sf::Keyboard::Left);
    if (pressed(sf::Keyboard::Left) && left.plainOrShift() && cursor > 0)
        ShiftSelect(cursor - 1, left.shift);
    else if (pressed(sf::Keyboard::Left) && left.onlyCtrl() && cursor > 0)
        ShiftSelect(cursor - CountCtrlSameChars(true), left.shift);
    const Mods right = mods(sf::Keyboard::Right);
    if (pressed(sf::Keyboard::Right) && right.plainOrShift() && cursor < length())
        ShiftSelect(cursor + 1, right.shift);
    else if (pressed(sf::Keyboard::Right) && right.onlyCtrl() && cursor < length())
        ShiftSelect(cursor + CountCtrlSameChars(false), right.shift);
    // cursorX is the column to keep: Boundary snaps it to the nearest character boundary on the
    // target row. Already on the first or last row, nothing happens, and the selection is
    // unchanged too.
    const auto lineMove = [&](int rows, bool shift) {
        const int target = std::clamp(cursorLine + rows, 0, getLineCount() - 1);
        if (target == cursorLine)
            return;
        float x = 0;
        ShiftSelect(Boundary(target, cursorX, x), shift);
    };
    // Stores the key's own modifiers in `m`, so the Ctrl branches for Home and End read that key's
    // press.
    const auto plainKey = [&](sf::Keyboard::Key key, Mods& m) {
        m = mods(key);
        return pressed(key) && m.plainOrShift();
    };
    Mods m{};
    if (plainKey(sf::Keyboard::Up, m))
        lineMove(-1, m.shift);
    if (plainKey(sf::Keyboard::Down, m))
        lineMove(1, m.shift);
    if (plainKey(sf::Keyboard::PageUp, m))
        lineMove(-pageRows, m.shift);
    if (plainKey(sf::Keyboard::PageDown, m))
        lineMove(pageRows, m.shift);
    if (plainKey(sf::Keyboard::Home, m))
        ShiftSelect(lineStart(cursorLine), m.shift);
    else if (pressed(sf::Keyboard::Home) && m.onlyCtrl())
        ShiftSelect(0, m.shift);
    if (plainKey(sf::Keyboard::End, m))
        ShiftSelect(lineEnd(cursorLine), m.shift);
    else if (pressed(sf::Keyboard::End) && m.onlyCtrl())
        ShiftSelect(length(), m.shift);
    // Only Alt alone swaps lines. Alt+Up never reaches lineMove, because plainOrShift excludes
    // Alt.
    const auto swapKey = [&](sf::Keyboard::Key key) {
        const Mods k = mods(key);
        return pressed(key) && k.alt && !k.ctrl && !k.shift && !k.system;
    };
    if (swapKey(sf::Keyboard::Up))
        SwapLinesUp();
    if (swapKey(sf::Keyboard::Down))
        SwapLinesDown();

    // Delete removes any active selection. Otherwise it acts only before the text's end:
    // Shift+Delete removes the cursor line, Ctrl+Delete the forward run, and anything else one
    // character.
    if (readOnly || !pressed(sf::Keyboard::Delete))
        return;
    const Mods del = mods(sf::Keyboard::Delete);
    if (selectionActive) {
        RemoveSelectedCharacters();
    } else if (cursor < length()) {
        const int count = del.onlyCtrl() && !del.shift ? CountCtrlSameChars(false) : 1;
        if (del.shift && !del.ctrl && !del.alt && !del.system) {
            DeleteCursorLine();
        } else {
            BeginEdit();
            ReplaceRange(cursor, count, {});
            EndEdit();
        }
    }
}

} // namespace rux
