// Resting between frames: the wait ends at once on input (a key, a click, a resize) and
// otherwise only at its time-out; the text caret wakes the loop twice per blink, not each frame.
#include "platform/Platform.hpp"
#include "platform/GlDriverPin.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Takes everything the window has to say, until it stays quiet for a moment.
void Drain(sf::RenderWindow& window) {
    sf::Event event;
    for (int i = 0; i < 20; ++i) {
        while (window.pollEvent(event)) rux::platform::ProcessEvent(event);
        if (!rux::platform::WaitForEvent(window, sf::milliseconds(200))) return;
    }
}

// Input as another program sends it: through its own connection to the display.
class Sender {
public:
    Sender() : m_display(XOpenDisplay(nullptr)) {}
    ~Sender() {
        if (m_display) XCloseDisplay(m_display);
    }
    explicit operator bool() const { return m_display != nullptr; }

    void Key(::Window to) {
        XEvent e{};
        e.xkey.type = KeyPress;
        Fill(e.xkey, to);
        e.xkey.keycode = XKeysymToKeycode(m_display, XK_a);
        Send(to, KeyPressMask, e);
    }
    void Click(::Window to) {
        XEvent e{};
        e.xbutton.type = ButtonPress;
        Fill(e.xbutton, to);
        e.xbutton.button = Button1;
        Send(to, ButtonPressMask, e);
    }

private:
    template <class E> void Fill(E& e, ::Window to) {
        e.display = m_display;
        e.window = to;
        e.root = DefaultRootWindow(m_display);
        e.time = CurrentTime;
        e.x = e.y = 10;
        e.same_screen = True;
    }
    void Send(::Window to, long mask, XEvent& e) {
        XSendEvent(m_display, to, True, mask, &e);
        XFlush(m_display);
    }
    Display* m_display;
};

} // namespace

TEST(PlatformWait, InputEndsTheWaitAtOnceAndNothingElseDoes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    sf::RenderWindow window(sf::VideoMode(160, 120), "platform wait test");
    PinGlDrivers();
    Sender sender;
    ASSERT_TRUE(sender);
    const ::Window id = window.getSystemHandle();
    Drain(window);

    sf::Clock clock;
    EXPECT_FALSE(rux::platform::WaitForEvent(window, sf::milliseconds(150))) << "no input";
    EXPECT_GE(clock.getElapsedTime(), sf::milliseconds(140)) << "rests for the time asked";

    const struct {
        const char* name;
        std::function<void()> input;
        sf::Event::EventType expected;
    } cases[] = {
        {"key", [&] { sender.Key(id); }, sf::Event::KeyPressed},
        {"click", [&] { sender.Click(id); }, sf::Event::MouseButtonPressed},
        {"resize", [&] { window.setSize({200, 150}); }, sf::Event::Resized},
    };
    for (const auto& c : cases) {
        Drain(window);
        c.input();
        clock.restart();
        // A wait that missed the input would run to its end: a minute.
        EXPECT_TRUE(rux::platform::WaitForEvent(window, sf::seconds(60))) << c.name;
        EXPECT_LT(clock.getElapsedTime(), sf::seconds(30)) << c.name;
        bool seen = false;
        sf::Event event;
        for (int i = 0; i < 50 && !seen; ++i) {
            while (window.pollEvent(event)) seen = seen || event.type == c.expected;
            if (!seen) rux::platform::WaitForEvent(window, sf::milliseconds(100));
        }
        EXPECT_TRUE(seen) << c.name << ": the event itself arrives";
    }
}

TEST(PlatformWait, TheCaretWakesTwicePerBlinkOnlyWhileAFieldIsEdited) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    char text[32] = "caret";
    const auto frame = [&](float dt, bool focus) {
        io.DeltaTime = dt;
        ImGui::NewFrame();
        ImGui::Begin("fields");
        if (focus) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##text", text, sizeof text);
        ImGui::End();
        ImGui::Render();
    };
    frame(0.016f, false);
    EXPECT_LT(rux::platform::CaretBlinkWait(), sf::Time::Zero) << "no field being edited";
    frame(0.016f, true);
    frame(0.016f, false);
    ASSERT_GE(rux::platform::CaretBlinkWait(), sf::Time::Zero) << "the field is being edited";

    // From wake to wake as the resting loop goes: 0.8 s shown, 0.4 s hidden, so two wakes in
    // each 1.2 s period (the first shown span is longer after the field's activation).
    float elapsed = 0.f;
    int wakes = 0;
    while (elapsed < 6.f) {
        const float wait = rux::platform::CaretBlinkWait().asSeconds();
        ASSERT_GT(wait, 0.f);
        ASSERT_LE(wait, 1.11f);
        frame(wait, false);
        elapsed += wait;
        ++wakes;
    }
    EXPECT_GE(wakes, 9);
    EXPECT_LE(wakes, 11);
    ImGui::DestroyContext();
}
