/*
 * Tests EventQueue, which pulls events through a poll callback and hands them out frame by frame,
 * so that a burst arriving at once is spread over frames without merging a press and its release.
 * The helpers build sf::Event values and turn each into a short token. Frames drives one queue
 * over a burst and records each frame as a line of tokens, which the table test compares case by
 * case. The second test feeds the queue's output through ApplyEvent into a live ImGui context, to
 * check that a chord and a click are seen by ImGui's per-frame queries.
 */
#include "platform/EventQueue.hpp"
#include "platform/Platform.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using rux::platform::EventQueue;
using K = sf::Keyboard;
using M = sf::Mouse;

namespace {

// The brace list fills sf::Event::KeyEvent in SFML's field order (code, alt, control, shift,
// system), so `ctrl` sets only the control flag.
sf::Event KeyEvent(sf::Event::EventType type, K::Key code, bool ctrl = false) {
    sf::Event e{};
    e.type = type;
    e.key = {code, false, ctrl, false, false};
    return e;
}
sf::Event Press(K::Key code, bool ctrl = false) { return KeyEvent(sf::Event::KeyPressed, code, ctrl); }
sf::Event Release(K::Key code, bool ctrl = false) { return KeyEvent(sf::Event::KeyReleased, code, ctrl); }
// mouseButton is filled as {button, x, y}; the position defaults to the origin because the queue
// tests only look at the order of events.
sf::Event ButtonEvent(sf::Event::EventType type, M::Button b, int x = 0, int y = 0) {
    sf::Event e{};
    e.type = type;
    e.mouseButton = {b, x, y};
    return e;
}
sf::Event Down(M::Button b, int x = 0, int y = 0) { return ButtonEvent(sf::Event::MouseButtonPressed, b, x, y); }
sf::Event Up(M::Button b, int x = 0, int y = 0) { return ButtonEvent(sf::Event::MouseButtonReleased, b, x, y); }
sf::Event Moved(int x, int y) {
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {x, y};
    return e;
}
sf::Event Text(sf::Uint32 c) {
    sf::Event e{};
    e.type = sf::Event::TextEntered;
    e.text.unicode = c;
    return e;
}
// Only the finger index matters here; the touch position is always (0, 0).
sf::Event Touch(sf::Event::EventType type, unsigned finger) {
    sf::Event e{};
    e.type = type;
    e.touch = {finger, 0, 0};
    return e;
}

// Every event as a short word, so a frame reads as a line.
std::string Name(const sf::Event& e) {
    // Key and button codes are printed as their enum numbers, so the expected strings in the table
    // are built with K_ rather than written out; any other event type becomes "?".
    switch (e.type) {
    case sf::Event::KeyPressed: return "+k" + std::to_string(e.key.code);
    case sf::Event::KeyReleased: return "-k" + std::to_string(e.key.code);
    case sf::Event::MouseButtonPressed: return "+b" + std::to_string(e.mouseButton.button);
    case sf::Event::MouseButtonReleased: return "-b" + std::to_string(e.mouseButton.button);
    case sf::Event::MouseMoved: return "m";
    case sf::Event::TextEntered: return "t";
    case sf::Event::TouchBegan: return "+f" + std::to_string(e.touch.finger);
    case sf::Event::TouchMoved: return "~f" + std::to_string(e.touch.finger);
    case sf::Event::TouchEnded: return "-f" + std::to_string(e.touch.finger);
    default: return "?";
    }
}

// Reads frame after frame until the burst is spent; each frame's events joined by spaces.
std::vector<std::string> Frames(const std::vector<sf::Event>& burst) {
    // poll pops from the front of the deque the way a window's pollEvent would, and returns false
    // once it is empty.
    std::deque<sf::Event> window(burst.begin(), burst.end());
    auto poll = [&window](sf::Event& e) {
        if (window.empty()) return false;
        e = window.front();
        window.pop_front();
        return true;
    };
    EventQueue queue;
    std::vector<std::string> frames;
    // A frame runs while events are still waiting to be polled or the queue reports it is holding
    // some back, and the guard caps this at 20 frames so a queue that never drains cannot hang the
    // test; a frame that yields nothing is still pushed as an empty string.
    for (int guard = 0; guard < 20 && (!window.empty() || queue.holding()); ++guard) {
        std::string frame;
        sf::Event e;
        while (queue.Next(e, poll)) frame += (frame.empty() ? "" : " ") + Name(e);
        frames.push_back(frame);
    }
    return frames;
}

// Same decimal spelling of a key code as Name uses, e.g. "+k" + K_(K::A) matches a press of A.
std::string K_(K::Key k) { return std::to_string(k); }

}  // namespace

TEST(EventQueue, BurstsSpreadOverFramesWithoutLosingAnEdge) {
    const std::string a = K_(K::A), ctrl = K_(K::LControl), shift = K_(K::LShift);
    struct Case {
        const char* name;
        std::vector<sf::Event> burst;
        std::vector<std::string> frames;
    };
    // Each case lists the frames the burst must take, e.g. "tap" keeps the move and the press
    // together but pushes the release to the next frame, while a chord's presses share a frame and
    // its releases follow in the next.
    const Case cases[] = {
        {"tap", {Moved(5, 5), Down(M::Left), Up(M::Left)}, {"m +b0", "-b0"}},
        {"double tap", {Down(M::Left), Up(M::Left), Down(M::Left), Up(M::Left)}, {"+b0", "-b0", "+b0", "-b0"}},
        {"move after a press waits", {Down(M::Left), Moved(9, 9), Up(M::Left)}, {"+b0", "m -b0"}},
        {"held click untouched", {Down(M::Right)}, {"+b1"}},
        {"two buttons", {Down(M::Left), Down(M::Right), Up(M::Right)}, {"+b0 +b1", "-b1"}},
        {"chord in one go", {Press(K::LControl), Press(K::A, true), Release(K::A, true), Release(K::LControl, true)},
         {"+k" + ctrl + " +k" + a, "-k" + a + " -k" + ctrl}},
        {"modifier let go before the key", {Press(K::LControl), Press(K::A, true), Release(K::LControl, true), Release(K::A)},
         {"+k" + ctrl + " +k" + a, "-k" + ctrl + " -k" + a}},
        {"typing", {Press(K::A), Text('a'), Release(K::A), Press(K::B), Text('b'), Release(K::B)},
         {"+k" + a + " t", "-k" + a + " +k" + K_(K::B) + " t", "-k" + K_(K::B)}},
        {"shifted letter", {Press(K::LShift), Press(K::A), Text('A'), Release(K::A), Release(K::LShift)},
         {"+k" + shift + " +k" + a + " t", "-k" + a + " -k" + shift}},
        {"release then press again", {Release(K::A), Press(K::A)}, {"-k" + a, "+k" + a}},
        {"finger tap", {Touch(sf::Event::TouchBegan, 0), Touch(sf::Event::TouchMoved, 0), Touch(sf::Event::TouchEnded, 0)},
         {"+f0", "~f0 -f0"}},
        {"other fingers pass", {Touch(sf::Event::TouchBegan, 1), Touch(sf::Event::TouchEnded, 1)}, {"+f1 -f1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Frames(c.burst), c.frames) << c.name;
}

// The chord reaches ImGui whole: while the frame's widgets run, Ctrl is down and A was pressed.
TEST(EventQueue, ChordSentInOneGoIsSeenWholeByImGui) {
    // ImGui needs a display size, a positive DeltaTime and a built font atlas before NewFrame will
    // run.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.f / 60.f;
    // Maps ImGui's A slot to SFML's A code, so GetKeyIndex(ImGuiKey_A) below returns the code that
    // ApplyEvent writes into the key array.
    io.KeyMap[ImGuiKey_A] = K::A;
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    std::deque<sf::Event> window{Press(K::LControl), Press(K::A, true), Release(K::A, true), Release(K::LControl, true),
                                 Moved(20, 20), Down(M::Left, 20, 20), Up(M::Left, 20, 20)};
    auto poll = [&window](sf::Event& e) {
        if (window.empty()) return false;
        e = window.front();
        window.pop_front();
        return true;
    };
    EventQueue queue;
    bool chordSeen = false, clickSeen = false, releaseSeen = false;
    // Five frames are more than enough to drain this burst; in each one the queue's events are
    // applied first, then the checks run between NewFrame and EndFrame as widget code would.
    for (int frame = 0; frame < 5; ++frame) {
        sf::Event e;
        while (queue.Next(e, poll)) rux::platform::ApplyEvent(io, e);
        ImGui::NewFrame();
        // True only if Ctrl is still down in the very frame where A registers as pressed, which
        // fails if the queue delivered the Ctrl release before A's press reached ImGui.
        chordSeen |= io.KeyCtrl && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_A));
        clickSeen |= ImGui::IsMouseClicked(0);
        releaseSeen |= ImGui::IsMouseReleased(0);
        ImGui::EndFrame();
    }
    EXPECT_TRUE(chordSeen);
    EXPECT_TRUE(clickSeen);
    EXPECT_TRUE(releaseSeen);
    // After every release has been applied, neither Ctrl nor the left button may remain down.
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_FALSE(io.MouseDown[0]);
    ImGui::DestroyContext();
}
