// The main loop's clock: one step per due tick, no burst after a stall, and
// waits that never end before the tick.
#include "platform/pace.h"

#include <gtest/gtest.h>

TEST(Pace, OneStepPerDueTickAndNoCatchUpBurst)
{
    const std::uint64_t tick = 1000;
    struct {
        std::uint64_t now, next_due;
        bool due;
        std::uint64_t next_after;
    } cases[] = {
        {999, 1000, false, 1000},           // not yet
        {1000, 1000, true, 2000},           // exactly due
        {1500, 1000, true, 2000},           // late within the tick: schedule kept
        {1000 + 4 * tick, 1000, true, 2000}, // a backlog of four ticks is still caught up
        {1001 + 4 * tick, 1000, true, 2001 + 4 * tick}, // more than four: dropped, restarted from now
        {1000000, 1000, true, 1001000},     // a long stall (a new game's waits)
    };
    for (const auto& c : cases) {
        std::uint64_t next = c.next_due;
        EXPECT_EQ(take_due_tick(c.now, tick, next), c.due) << "now " << c.now;
        EXPECT_EQ(next, c.next_after) << "now " << c.now;
    }
}

TEST(Pace, SteadyCallsGiveSixtyStepsASecond)
{
    // A loop polled every 0.1 ms over one second of a nanosecond counter.
    const std::uint64_t freq = 1000000000, tick = freq / step_hz;
    std::uint64_t next = 0;
    int steps = 0;
    for (std::uint64_t now = 0; now < freq; now += 100000)
        steps += take_due_tick(now, tick, next) ? 1 : 0;
    EXPECT_EQ(steps, 60);
}

TEST(Pace, TheTicksDueTogetherAreAtMostFour)
{
    const std::uint64_t tick = 1000;
    struct {
        std::uint64_t now, next_due, due, next_after;
    } cases[] = {
        {999, 1000, 0, 1000},                     // not yet
        {1000, 1000, 1, 2000},                    // exactly due
        {2999, 1000, 2, 3000},                    // two ticks have begun
        {4000, 1000, 4, 5000},                    // four: all taken
        {5000, 1000, 4, 6000},                    // five: the oldest dropped
        {1000000, 1000, 4, 1001000},              // a long stall: the last four
    };
    for (const auto& c : cases) {
        std::uint64_t next = c.next_due;
        EXPECT_EQ(take_due_ticks(c.now, tick, next), c.due) << "now " << c.now;
        EXPECT_EQ(next, c.next_after) << "now " << c.now;
    }
}

TEST(Pace, AnySlowDisplayGetsFourStepsAFrame)
{
    // Animation frames at a display's rate over one second of a nanosecond
    // counter: 60 steps a second, or four a frame when that is fewer.
    const std::uint64_t freq = 1000000000, tick = freq / step_hz;
    struct {
        std::uint64_t rate, steps;
    } cases[] = {{144, 60}, {120, 60}, {60, 60}, {30, 60}, {15, 60}, {12, 48}, {10, 40}, {5, 20}};
    for (const auto& c : cases) {
        std::uint64_t next = tick, steps = 0; // the first tick falls due one tick after the start
        for (std::uint64_t frame = 1; frame <= c.rate; ++frame)
            steps += take_due_ticks(frame * freq / c.rate - 1, tick, next);
        EXPECT_EQ(steps, c.steps) << c.rate << " frames a second";
    }
}

TEST(Pace, WaitsReachTheTick)
{
    const std::uint64_t freq = 1000000000;
    EXPECT_EQ(ms_until(0, 16666666, freq), 17u); // rounded up, never short
    EXPECT_EQ(ms_until(0, 1000000, freq), 1u);
    EXPECT_EQ(ms_until(0, 1, freq), 1u); // a sliver still waits a millisecond
}
