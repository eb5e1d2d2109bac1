// The keyboard handling of the text engine, driven through the shared input state.
#include "CodeTest.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/Window/Keyboard.hpp>

using rux::InputEvent;

using codetest::Buffer;
using rux::SourceCode;
using K = sf::Keyboard;

namespace {
// One frame: the modifiers held, one key pressed (or text typed), Controls, then the edges cleared.
void Frame(SourceCode& code, std::initializer_list<K::Key> held, K::Key key, std::u32string typed = {}) {
    // Frame works on the process-wide input singleton. It resets every held key first, so keys
    // from an earlier frame or test do not leak in.
    InputEvent& in = InputEvent::Get();
    in.keyHeld.fill(false);
    for (K::Key k : held)
        in.keyHeld[k] = true;
    // K::Unknown means no key is pressed; only the typed text is delivered.
    if (key != K::Unknown) {
        in.keyHeld[key] = true;
        // A pressed key is also marked held, as it would be on a real keyboard.
        in.keyPressed[key] = true;
    }
    in.typed = typed;
    // typed holds the whole string, while textEntered carries only its first character, or 0 when
    // nothing is typed.
    in.textEntered = typed.empty() ? 0 : typed[0];
    code.Controls(InputEvent::Get());
    // ClearEdges runs after Controls so the next Frame starts with no leftover edges. The held
    // keys are then reset separately.
    in.ClearEdges();
    in.keyHeld.fill(false);
}

// A single key press on a buffer. When no key is pressed, key is K::Unknown and typed carries the
// text; expected and expectedCursor describe the buffer afterwards.
struct KeyCase {
    const char* name;
    std::u32string text;
    int cursor;
    int selectFrom = -1, selectTo = -1;  // an active selection before the key
    std::initializer_list<K::Key> held;
    K::Key key;
    std::u32string typed;
    std::u32string expected;
    int expectedCursor;
};

// Press builds the buffer, applies the optional selection, runs one frame and checks the text.
std::unique_ptr<SourceCode> Press(const KeyCase& c, bool readOnly) {
    auto code = Buffer(c.text, c.cursor, readOnly);
    if (c.selectFrom >= 0)
        code->Select(c.selectFrom, c.selectTo);
    Frame(*code, c.held, c.key, c.typed);
    // A read-only buffer must keep its original text, so it is compared with c.text instead of
    // c.expected.
    EXPECT_EQ(code->getSourceCode(), readOnly ? c.text : c.expected) << c.name;
    return code;
}
} // namespace

TEST(SourceCodeKeys, EditingKeys) {
    const KeyCase cases[] = {
        {"typing", U"ac", 1, -1, -1, {}, K::Unknown, U"b", U"abc", 2},
        {"typing several in a frame", U"", 0, -1, -1, {}, K::Unknown, U"xyz", U"xyz", 3},
        {"typing replaces a selection", U"abcd", 0, 1, 3, {}, K::Unknown, U"X", U"aXd", 2},
        {"control characters are not typed", U"a", 1, -1, -1, {}, K::Unknown, std::u32string(U"\b\x7f\t"), U"a", 1},
        {"Ctrl + a character is a shortcut", U"a", 1, -1, -1, {K::LControl}, K::Unknown, U"=", U"a", 1},
        {"AltGr still types", U"a", 1, -1, -1, {K::LControl, K::LAlt}, K::Unknown, U"@", U"a@", 2},
        {"backspace", U"ab", 2, -1, -1, {}, K::BackSpace, U"", U"a", 1},
        {"backspace removes a selection", U"abcd", 3, 1, 3, {}, K::BackSpace, U"", U"ad", 1},
        {"Ctrl + backspace removes a word", U"foo bar", 7, -1, -1, {K::LControl}, K::BackSpace, U"", U"foo ", 4},
        {"enter", U"ab", 1, -1, -1, {}, K::Enter, U"", U"a\nb", 2},
        {"tab inserts four spaces", U"x", 1, -1, -1, {}, K::Tab, U"", U"x    ", 5},
        {"shift tab removes up to four spaces", U"x  ", 3, -1, -1, {K::LShift}, K::Tab, U"", U"x", 1},
        {"shift tab stops at four", U"      ", 6, -1, -1, {K::RShift}, K::Tab, U"", U"  ", 2},
        {"delete", U"ab", 0, -1, -1, {}, K::Delete, U"", U"b", 0},
        {"delete with an empty selection only ends it", U"ab", 1, 1, 1, {}, K::Delete, U"", U"ab", 1},
        {"Ctrl + delete removes a word", U"foo bar", 0, -1, -1, {K::LControl}, K::Delete, U"", U" bar", 0},
        {"Shift + delete removes the line", U"ab\ncd\nef", 4, -1, -1, {K::LShift}, K::Delete, U"", U"ab\nef", 3},
        {"Alt + up swaps", U"a\nb", 2, -1, -1, {K::LAlt}, K::Up, U"", U"b\na", 0},
        {"Alt + down swaps", U"a\nb", 0, -1, -1, {K::RAlt}, K::Down, U"", U"b\na", 2},
    };
    // Every editing key must leave the selection inactive afterwards, including typing over a
    // selection and backspace on one.
    for (const KeyCase& c : cases) {
        const auto code = Press(c, false);
        EXPECT_EQ(code->getOnCharacterIndex(), c.expectedCursor) << c.name;
        EXPECT_FALSE(code->isBoxSelectActive()) << c.name;
    }
    // A read-only buffer takes none of them.
    for (const KeyCase& c : cases)
        Press(c, true);
}

TEST(SourceCodeKeys, TextFieldFocusKeepsTypingOut) {
    const auto code = Buffer(U"a", 1);
    // While another text field has focus, typed characters must not reach the buffer. The flag is
    // cleared afterwards so later tests see the default.
    rux::Global::Get().textInputActive = true;
    Frame(*code, {}, K::Unknown, U"b");
    rux::Global::Get().textInputActive = false;
    EXPECT_EQ(code->getSourceCode(), U"a");
}

TEST(SourceCodeKeys, MovesAndSelections) {
    struct Case {
        const char* name;
        std::u32string text;
        int cursor;
        std::initializer_list<K::Key> held;
        K::Key key;
        int expectedCursor;
        // The selection is checked with its start as the anchor and its end equal to the cursor.
        int selectionStart;  // -1: no active selection afterwards
    } cases[] = {
        {"left at 0", U"ab", 0, {}, K::Left, 0, -1},
        {"right at the end", U"ab", 2, {}, K::Right, 2, -1},
        {"up on line 0", U"ab\ncd", 1, {}, K::Up, 1, -1},
        {"down on the last line", U"ab\ncd", 4, {}, K::Down, 4, -1},
        {"down keeps the column", U"abc\nxyz", 2, {}, K::Down, 6, -1},
        {"up to a shorter line ends it", U"a\nxyz", 5, {}, K::Up, 1, -1},
        {"Ctrl + right skips a word", U"foo bar", 0, {K::LControl}, K::Right, 3, -1},
        {"Ctrl + left skips spaces", U"x    y", 5, {K::RControl}, K::Left, 1, -1},
        {"Shift + right starts a selection", U"abc", 1, {K::LShift}, K::Right, 2, 1},
        {"Shift + down selects to the next line", U"ab\ncd", 1, {K::LShift}, K::Down, 4, 1},
        {"Ctrl + Shift + left selects a word", U"foo bar", 7, {K::LControl, K::LShift}, K::Left, 4, 7},
        {"home", U"ab\ncd", 4, {}, K::Home, 3, -1},
        {"end", U"ab\ncd", 3, {}, K::End, 5, -1},
        {"Ctrl + end", U"ab\ncd", 0, {K::LControl}, K::End, 5, -1},
        {"page down", U"a\nb\nc\nd", 0, {}, K::PageDown, 6, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves must also work on a read-only buffer, so every case runs on one to check that
        // moving is not treated as editing.
        const auto code = Buffer(c.text, c.cursor, true);  // moves work read-only too
        code->setPageRows(3);
        Frame(*code, c.held, c.key);
        EXPECT_EQ(code->getOnCharacterIndex(), c.expectedCursor);
        EXPECT_EQ(code->isBoxSelectActive(), c.selectionStart >= 0);
        if (c.selectionStart >= 0) {
            EXPECT_EQ(code->getSelectBoxStartChar(), c.selectionStart);
            EXPECT_EQ(code->getSelectBoxEndChar(), c.expectedCursor);
        }
    }
    // A plain move ends a selection without collapsing it to an end.
    const auto code = Buffer(U"abcdef", 2);
    // The selection runs from 2 to 4. Right continues from its end at 4 and lands on 5, rather
    // than stopping at an end of the selection.
    code->Select(2, 4);
    Frame(*code, {}, K::Right);
    EXPECT_FALSE(code->isBoxSelectActive());
    EXPECT_EQ(code->getOnCharacterIndex(), 5);
}

// Chords sent in one go (remote desktops, xdotool): by frame time the modifier is up again,
// and only the press itself remembers it.
TEST(SourceCodeKeys, ModifiersOfThePressItself) {
    // The modifiers travel only in the press record; keyHeld is left unset, so the held-key state
    // cannot supply them.
    struct Case {
        const char* name;
        std::uint8_t modifiers;
        K::Key key;
        std::u32string expected;
        int expectedCursor;
    } cases[] = {
        {"Ctrl + backspace", InputEvent::Ctrl, K::BackSpace, U"foo ", 4},
        {"Ctrl + left", InputEvent::Ctrl, K::Left, U"foo bar", 4},
        {"Alt + up", InputEvent::Alt, K::Up, U"foo bar", 7},
        {"Ctrl + home", InputEvent::Ctrl, K::Home, U"foo bar", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor starts at the end, offset 7. Ctrl with Backspace removes "bar" to leave "foo
        // " with the cursor at 4, and Ctrl with Left also stops at 4. Alt with Up on a single line
        // changes nothing, and Ctrl with Home goes to 0.
        const auto code = Buffer(U"foo bar", 7);
        InputEvent& in = InputEvent::Get();
        in.keyPressed[c.key] = true;
        in.presses.push_back({c.key, c.modifiers, false});
        code->Controls(InputEvent::Get());
        // Clearing the edges drops this press, so it does not reach the next case.
        in.ClearEdges();
        EXPECT_EQ(code->getSourceCode(), c.expected);
        EXPECT_EQ(code->getOnCharacterIndex(), c.expectedCursor);
    }
}
