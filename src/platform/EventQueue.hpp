#pragma once
// Window events handed out frame by frame so that no press and its release, and no chord,
// fall into one frame. A tap (touchpad, tablet, remote desktop) or a chord sent in one go
// (`xdotool key ctrl+a`, paste tools) reaches the window as a burst between two frames; read
// all at once, a widget would see the key or button already up again, or the chord's key
// without its modifier. The queue stops a frame's events at the first one that would undo an
// edge this frame already produced and hands it, and everything after it, out next frame.
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <bitset>
#include <deque>
#include <functional>

namespace rux::platform {

class EventQueue {
public:
    // Reads one window event into `out`; `poll` reads the next one from the window (false when
    // there is none). Returns false when the frame's events are done: the next call begins
    // the next frame, with the events held back first.
    bool Next(sf::Event& out, const std::function<bool(sf::Event&)>& poll);

    // Events held back for the next frame.
    bool holding() const { return !m_held.empty(); }

private:
    // Whether `event` would take back an edge of this frame.
    bool Undoes(const sf::Event& event) const;
    void Note(const sf::Event& event);

    std::deque<sf::Event> m_held;
    bool m_frameOpen = false;
    // This frame's edges.
    std::bitset<sf::Keyboard::KeyCount> m_keysPressed;
    std::bitset<sf::Keyboard::KeyCount> m_keysReleased;
    std::bitset<sf::Mouse::ButtonCount> m_buttonsPressed;
    std::bitset<sf::Mouse::ButtonCount> m_buttonsReleased;
    bool m_touchBegan = false;
    bool m_touchEnded = false;
    bool m_chordKeyPressed = false;  // a key that is not a modifier went down
};

}  // namespace rux::platform
