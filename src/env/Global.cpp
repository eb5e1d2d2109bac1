/*
 * Holds the process-wide singletons: the settings flags, the frame clock and the state of the
 * frame requests. TimeControl::Update restarts its clock once per frame and picks the simulation
 * step from the measured time or from a fixed rate. FrameRequests keeps its requests in atomics
 * that any thread raises through compare-exchange loops, while the frame loop consumes them
 * through FrameDue and WaitLimit.
 */
#include "env/Global.hpp"

#include <algorithm>
#include <chrono>

namespace rux {

Global& Global::Get() {
    static Global instance;
    return instance;
}

TimeControl& TimeControl::get() {
    static TimeControl instance;
    return instance;
}

void TimeControl::Update() {
    deltaTime = clock.restart();
    // With fixedRate 50 the step is 0.02 s whatever the frame took; with 0 it equals deltaTime.
    frameTime = fixedRate != 0 ? sf::seconds(1.f / fixedRate) : deltaTime;
}

} // namespace rux

namespace rux {

FrameRequests& FrameRequests::get() {
    static FrameRequests instance;
    return instance;
}

std::int64_t FrameRequests::Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameRequests::RequestFrames(int count) {
    int current = m_frames.load();
    // The count only ever rises: with 1 pending, RequestFrames(3) stores 3, but with 5 pending
    // nothing changes. A failed exchange reloads current, so the retry compares against the newest
    // value.
    while (current < count && !m_frames.compare_exchange_weak(current, count)) {
    }
}

void FrameRequests::KeepAwakeFor(sf::Time duration) {
    const std::int64_t until = Now() + duration.asMicroseconds();
    std::int64_t current = m_awakeUntil.load();
    // Keeps the later of the two deadlines, in the same way as RequestFrames.
    while (current < until && !m_awakeUntil.compare_exchange_weak(current, until)) {
    }
}

void FrameRequests::WakeIn(sf::Time delay) {
    // A negative delay is clamped to zero, so the frame falls due at once.
    const std::int64_t at = Now() + std::max<std::int64_t>(0, delay.asMicroseconds());
    std::int64_t current = m_wakeAt.load();
    // Keeps the sooner time; INT64_MAX means none is pending, so any request replaces it.
    while (at < current && !m_wakeAt.compare_exchange_weak(current, at)) {
    }
}

FrameRequests::Awake::Awake() { ++get().m_holders; }

FrameRequests::Awake::~Awake() {
    // The frames first: a loop that sees no holder then still sees them.
    get().RequestFrames(2);
    --get().m_holders;
}

bool FrameRequests::FrameDue(std::int64_t now) {
    if (m_holders.load() > 0) return true;
    int frames = m_frames.load();
    // Takes one frame per call and retries when another thread changed the count, so a concurrent
    // request is not lost.
    while (frames > 0)
        if (m_frames.compare_exchange_weak(frames, frames - 1)) return true;
    if (m_awakeUntil.load() > now) return true;
    std::int64_t at = m_wakeAt.load();
    if (at <= now) {
        m_wakeAt.compare_exchange_strong(at, INT64_MAX); // a sooner request made meanwhile stays
        return true;
    }
    return false;
}

sf::Time FrameRequests::WaitLimit(std::int64_t now, sf::Time limit) {
    const std::int64_t at = m_wakeAt.load();
    // A wake 100000 µs ahead with a limit of 250 ms gives 100 ms; an overdue wake gives zero.
    if (at == INT64_MAX) return limit;
    return sf::microseconds(std::clamp<std::int64_t>(at - now, 0, limit.asMicroseconds()));
}

} // namespace rux
