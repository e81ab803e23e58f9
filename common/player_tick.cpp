// The paused picture: the last frame the game drew, a notice over a copy of
// it; a watched recording's ticks in place of the recorded ones.
#include "common/player_tick.h"

#include "common/actions.h"
#include "common/record.h"
#include "common/watch.h"
#include "game/notice.h"
#include "platform/platform.h"

tick_result player_tick(bool window_active)
{
    const bool active = window_active && !pause_on;
    const tick_result done = watching() ? watch_tick(active) : recorded_tick(active);
    if (pause_on && window_active) {
        static const char* const paused[] = {"Paused"};
        if (const unsigned char* shown = frame_with_lines(paused, 1)) {
            platform_begin_frame();
            platform_show_frame(shown);
        }
    }
    return done;
}
