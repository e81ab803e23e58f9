// The paused picture: the last frame the game drew, a notice over a copy of it.
#include "common/player_tick.h"

#include "common/actions.h"
#include "common/record.h"
#include "game/notice.h"
#include "platform/platform.h"

tick_result player_tick(bool window_active)
{
    const tick_result done = recorded_tick(window_active && !pause_on);
    if (pause_on && window_active) {
        static const char* const paused[] = {"Paused"};
        if (const unsigned char* shown = frame_with_lines(paused, 1)) {
            platform_begin_frame();
            platform_show_frame(shown);
        }
    }
    return done;
}
