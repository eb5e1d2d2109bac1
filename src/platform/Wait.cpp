// Waiting for input between frames, and the text caret's blink schedule.
#include "platform/Platform.hpp"

#include <SFML/System/Sleep.hpp>

#include <imgui_internal.h>

#include <GL/glx.h>
#include <poll.h>

#include <algorithm>
#include <cmath>

namespace rux::platform {

namespace {
// Event count when a wait last returned on events already queued; see WaitForEvent.
std::uint64_t s_countAtQueuedWake = ~std::uint64_t(0);

// ImGui's caret: shown for the first 0.8 s of every 1.2 s, and always while its timer is
// below zero (it is set back after every edit).
constexpr float c_blinkPeriod = 1.2f;
constexpr float c_blinkShown = 0.8f;
} // namespace

bool WaitForEvent(sf::RenderWindow& window, sf::Time timeout) {
    if (EventsHeld())
        return true;
    // Every context the window library makes lives on its one display connection.
    Display* display = glXGetCurrentDisplay();
    if (!display && window.setActive(true)) display = glXGetCurrentDisplay();
    if (!display) {
        sf::sleep(std::min(timeout, sf::milliseconds(16)));
        return false;
    }
    // Flushes our requests and reads what the socket holds. Queued events the window never
    // takes (a window of another part of the library on this connection) must not keep the
    // loop from resting: once a wake on a non-empty queue brought no event, the queue no
    // longer counts until some event came through.
    const int queued = XEventsQueued(display, QueuedAlready);
    const int read = XEventsQueued(display, QueuedAfterFlush);
    if (read > queued) return true;
    if (read > 0 && EventCount() != s_countAtQueuedWake) {
        s_countAtQueuedWake = EventCount();
        return true;
    }
    // Drags from the desktop talk to a connection of their own (DesktopDrop).
    pollfd connections[2] = {{ConnectionNumber(display), POLLIN, 0}, {DropConnection(), POLLIN, 0}};
    const nfds_t count = connections[1].fd >= 0 ? 2 : 1;
    const std::int64_t micros = std::max<std::int64_t>(0, timeout.asMicroseconds());
    const int millis = static_cast<int>(std::min<std::int64_t>((micros + 999) / 1000, 60'000));
    return poll(connections, count, millis) > 0 &&
           ((connections[0].revents | (count > 1 ? connections[1].revents : 0)) & POLLIN) != 0;
}

sf::Time CaretBlinkWait() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || !g->IO.ConfigInputTextCursorBlink || g->ActiveId == 0 || g->ActiveId != g->InputTextState.ID)
        return sf::seconds(-1.f);
    const float anim = g->InputTextState.CursorAnim;
    float wait;
    if (anim <= 0.f) {
        wait = c_blinkShown - anim;
    } else {
        const float phase = std::fmod(anim, c_blinkPeriod);
        wait = phase <= c_blinkShown ? c_blinkShown - phase : c_blinkPeriod - phase;
    }
    return sf::seconds(wait + 0.005f);
}

} // namespace rux::platform
