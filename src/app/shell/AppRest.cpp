// Resting between frames: the one place that decides whether the next frame follows at once
// or the loop waits for input. What moves by itself either shows here or asks through
// FrameRequests (env/Global.hpp).
#include "app/shell/App.hpp"

#include "env/Global.hpp"
#include "platform/Platform.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>

namespace rux {

namespace {
// Frames drawn after every input event, so that hover, pop-up and layout state settle.
constexpr int c_settleFrames = 3;
// The longest rest: the heartbeat, watched files and the status line keep ticking once a
// second. Each wake draws a whole frame (about 20 ms of CPU on a software renderer), so four
// wakes a second would keep a resting editor near 8% of a core; one keeps it near 2%.
const sf::Time c_restLimit = sf::seconds(1);
} // namespace

bool App::NeedsFrames() {
    if (settleFrames > 0 || FrameRequests::get().FrameDue(FrameRequests::Now()))
        return true;
    // Work whose results the loop polls: the generator's main job, a repeating script and the
    // files panel's thumbnails advance only in frames.
    if (exports.busy() || generatorRunning() || updateCheckRunning() || scriptRepeating() ||
        files.panel().loading())
        return true;
    if (view.Animating() || scene.Animating())
        return true;
    const ImGuiIO& io = ImGui::GetIO();
    // Held buttons repeat, scroll and drag by time, without new events.
    return std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool down) { return down; });
}

void App::RestUntilFrameDue() {
    const bool needed = NeedsFrames();
    if (settleFrames > 0)
        --settleFrames;
    if (needed)
        return;
    const sf::Time caret = platform::CaretBlinkWait();
    if (caret >= sf::Time::Zero)
        FrameRequests::get().WakeIn(caret);
    // A focused code editor's caret blinks by itself; its next change is due then.
    if (const std::optional<sf::Time> editorCaret = code.FrameDue())
        FrameRequests::get().WakeIn(*editorCaret);
    platform::WaitForEvent(window, FrameRequests::get().WaitLimit(FrameRequests::Now(), c_restLimit));
}

void App::NoteFrameActivity(bool input) {
    if (input)
        settleFrames = c_settleFrames;
    if (dialogs.revision() != queueSeen) {
        // A dialog opened or closed: pop-ups take a frame or two to size and place themselves.
        queueSeen = dialogs.revision();
        settleFrames = c_settleFrames;
    }
}

} // namespace rux
