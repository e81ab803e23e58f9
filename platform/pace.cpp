// The fixed-tick clock of the main loop.
#include "platform/pace.h"

bool take_due_tick(std::uint64_t now, std::uint64_t tick, std::uint64_t& next_due)
{
    // Leaving early also keeps the unsigned subtraction below from wrapping.
    if (now < next_due)
        return false;
    if (now - next_due > max_backlog_ticks * tick)
        next_due = now;
    next_due += tick;
    return true;
}

std::uint64_t take_due_ticks(std::uint64_t now, std::uint64_t tick, std::uint64_t& next_due)
{
    if (now < next_due)
        return 0;
    // The + 1 counts the tick at next_due itself. With tick 10, next_due 100 and now 175, due is
    // 8: four are dropped, four returned, and next_due ends at 180, still on its old grid.
    std::uint64_t due = (now - next_due) / tick + 1;
    if (due > max_backlog_ticks) {
        next_due += (due - max_backlog_ticks) * tick;
        due = max_backlog_ticks;
    }
    next_due += due * tick;
    return due;
}

std::uint32_t ms_until(std::uint64_t now, std::uint64_t next_due, std::uint64_t freq)
{
    if (next_due <= now)
        return 1;
    return static_cast<std::uint32_t>(((next_due - now) * 1000 + freq - 1) / freq);
}
