/*
 * Tests the `Shortcuts` table, where each action holds one packed code. The code combines a key
 * with modifier flags that `Pack` places above it. `pressed` checks whether the current
 * `InputEvent` frame holds a fresh press of the action's key with exactly its modifiers, and stays
 * silent while a text field takes input. `getName` and `getCodeName` render codes as text,
 * `setCode` refuses malformed codes, and `captureShortcut` builds a code from the keys held in the
 * frame. The fixture resets the shared input state, `Global` and every shortcut to its default
 * around each test, because `pressed` and the settings round trip use those singletons.
 */
#include "env/AppSettings.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/Shortcuts.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <vector>

using rux::InputEvent;
using rux::Shortcuts;
using rux::ActionShortcut;

namespace {

using K = sf::Keyboard;
// Short aliases for the `Shortcuts` modifier flags, joined to a key with `|` as in `ctrl | K::S`.
constexpr auto ctrl = Shortcuts::c_ctrl, shift = Shortcuts::c_shift, alt = Shortcuts::c_alt,
               sys = Shortcuts::c_system;

class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        InputEvent::Get() = InputEvent{};
        rux::Global::Get() = rux::Global{};
        for (std::size_t i = 0; i < Shortcuts::c_count; ++i) {
            const auto action = static_cast<ActionShortcut>(i);
            Shortcuts::get().setCode(action, Shortcuts::defaultCode(action));
        }
    }
    // Takes `InputEvent`'s own modifier bits and spreads them over SFML's separate key-event
    // fields.
    static sf::Event key(sf::Event::EventType type, K::Key code, std::uint8_t modifiers = 0) {
        sf::Event e{};
        e.type = type;
        e.key.code = code;
        e.key.control = modifiers & InputEvent::Ctrl;
        e.key.shift = modifiers & InputEvent::Shift;
        e.key.alt = modifiers & InputEvent::Alt;
        e.key.system = modifiers & InputEvent::System;
        return e;
    }
    // One frame in which `held` are down and `pressed` went down, each press carrying the
    // modifiers held, as the window system reports them.
    static void frame(std::vector<K::Key> held, std::vector<K::Key> pressed) {
        InputEvent& in = InputEvent::Get();
        // Clearing the edges first drops presses from the previous frame, so only this frame's
        // presses count.
        in.ClearEdges();
        in.keyHeld.fill(false);
        for (auto k : held)
            in.keyHeld[k] = true;
        // The modifiers come from the held keys, so `frame({K::LControl}, {K::S})` sends S with
        // `control` set.
        const std::uint8_t modifiers = in.heldModifiers();
        for (auto k : pressed)
            in.Process(key(sf::Event::KeyPressed, k, modifiers));
    }
};

TEST_F(ShortcutsTest, Names) {
    const Shortcuts& sc = Shortcuts::get();
    EXPECT_EQ(sc.getName(ActionShortcut::Duplicate), "Ctrl + D");
    EXPECT_EQ(sc.getName(ActionShortcut::AddItem), "Shift + A");
    EXPECT_EQ(sc.getName(ActionShortcut::CenterCamera), "Period");
    EXPECT_EQ(sc.getName(ActionShortcut::ZoomIn), "Ctrl + Equal");
    EXPECT_EQ(Shortcuts::getCodeName(Shortcuts::Pack(K::F5, sys | ctrl | alt | shift)),
              "System + Ctrl + Alt + Shift + F5");
    // The no-key code renders as nothing. With Ctrl added, only the modifier part and its
    // separator remain.
    EXPECT_EQ(Shortcuts::getCodeName(Shortcuts::c_noKey), "");
    EXPECT_EQ(Shortcuts::getCodeName(Shortcuts::c_noKey | ctrl), "Ctrl + ");

    // Modifier keys name themselves as nothing, as does 101, which lies past the listed keys;
    // `Unknown` renders as "?".
    const std::pair<int, const char*> keys[] = {
        {K::A, "A"},      {K::Z, "Z"},          {K::Num0, "0"},   {K::Num9, "9"},      {K::Numpad7, "Numpad7"},
        {K::F15, "F15"},  {K::Escape, "Escape"}, {K::Menu, "Menu"}, {K::Hyphen, "Hyphen"}, {K::Down, "Down"},
        {K::Pause, "Pause"}, {K::Unknown, "?"}, {K::LShift, ""},  {K::RSystem, ""},    {101, ""}};
    for (const auto& [key, name] : keys)
        EXPECT_EQ(Shortcuts::getKeyName(key), name) << key;
}

// A code bound to Save, the keys held and pressed in one frame, and whether Save must fire.
struct MatchCase {
    const char* name;
    std::uint32_t code;
    std::vector<K::Key> held, pressed;
    bool fires;
};

TEST_F(ShortcutsTest, Matching) {
    const MatchCase cases[] = {
        {"Ctrl + S", ctrl | K::S, {K::LControl}, {K::S}, true},
        {"right Ctrl counts too", ctrl | K::S, {K::RControl}, {K::S}, true},
        {"extra Shift", ctrl | K::S, {K::LControl, K::LShift}, {K::S}, false},
        {"missing Ctrl", ctrl | K::S, {}, {K::S}, false},
        {"plain key while Ctrl held", K::S, {K::LControl}, {K::S}, false},
        {"plain key", K::S, {}, {K::S}, true},
        {"held from an earlier frame", ctrl | K::S, {K::LControl, K::S}, {}, false},
        {"all modifiers", sys | ctrl | alt | shift | K::F5, {K::LSystem, K::RControl, K::LAlt, K::RShift}, {K::F5}, true},
        {"other key", ctrl | K::S, {K::LControl}, {K::D}, false},
        {"cleared", Shortcuts::c_noKey, {}, {K::S}, false},
    };
    // The modifiers must match exactly. An extra Shift fails, a plain S with Ctrl held fails, and
    // left or right Ctrl both count.
    for (const auto& c : cases) {
        // Every case's code, the cleared one included, must be accepted, or the frame would test
        // the previous binding.
        ASSERT_TRUE(Shortcuts::get().setCode(ActionShortcut::Save, c.code)) << c.name;
        frame(c.held, c.pressed);
        EXPECT_EQ(Shortcuts::get().pressed(ActionShortcut::Save, InputEvent::Get()), c.fires) << c.name;
        EXPECT_EQ(Shortcuts(false).pressed(ActionShortcut::Save, InputEvent::Get()), c.fires) << c.name << " (through an empty table)";
    }
}

// A chord sent within one frame (press, press, release, release, as remote desktops and input
// tools send them) leaves no modifier held when the frame looks: only the press event knows.
TEST_F(ShortcutsTest, ChordsShorterThanAFrame) {
    // One frame's raw events, the action asked about, the expected answer, and whether S was
    // already down before the frame.
    struct Chord {
        const char* name;
        std::vector<sf::Event> events;
        ActionShortcut action;
        bool fires;
        bool sHeldBefore = false; // S went down in an earlier frame and is still held
    };
    using E = sf::Event;
    // These shadow the namespace aliases, because `key` expects `InputEvent`'s modifier bits, not
    // packed-code flags.
    const auto ctrl = InputEvent::Ctrl, shift = InputEvent::Shift;
    const Chord chords[] = {
        {"Ctrl+S", {key(E::KeyPressed, K::LControl), key(E::KeyPressed, K::S, ctrl), key(E::KeyReleased, K::S, ctrl),
                    key(E::KeyReleased, K::LControl, ctrl)}, ActionShortcut::Save, true},
        {"Ctrl+Shift+S is not Save",
         {key(E::KeyPressed, K::LControl), key(E::KeyPressed, K::LShift, ctrl), key(E::KeyPressed, K::S, ctrl | shift),
          key(E::KeyReleased, K::S, ctrl | shift), key(E::KeyReleased, K::LShift, ctrl | shift),
          key(E::KeyReleased, K::LControl, ctrl)}, ActionShortcut::Save, false},
        {"Ctrl+Z", {key(E::KeyPressed, K::RControl), key(E::KeyPressed, K::Z, ctrl), key(E::KeyReleased, K::Z, ctrl),
                    key(E::KeyReleased, K::RControl, ctrl)}, ActionShortcut::Undo, true},
        {"Ctrl+Y redoes", {key(E::KeyPressed, K::Y, ctrl)}, ActionShortcut::Redo, true},
        {"Ctrl+Shift+Z redoes too", {key(E::KeyPressed, K::Z, ctrl | shift)}, ActionShortcut::Redo, true},
        {"Ctrl+Shift+Z does not undo", {key(E::KeyPressed, K::Z, ctrl | shift)}, ActionShortcut::Undo, false},
        {"S then Ctrl+S in one frame", {key(E::KeyPressed, K::S), key(E::KeyReleased, K::S), key(E::KeyPressed, K::S, ctrl)},
         ActionShortcut::Save, true},
        {"an auto-repeat is no new press", {key(E::KeyPressed, K::S, ctrl)}, ActionShortcut::Save, false, true},
    };
    // Each chord starts from a new input state. Marking S held before `ClearEdges` makes the
    // "auto-repeat" press arrive for a key that is already down, which must not count.
    for (const Chord& c : chords) {
        InputEvent& in = InputEvent::Get();
        in = InputEvent{};
        in.keyHeld[K::S] = c.sHeldBefore;
        in.ClearEdges();
        for (const sf::Event& e : c.events)
            in.Process(e);
        // Redo fires on Ctrl+Y and on Ctrl+Shift+Z, while Undo ignores the Shift variant. In "S
        // then Ctrl+S", the later press, which carries Ctrl, decides.
        EXPECT_EQ(Shortcuts::get().pressed(c.action, InputEvent::Get()), c.fires) << c.name;
    }
    // Ctrl+Shift+Z is redo only while undo is Ctrl+Z.
    Shortcuts::get().setCode(ActionShortcut::Undo, Shortcuts::Pack(K::U, Shortcuts::c_ctrl));
    EXPECT_FALSE(Shortcuts::get().pressed(ActionShortcut::Redo, InputEvent::Get()));
}

TEST_F(ShortcutsTest, QuietWhileTypingInATextField) {
    frame({K::LControl}, {K::S});
    EXPECT_TRUE(Shortcuts::get().pressed(ActionShortcut::Save, InputEvent::Get()));
    InputEvent::Get().textInputActive = true;
    // The same frame fires nothing once a text field takes the keys.
    EXPECT_FALSE(Shortcuts::get().pressed(ActionShortcut::Save, InputEvent::Get()));
}

TEST_F(ShortcutsTest, OwnTableAndRejectedCodes) {
    // A table built with `true` is independent: changing it leaves the shared table's Save binding
    // alone.
    Shortcuts own(true);
    EXPECT_TRUE(own.setCode(ActionShortcut::Save, K::F2));
    EXPECT_EQ(Shortcuts::get().code(ActionShortcut::Save), Shortcuts::defaultCode(ActionShortcut::Save));

    const std::uint32_t before = own.code(ActionShortcut::Copy);
    // Both codes are refused and leave Copy's binding unchanged.
    EXPECT_FALSE(own.setCode(ActionShortcut::Copy, 200));
    EXPECT_FALSE(own.setCode(ActionShortcut::Copy, ctrl | 0xFFFE));
    EXPECT_EQ(own.code(ActionShortcut::Copy), before);
    // Bits inside 0xFF0F0000 are stray: the code is accepted, but they are dropped, leaving Ctrl +
    // C.
    EXPECT_TRUE(own.setCode(ActionShortcut::Copy, 0xFF0F0000u | ctrl | K::C));
    EXPECT_EQ(own.code(ActionShortcut::Copy), ctrl | K::C);
    own.clear(ActionShortcut::Copy);
    EXPECT_EQ(own.getName(ActionShortcut::Copy), "");
}

// Capture reads held keys, not presses. Ctrl alone gives a code with only the modifier. With B and
// M both held plus right Alt, the code becomes Alt + M. An empty frame clears the binding.
TEST_F(ShortcutsTest, Capture) {
    Shortcuts& sc = Shortcuts::get();
    frame({K::LControl}, {});
    sc.captureShortcut(ActionShortcut::Find, InputEvent::Get());
    EXPECT_EQ(sc.getName(ActionShortcut::Find), "Ctrl + ");
    frame({K::LControl, K::K}, {});
    sc.captureShortcut(ActionShortcut::Find, InputEvent::Get());
    EXPECT_EQ(sc.getName(ActionShortcut::Find), "Ctrl + K");
    frame({K::B, K::M, K::RAlt}, {});
    sc.captureShortcut(ActionShortcut::Find, InputEvent::Get());
    EXPECT_EQ(sc.code(ActionShortcut::Find), alt | K::M);
    frame({}, {});
    sc.captureShortcut(ActionShortcut::Find, InputEvent::Get());
    EXPECT_EQ(sc.getName(ActionShortcut::Find), "");
    // A chord sent within one frame is taken from its press.
    InputEvent& in = InputEvent::Get();
    // Here nothing is held by the time of capture, so the code has to come from the Shift+J press
    // event.
    in.ClearEdges();
    for (const sf::Event& e : {key(sf::Event::KeyPressed, K::LShift), key(sf::Event::KeyPressed, K::J, InputEvent::Shift),
                               key(sf::Event::KeyReleased, K::J, InputEvent::Shift),
                               key(sf::Event::KeyReleased, K::LShift, InputEvent::Shift)})
        in.Process(e);
    sc.captureShortcut(ActionShortcut::Find, InputEvent::Get());
    EXPECT_EQ(sc.code(ActionShortcut::Find), shift | K::J);
}

// Ctrl goes down, then focus is lost. The later V press carries no Ctrl, so the plain-V action
// fires and Paste does not: the lost focus released the held Ctrl.
TEST_F(ShortcutsTest, FocusLossLeavesNoModifierStuck) {
    InputEvent& in = InputEvent::Get();
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key.code = K::LControl;
    in.Process(e);
    e.type = sf::Event::LostFocus;
    in.Process(e);
    e.type = sf::Event::GainedFocus;
    in.Process(e);
    in.ClearEdges();
    e.type = sf::Event::KeyPressed;
    e.key.code = K::V;
    in.Process(e);
    EXPECT_TRUE(Shortcuts::get().pressed(ActionShortcut::ToggleVisibility, InputEvent::Get()));
    EXPECT_FALSE(Shortcuts::get().pressed(ActionShortcut::Paste, InputEvent::Get()));
}

TEST_F(ShortcutsTest, StoredCodesRoundTripThroughSettings) {
    Shortcuts& sc = Shortcuts::get();
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < Shortcuts::c_count; ++i) {
        // Every fifth action is cleared. The others get key `i * 4 % 101` with modifier bits `(i %
        // 16) << 20`; for example, i = 3 gives key 12 with modifier value 3 shifted up.
        const std::uint32_t code = i % 5 == 0 ? Shortcuts::c_noKey
                                              : Shortcuts::Pack(int(i * 4 % 101), (i % 16) << 20);
        ASSERT_TRUE(sc.setCode(static_cast<ActionShortcut>(i), code));
        codes.push_back(code);
    }
    // Save writes the shared table, and `reset` restores the defaults, so the codes compared after
    // Load can only have come from the file.
    ASSERT_TRUE(rux::AppSettings().Save("sett.json"));
    reset();
    rux::AppSettings().Load("sett.json");
    for (std::size_t i = 0; i < Shortcuts::c_count; ++i)
        EXPECT_EQ(sc.code(static_cast<ActionShortcut>(i)), codes[i]) << i;
}

} // namespace
