/*
 * Stores one packed key code per action and matches, names, captures and checks those codes. A
 * code holds a key index under c_keyMask and modifier flags under c_modifierMask, built with Pack.
 * The shared instance starts from the default table, while an instance built without filling reads
 * and writes the shared instance's table through table(). pressed compares the frame's recorded
 * presses with a code, captureShortcut writes a code from those presses or the keys held, and
 * getCodeName turns a code into text such as "Ctrl + S".
 */
#include "env/Shortcuts.hpp"

#include "platform/InputEvent.hpp"

#include <SFML/Window/Keyboard.hpp>

namespace rux {

namespace {

using K = sf::Keyboard;
constexpr auto ctrl = Shortcuts::c_ctrl;

// Entry i is the default of action i, so the list follows the order of ActionShortcut.
constexpr std::array<std::uint32_t, Shortcuts::c_count> c_defaults{
    Shortcuts::Pack(K::Period),          Shortcuts::Pack(K::F),
    Shortcuts::Pack(K::G),               Shortcuts::Pack(K::H),
    Shortcuts::Pack(K::D, ctrl),         Shortcuts::Pack(K::Delete, ctrl),
    Shortcuts::Pack(K::N, ctrl),         Shortcuts::Pack(K::S, ctrl),
    Shortcuts::Pack(K::F10),             Shortcuts::Pack(K::A, Shortcuts::c_shift),
    Shortcuts::Pack(K::F11),             Shortcuts::Pack(K::V),
    Shortcuts::Pack(K::F1),              Shortcuts::Pack(K::Z, ctrl),
    Shortcuts::Pack(K::F, ctrl),         Shortcuts::Pack(K::C, ctrl),
    Shortcuts::Pack(K::V, ctrl),         Shortcuts::Pack(K::A, ctrl),
    Shortcuts::Pack(K::Equal, ctrl),     Shortcuts::Pack(K::Hyphen, ctrl),
    Shortcuts::Pack(K::X, ctrl),         Shortcuts::Pack(K::H, ctrl),
    Shortcuts::Pack(K::Y, ctrl),
    Shortcuts::Pack(K::X),               Shortcuts::Pack(K::Y),
    Shortcuts::Pack(K::Z),               Shortcuts::Pack(K::Z, Shortcuts::c_shift),
    Shortcuts::Pack(K::M, ctrl | Shortcuts::c_shift),
};

// Names of the keys 36..74; the modifier keys 37..44 have none.
constexpr std::array<const char*, 39> c_keyNames{
    "Escape", "", "", "", "", "", "", "", "", "Menu", "LBracket", "RBracket", "Semicolon",
    "Comma", "Period", "Apostrophe", "Slash", "Backslash", "Grave", "Equal", "Hyphen", "Space",
    "Enter", "Backspace", "Tab", "PageUp", "PageDown", "End", "Home", "Insert", "Delete",
    "Add", "Subtract", "Multiply", "Divide", "Left", "Right", "Up", "Down",
};

// Relies on SFML listing the modifier keys as one contiguous range from LControl to RSystem.
bool isModifierKey(int key) { return key >= K::LControl && key <= K::RSystem; }

// A shortcut code's modifier bits from the bits of a key press.
std::uint32_t CodeModifiers(std::uint8_t press) {
    std::uint32_t bits = 0;
    if (press & InputEvent::System) bits |= Shortcuts::c_system;
    if (press & InputEvent::Ctrl) bits |= Shortcuts::c_ctrl;
    if (press & InputEvent::Alt) bits |= Shortcuts::c_alt;
    if (press & InputEvent::Shift) bits |= Shortcuts::c_shift;
    return bits;
}

} // namespace

Shortcuts& Shortcuts::get() {
    static Shortcuts instance(true);
    return instance;
}

// An unfilled instance keeps its own array at c_noKey and never uses it, since table() sends it to
// the shared one.
Shortcuts::Shortcuts(bool fill) : filled(fill) {
    codes.fill(c_noKey);
    if (fill)
        codes = c_defaults;
}

// A non-filled instance is a view onto the shared table: edits made through it change the shared
// shortcuts.
std::array<std::uint32_t, Shortcuts::c_count>& Shortcuts::table() { return filled ? codes : get().codes; }
const std::array<std::uint32_t, Shortcuts::c_count>& Shortcuts::table() const {
    return filled ? codes : get().codes;
}

namespace {
// Each press is matched with the modifiers it carried, so a chord shorter than a frame still
// counts; holding the key does not repeat the action.
bool PressedThisFrame(std::uint32_t code, const InputEvent& input) {
    const int key = static_cast<int>(code & Shortcuts::c_keyMask);
    if (!InputEvent::isValidKey(key))
        return false;
    // Auto-repeats from holding the key are ignored, and modifiers must match exactly, so
    // Ctrl+Shift+S does not trigger a Ctrl+S code.
    for (const InputEvent::KeyPress& press : input.presses)
        if (press.key == key && !press.repeat && CodeModifiers(press.modifiers) == (code & Shortcuts::c_modifierMask))
            return true;
    return false;
}
} // namespace

bool Shortcuts::pressed(ActionShortcut action, const InputEvent& input) const {
    const auto index = static_cast<std::size_t>(action);
    // No shortcut fires while a text field has keyboard focus.
    if (index >= c_count || input.textInputActive)
        return false;
    if (PressedThisFrame(table()[index], input))
        return true;
    // The redo chord of most editors, as long as it is the undo chord plus Shift.
    constexpr std::uint32_t ctrlZ = Pack(K::Z, c_ctrl);
    // The fallback holds only for Redo and only while Undo keeps Ctrl+Z, so remapping Undo also
    // drops Ctrl+Shift+Z.
    return action == ActionShortcut::Redo && table()[static_cast<std::size_t>(ActionShortcut::Undo)] == ctrlZ &&
           PressedThisFrame(ctrlZ | c_shift, input);
}

std::string Shortcuts::getName(ActionShortcut action) const { return getCodeName(code(action)); }

std::string Shortcuts::getCodeName(std::uint32_t code) {
    std::string name;
    // Modifiers come first in a fixed order; a code with modifiers but no key gives "Ctrl + Shift
    // + ", whose trailing space ShortcutRows reads as capture still running.
    if (code & c_system) name += "System + ";
    if (code & c_ctrl) name += "Ctrl + ";
    if (code & c_alt) name += "Alt + ";
    if (code & c_shift) name += "Shift + ";
    const std::uint32_t key = code & c_keyMask;
    if (key != c_noKey)
        name += getKeyName(static_cast<int>(key));
    return name;
}

std::string Shortcuts::getKeyName(int key) {
    if (key == K::Unknown)
        return "?";
    // Letters and digits follow contiguous SFML ranges: K::A + 2 gives "C".
    if (key >= K::A && key <= K::Z)
        return std::string(1, char('A' + key - K::A));
    if (key >= K::Num0 && key <= K::Num9)
        return std::string(1, char('0' + key - K::Num0));
    if (key >= K::Numpad0 && key <= K::Numpad9)
        return "Numpad" + std::to_string(key - K::Numpad0);
    if (key >= K::F1 && key <= K::F15)
        return "F" + std::to_string(key - K::F1 + 1);
    // c_keyNames is indexed from Escape; the modifier keys in this range give empty names.
    if (key >= K::Escape && key <= K::Down)
        return c_keyNames[key - K::Escape];
    if (key == K::Pause)
        return "Pause";
    // A key with no name gives an empty string, which ShortcutRows treats as nothing captured yet.
    return "";
}

void Shortcuts::captureShortcut(ActionShortcut action, const InputEvent& input) {
    const auto index = static_cast<std::size_t>(action);
    if (index >= c_count)
        return;
    const InputEvent& in = input;
    // A key pressed this frame wins with the modifiers it came with: a chord sent within one
    // frame is no longer held when the frame looks.
    for (auto press = in.presses.rbegin(); press != in.presses.rend(); ++press)
        if (!isModifierKey(press->key)) {
            // The newest non-modifier press wins, stored with the modifier bits it came with
            // rather than those held now.
            table()[index] = CodeModifiers(press->modifiers) | static_cast<std::uint32_t>(press->key);
            return;
        }
    // With no such press this frame, the held modifiers and the highest-numbered held non-modifier
    // key are used; with only modifiers held the code keeps c_noKey and reads "Ctrl + ".
    std::uint32_t code = CodeModifiers(in.heldModifiers()) | c_noKey;
    for (int key = 0; key < InputEvent::c_keyCount; ++key)
        if (!isModifierKey(key) && in.keyHeld[key])
            code = (code & c_modifierMask) | static_cast<std::uint32_t>(key);
    table()[index] = code;
}

std::uint32_t Shortcuts::code(ActionShortcut action) const {
    const auto index = static_cast<std::size_t>(action);
    return index < c_count ? table()[index] : c_noKey;
}

bool Shortcuts::setCode(ActionShortcut action, std::uint32_t code) {
    const auto index = static_cast<std::size_t>(action);
    if (index >= c_count || !isValidCode(code))
        return false;
    // Bits outside the key and modifier masks are dropped before storing.
    table()[index] = code & (c_keyMask | c_modifierMask);
    return true;
}

std::uint32_t Shortcuts::defaultCode(ActionShortcut action) {
    const auto index = static_cast<std::size_t>(action);
    return index < c_count ? c_defaults[index] : c_noKey;
}

bool Shortcuts::isValidCode(std::uint32_t code) {
    const std::uint32_t key = code & c_keyMask;
    // c_noKey passes, so an action may be left without a key.
    return key == c_noKey || InputEvent::isValidKey(static_cast<int>(key));
}

} // namespace rux
