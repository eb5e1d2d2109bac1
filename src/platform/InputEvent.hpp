#pragma once
// One frame's keyboard, mouse and touch state, collected from window events by the platform
// layer (ProcessEvent, TakeInput) with per-frame edges. The shell takes it once per frame and
// hands it down read-only; code that handles an event reports that in what it returns.
// Key codes are sf::Keyboard::Key values 0..100.
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sf { class Event; }

namespace rux {

class InputEvent {
public:
    static constexpr int c_keyCount = 101;
    static constexpr int c_buttonCount = 5;
    static constexpr int c_fingerCount = 5;

    std::array<bool, c_keyCount> keyHeld{};
    std::array<bool, c_keyCount> keyPressed{};  // went down this frame
    std::array<bool, c_keyCount> keyReleased{}; // went up this frame
    std::array<bool, c_buttonCount> mouseHeld{};
    std::array<bool, c_buttonCount> mouseReleased{}; // went up this frame
    std::array<bool, c_fingerCount> touchHeld{};
    std::array<bool, c_fingerCount> touchEnded{};
    std::array<sf::Vector2i, c_fingerCount> touchPosition{};
    // Summed over the frame.
    float wheelHorizontal = 0;
    float wheelVertical = 0;
    bool windowFocused = true;
    bool mouseInside = false;
    sf::Vector2i mousePosition;
    // First code point typed this frame, 0 if none; typed holds all of them in order.
    std::uint32_t textEntered = 0;
    std::u32string typed;
    // A text field has the keyboard this frame: shortcuts and single-key commands keep quiet.
    // Set by the shell once ImGui has begun the frame; no window event changes it.
    bool textInputActive = false;

    // Modifier bits of a key press.
    enum Modifier : std::uint8_t { Ctrl = 1, Shift = 2, Alt = 4, System = 8 };
    struct KeyPress {
        int key = -1;
        std::uint8_t modifiers = 0; // down at the press, not at frame time
        bool repeat = false;        // the key was already down: an auto-repeat
    };
    // Every key press of this frame, in order. A chord that begins and ends between two frames
    // (as remote desktops and input tools send them) lives on only here: by frame time its
    // modifier is up again.
    std::vector<KeyPress> presses;

    // The state the platform layer collects events into; only src/platform and tests touch it.
    static InputEvent& Get();

    // Start of every frame: drop the edges of the previous one.
    void ClearEdges();
    void Process(const sf::Event& event);

    // Modifiers held now: any of them, or exactly one, or none.
    bool ctrl() const { return heldModifiers() & Ctrl; }
    bool shift() const { return heldModifiers() & Shift; }
    bool alt() const { return heldModifiers() & Alt; }
    bool system() const { return heldModifiers() & System; }
    bool onlyCtrl() const { return heldModifiers() == Ctrl; }
    bool onlyShift() const { return heldModifiers() == Shift; }
    bool noModifier() const { return heldModifiers() == 0; }

    // Modifier queries on the shared state.
    static bool isCtrlPressed();
    static bool isShiftPressed();
    static bool isAltPressed();
    static bool isSystemPressed();
    static bool onlyCtrlPressed();
    static bool onlyShiftPressed();
    static bool noSpecialPressed();

    static bool isValidKey(int key) { return key >= 0 && key < c_keyCount; }
    bool held(int key) const { return isValidKey(key) && keyHeld[key]; }
    bool pressed(int key) const { return isValidKey(key) && keyPressed[key]; }
    bool released(int key) const { return isValidKey(key) && keyReleased[key]; }
    // `key` was pressed this frame with exactly `modifiers`; auto-repeats count unless `fresh`.
    bool pressedWith(int key, std::uint8_t modifiers, bool fresh = false) const;
    // The modifiers held now, as bits.
    std::uint8_t heldModifiers() const;
    // The modifiers the last press of one of `keys` carried this frame; the held ones when none
    // of them was pressed.
    std::uint8_t pressModifiers(std::initializer_list<int> keys) const;
};

} // namespace rux
