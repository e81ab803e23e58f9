// The fixed-tick clock of the main loop.
#include "platform/pace.h"

bool take_due_tick(std::uint64_t now, std::uint64_t tick, std::uint64_t& next_due)
{
    if (now < next_due)
        return false;
    if (now - next_due > max_backlog_ticks * tick)
        next_due = now;
    next_due += tick;
    return true;
}

std::uint32_t ms_until(std::uint64_t now, std::uint64_t next_due, std::uint64_t freq)
{
    if (next_due <= now)
        return 1;
    return static_cast<std::uint32_t>(((next_due - now) * 1000 + freq - 1) / freq);
}
