/*
 * Splits a stream of window events into frames. Next clears the frame's edge sets when a frame
 * opens, takes an event from the held-back deque or else from `poll`, and ends the frame when
 * Undoes says the event would reverse an edge already recorded. Such an event stays at the front
 * of the deque, so the next frame starts with it. Note records only the events that were accepted,
 * and Undoes reads what Note wrote, so the check must come before the record.
 */
#include "platform/EventQueue.hpp"

namespace rux::platform {
namespace {

bool IsModifier(sf::Keyboard::Key key) {
    using K = sf::Keyboard;
    switch (key) {
    case K::LControl: case K::RControl: case K::LShift: case K::RShift:
    case K::LAlt: case K::RAlt: case K::LSystem: case K::RSystem:
        return true;
    default:
        return false;
    }
}

// Codes outside the bitsets' range, such as Unknown (-1), are left out rather than indexed;
// bitset::test would throw on them.
bool ValidKey(sf::Keyboard::Key key) { return key >= 0 && key < sf::Keyboard::KeyCount; }
bool ValidButton(sf::Mouse::Button button) { return button >= 0 && button < sf::Mouse::ButtonCount; }

}  // namespace

bool EventQueue::Next(sf::Event& out, const std::function<bool(sf::Event&)>& poll) {
    if (!m_frameOpen) {
        m_frameOpen = true;
        m_keysPressed.reset();
        m_keysReleased.reset();
        m_buttonsPressed.reset();
        m_buttonsReleased.reset();
        m_touchBegan = m_touchEnded = m_chordKeyPressed = false;
    }
    sf::Event event;
    // The first event of a frame always passes Undoes, since every edge was just cleared, so each
    // frame takes at least one event and held events can never stall.
    if (!m_held.empty()) {
        event = m_held.front();
    } else if (poll(event)) {
        // Queued before the check, so an event that ends the frame is already kept for the next
        // one.
        m_held.push_back(event);
    } else {
        // Nothing left to read: the frame ends with nothing held.
        m_frameOpen = false;
        return false;
    }
    // A tap arrives as button press then release: the press passes and Note marks it, the release
    // undoes it and stays at the front for the next frame.
    if (Undoes(event)) {
        m_frameOpen = false;
        return false;
    }
    m_held.pop_front();
    // Popped and recorded only after passing, so the record reflects exactly the events handed
    // out.
    Note(event);
    out = event;
    return true;
}

bool EventQueue::Undoes(const sf::Event& event) const {
    switch (event.type) {
    case sf::Event::KeyPressed:
        return ValidKey(event.key.code) && m_keysReleased.test(event.key.code);
    // Example: Ctrl down, A down, Ctrl up, A up in one burst; Ctrl and A pass and A sets the chord
    // flag, Ctrl's release ends the frame, and the next frame hands out both releases.
    case sf::Event::KeyReleased:
        if (!ValidKey(event.key.code))
            return false;
        // A modifier let go after a chord's key went down would leave the key alone.
        return m_keysPressed.test(event.key.code) || (IsModifier(event.key.code) && m_chordKeyPressed);
    case sf::Event::MouseButtonPressed:
        return ValidButton(event.mouseButton.button) && m_buttonsReleased.test(event.mouseButton.button);
    case sf::Event::MouseButtonReleased:
        return ValidButton(event.mouseButton.button) && m_buttonsPressed.test(event.mouseButton.button);
    case sf::Event::MouseMoved:
        // A press is seen where it happened, not where the pointer went next.
        return m_buttonsPressed.any() || m_touchBegan;
    case sf::Event::TouchBegan:
        // Only finger 0 is followed; other fingers never split a frame.
        return event.touch.finger == 0 && m_touchEnded;
    case sf::Event::TouchMoved:
        return event.touch.finger == 0 && m_touchBegan;
    case sf::Event::TouchEnded:
        return event.touch.finger == 0 && m_touchBegan;
    default:
        return false;
    }
}

// Unknown codes, fingers other than 0 and every other event type leave no mark here.
void EventQueue::Note(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::KeyPressed:
        if (ValidKey(event.key.code)) {
            m_keysPressed.set(event.key.code);
            if (!IsModifier(event.key.code))
                m_chordKeyPressed = true;
        }
        break;
    case sf::Event::KeyReleased:
        if (ValidKey(event.key.code))
            m_keysReleased.set(event.key.code);
        break;
    case sf::Event::MouseButtonPressed:
        if (ValidButton(event.mouseButton.button))
            m_buttonsPressed.set(event.mouseButton.button);
        break;
    case sf::Event::MouseButtonReleased:
        if (ValidButton(event.mouseButton.button))
            m_buttonsReleased.set(event.mouseButton.button);
        break;
    case sf::Event::TouchBegan:
        m_touchBegan = m_touchBegan || event.touch.finger == 0;
        break;
    case sf::Event::TouchEnded:
        m_touchEnded = m_touchEnded || event.touch.finger == 0;
        break;
    default:
        break;
    }
}

}  // namespace rux::platform
