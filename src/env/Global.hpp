#pragma once
// Process-wide flags, the frame clock and the requests for frames.
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <atomic>
#include <cstdint>

namespace rux {

struct Global {
    int theme = 0;
    // A text field has keyboard focus: every shortcut and key command stays quiet.
    bool textInputActive = false;
    bool autoUpdateShaders = true;
    bool doNotPrintErrors = false;
    bool allowMultipleTabs = false;
    bool autoUpdateTextures = true;
    bool autoApplyUniforms = true;

    static Global& Get();
};

struct TimeControl {
    sf::Clock clock;
    sf::Time frameTime;  // step the scene simulation advances by
    sf::Time deltaTime;  // measured duration of the last frame
    float fixedRate = 0; // frames per second; 0 = follow the measured time

    static TimeControl& get();
    // Called once at the end of every frame.
    void Update();
};

// Frames on demand. The editor rests between input events: unless something asked for
// frames, its loop waits for the next event (at most a quarter of a second, so clocks and the
// status line still tick) instead of drawing. Every input event wakes it at once and is
// followed by a few frames so that hover and pop-up state settle. Anything that changes what
// the window shows without the user's doing asks here; every call is safe from any thread:
//
//   - a change that happened (a job finished, a file loaded, a reply arrived):
//         FrameRequests::get().RequestFrames(2);
//   - something that moves every frame while it runs (a playing animation, a script run on
//     every frame): RequestFrames(1) in each of its frames, or hold a token while it runs:
//         FrameRequests::Awake awake;   // frames keep coming until it is destroyed
//   - an animation of known length: KeepAwakeFor(sf::seconds(0.5f));
//   - a change due at a known moment (a caret blink, a notice that disappears):
//         WakeIn(sf::seconds(0.4f));    // one frame then, none before
//
// The frame loop (App::NeedsFrames) asks FrameDue and WaitLimit once per frame.
class FrameRequests {
public:
    static FrameRequests& get();

    // The next `count` frames follow at once (a later, smaller request does not shorten it).
    void RequestFrames(int count);
    // Frames follow at once for `duration` from now.
    void KeepAwakeFor(sf::Time duration);
    // One frame no later than `delay` from now, without waking before. Only the soonest such
    // request is kept and it is forgotten once due: ask again in each frame while it matters.
    void WakeIn(sf::Time delay);

    // Frames follow at once while one of these exists, and two more after the last one goes.
    class Awake {
    public:
        Awake();
        ~Awake();
        Awake(const Awake&) = delete;
        Awake& operator=(const Awake&) = delete;
    };

    // The frame loop's side. Times are microseconds of the steady clock (Now()).
    static std::int64_t Now();
    // Whether the next frame must follow without waiting; takes one requested frame.
    bool FrameDue(std::int64_t now);
    // How long the loop may wait for input: `limit`, or less when a WakeIn falls due sooner.
    sf::Time WaitLimit(std::int64_t now, sf::Time limit);

private:
    std::atomic<int> m_frames{0};
    std::atomic<int> m_holders{0};
    std::atomic<std::int64_t> m_awakeUntil{0};
    std::atomic<std::int64_t> m_wakeAt{INT64_MAX};
};

} // namespace rux
