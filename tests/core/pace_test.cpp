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

TEST(Pace, WaitsReachTheTick)
{
    const std::uint64_t freq = 1000000000;
    EXPECT_EQ(ms_until(0, 16666666, freq), 17u); // rounded up, never short
    EXPECT_EQ(ms_until(0, 1000000, freq), 1u);
    EXPECT_EQ(ms_until(0, 1, freq), 1u); // a sliver still waits a millisecond
}
