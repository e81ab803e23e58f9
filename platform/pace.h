// The game's clock: frame steps run on a fixed 60 Hz tick, one step per due
// tick, whatever the display's refresh rate. Plain arithmetic on counter
// values, shared by every platform's main loop and the tests.
#pragma once

#include <cstdint>

constexpr int step_hz = 60;

// A backlog of more than this many ticks (a stall, a new game's waits) is
// dropped rather than caught up.
constexpr std::uint64_t max_backlog_ticks = 4;

// True when the tick booked at next_due has come by now; it is then taken and
// next_due moves on one tick, after a too-long backlog has been dropped.
bool take_due_tick(std::uint64_t now, std::uint64_t tick, std::uint64_t& next_due);

// The ticks due by now, all taken at once and next_due moved past them: every
// one of them when there are at most max_backlog_ticks, else the last
// max_backlog_ticks, the older ones dropped. For a loop that runs the steps
// due since its last pass together (the browser's animation frames).
std::uint64_t take_due_ticks(std::uint64_t now, std::uint64_t tick, std::uint64_t& next_due);

// Whole milliseconds to wait from now until next_due (counter frequency freq),
// rounded up so the wait never ends before the tick; at least 1.
std::uint32_t ms_until(std::uint64_t now, std::uint64_t next_due, std::uint64_t freq);
