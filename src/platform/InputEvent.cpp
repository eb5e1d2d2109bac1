/*
 * Accumulates window events into one shared InputEvent. Process updates the held state (keys,
 * buttons, fingers, pointer, focus) and the frame's edges (releases, wheel sums, typed text, and
 * the list of key presses with their modifiers). ClearEdges wipes only the edges, so held state
 * carries across frames. Modifier queries derive from the held left and right modifier keys rather
 * than from event flags, while pressedWith and pressModifiers search this frame's press list. The
 * static queries read the instance from Get.
 */
#include "platform/InputEvent.hpp"

#include <cstring>

#include <SFML/Window/Event.hpp>

namespace rux {

InputEvent& InputEvent::Get() {
    // A function-local static, built on the first call and shared for the rest of the process.
    static InputEvent instance;
    return instance;
}

// Held arrays, positions, focus, pointer-inside and textInputActive survive; only the per-frame
// edges are reset.
void InputEvent::ClearEdges() {
    keyPressed.fill(false);
    keyReleased.fill(false);
    mouseReleased.fill(false);
    touchEnded.fill(false);
    wheelHorizontal = 0;
    wheelVertical = 0;
    textEntered = 0;
    typed.clear();
    presses.clear();
}

void InputEvent::Process(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::LostFocus:
        // Keys released while another window has focus never reach us.
        windowFocused = false;
        keyHeld.fill(false);
        mouseHeld.fill(false);
        touchHeld.fill(false);
        break;
    case sf::Event::GainedFocus:
        windowFocused = true;
        break;
    case sf::Event::TextEntered:
        // textEntered keeps the frame's first code point; later ones only extend typed.
        if (typed.empty())
            textEntered = event.text.unicode;
        typed += static_cast<char32_t>(event.text.unicode);
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased: {
        // Read as a plain int: a code the enumeration does not know must not reach an index.
        int code = -1;
        std::memcpy(&code, &event.key.code, sizeof code);
        // A code that fails the range check is dropped whole: no press entry and no change to held
        // or edge state.
        if (isValidKey(code)) {
            const bool down = event.type == sf::Event::KeyPressed;
            if (down) {
                KeyPress press;
                press.key = code;
                // The key is still held from an earlier press with no release between, which marks
                // an auto-repeat.
                press.repeat = keyHeld[code];
                // The window system puts the modifiers down at the press into the event; the
                // modifier keys seen going down before it in this stream count as well, for
                // senders that leave the event's own flags empty.
                press.modifiers = static_cast<std::uint8_t>((event.key.control ? Ctrl : 0) | (event.key.shift ? Shift : 0) |
                                                            (event.key.alt ? Alt : 0) | (event.key.system ? System : 0) |
                                                            heldModifiers());
                // Example: Ctrl down then A down with empty event flags; Ctrl's press already set
                // its held entry, so A's entry carries Ctrl.
                presses.push_back(press);
            }
            // Updated only after the press is recorded, so the repeat test and heldModifiers above
            // see the state from before this event.
            keyHeld[code] = down;
            (down ? keyPressed : keyReleased)[code] = true;
        }
        break;
    }
    case sf::Event::MouseWheelScrolled:
        // Deltas add up, so several wheel ticks in one frame are not lost; any wheel other than
        // the vertical one counts as horizontal.
        if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel)
            wheelVertical += event.mouseWheelScroll.delta;
        else
            wheelHorizontal += event.mouseWheelScroll.delta;
        break;
    case sf::Event::MouseButtonPressed:
        if (event.mouseButton.button >= 0 && event.mouseButton.button < c_buttonCount)
            mouseHeld[event.mouseButton.button] = true;
        break;
    case sf::Event::MouseButtonReleased:
        if (event.mouseButton.button >= 0 && event.mouseButton.button < c_buttonCount) {
            mouseHeld[event.mouseButton.button] = false;
            mouseReleased[event.mouseButton.button] = true;
        }
        break;
    case sf::Event::MouseMoved:
        mousePosition = {event.mouseMove.x, event.mouseMove.y};
        break;
    case sf::Event::MouseEntered:
        mouseInside = true;
        break;
    case sf::Event::MouseLeft:
        mouseInside = false;
        break;
    case sf::Event::TouchBegan:
        // The finger index is unsigned, so only the upper bound needs checking; fingers 5 and up
        // are ignored.
        if (event.touch.finger < c_fingerCount) {
            touchHeld[event.touch.finger] = true;
            touchPosition[event.touch.finger] = {event.touch.x, event.touch.y};
        }
        break;
    case sf::Event::TouchMoved:
        if (event.touch.finger < c_fingerCount)
            touchPosition[event.touch.finger] = {event.touch.x, event.touch.y};
        break;
    case sf::Event::TouchEnded:
        if (event.touch.finger < c_fingerCount) {
            touchHeld[event.touch.finger] = false;
            touchEnded[event.touch.finger] = true;
        }
        break;
    default:
        break;
    }
}

// These read the shared instance, which holds the events processed so far, not a frame copy a
// caller may hold.
bool InputEvent::isCtrlPressed() { return Get().heldModifiers() & Ctrl; }
bool InputEvent::isShiftPressed() { return Get().heldModifiers() & Shift; }
bool InputEvent::isAltPressed() { return Get().heldModifiers() & Alt; }
bool InputEvent::isSystemPressed() { return Get().heldModifiers() & System; }
bool InputEvent::onlyCtrlPressed() { return Get().heldModifiers() == Ctrl; }
bool InputEvent::onlyShiftPressed() { return Get().heldModifiers() == Shift; }
bool InputEvent::noSpecialPressed() { return Get().heldModifiers() == 0; }

// Each bit is set when either side's key is held; for example, left Shift with right Alt held
// gives Shift|Alt = 6.
std::uint8_t InputEvent::heldModifiers() const {
    using Key = sf::Keyboard;
    auto either = [this](Key::Key left, Key::Key right) { return keyHeld[left] || keyHeld[right]; };
    return static_cast<std::uint8_t>((either(Key::LControl, Key::RControl) ? Ctrl : 0) |
                                     (either(Key::LShift, Key::RShift) ? Shift : 0) |
                                     (either(Key::LAlt, Key::RAlt) ? Alt : 0) |
                                     (either(Key::LSystem, Key::RSystem) ? System : 0));
}

// The match is exact: a Ctrl+Shift+S press does not satisfy pressedWith(S, Ctrl). With `fresh`,
// repeats are skipped, so a held key answers only for its first press.
bool InputEvent::pressedWith(int key, std::uint8_t modifiers, bool fresh) const {
    for (const KeyPress& p : presses)
        if (p.key == key && p.modifiers == modifiers && !(fresh && p.repeat))
            return true;
    return false;
}

std::uint8_t InputEvent::pressModifiers(std::initializer_list<int> keys) const {
    // The search runs from the newest press. Example: Ctrl+Z then a plain Z in one frame makes
    // pressModifiers({Z}) return 0.
    for (auto p = presses.rbegin(); p != presses.rend(); ++p)
        for (int key : keys)
            if (p->key == key)
                return p->modifiers;
    // No listed key was pressed this frame, so the held modifiers answer instead.
    return heldModifiers();
}

} // namespace rux
