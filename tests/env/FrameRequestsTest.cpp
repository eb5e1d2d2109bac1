// Requests for frames: each kind keeps the loop drawing for its own span, and no longer.
#include "env/Global.hpp"

#include <gtest/gtest.h>

using rux::FrameRequests;

namespace {
// The longest wait that WaitLimit hands back when nothing is asked for.
const sf::Time c_limit = sf::milliseconds(250);
// One second in Now()'s units: a one-second KeepAwakeFor is still due half of this later and is
// over at twice it.
constexpr std::int64_t c_second = 1'000'000;
} // namespace

TEST(FrameRequests, FramesDeadlinesAndWakesEachLastTheirOwnSpan) {
    FrameRequests r;
    const std::int64_t now = FrameRequests::Now();
    EXPECT_FALSE(r.FrameDue(now)) << "nothing asked";
    EXPECT_EQ(r.WaitLimit(now, c_limit), c_limit);

    // Frames are counted down one per FrameDue call: two are due, then none.
    r.RequestFrames(2);
    r.RequestFrames(1); // a smaller request does not shorten the larger one
    EXPECT_TRUE(r.FrameDue(now));
    EXPECT_TRUE(r.FrameDue(now));
    EXPECT_FALSE(r.FrameDue(now));

    r.KeepAwakeFor(sf::seconds(1));
    // While the deadline lasts, every call is due, not just one.
    EXPECT_TRUE(r.FrameDue(now + c_second / 2));
    EXPECT_TRUE(r.FrameDue(now + c_second / 2)) << "every frame until the deadline";
    EXPECT_FALSE(r.FrameDue(now + 2 * c_second));

    FrameRequests wakes; // apart from the deadline above
    const std::int64_t asked = FrameRequests::Now();
    wakes.WakeIn(sf::milliseconds(400));
    wakes.WakeIn(sf::milliseconds(100)); // the sooner one counts
    // The wake 100 ms after asked sets the wait, which is at least 100 ms and under the 250 ms
    // limit.
    const sf::Time wait = wakes.WaitLimit(asked, c_limit);
    EXPECT_GE(wait, sf::milliseconds(100));
    EXPECT_LT(wait, c_limit);
    EXPECT_FALSE(wakes.FrameDue(asked)) << "nothing before it is due";
    EXPECT_TRUE(wakes.FrameDue(asked + c_second));
    EXPECT_FALSE(wakes.FrameDue(asked + c_second)) << "one frame";
    EXPECT_EQ(wakes.WaitLimit(asked + c_second, c_limit), c_limit) << "forgotten once due";
}

TEST(FrameRequests, AnAwakeTokenKeepsFramesComingAndTwoMoreAfterIt) {
    FrameRequests& r = FrameRequests::get();
    // The shared instance may hold requests from other tests, so calls made at a time an hour
    // ahead drain them first.
    const std::int64_t later = FrameRequests::Now() + 3600 * c_second;
    while (r.FrameDue(later)) {
    }
    {
        FrameRequests::Awake working;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(r.FrameDue(later));
    }
    // After the token goes, two more frames are due, then none.
    EXPECT_TRUE(r.FrameDue(later));
    EXPECT_TRUE(r.FrameDue(later));
    EXPECT_FALSE(r.FrameDue(later));
}
