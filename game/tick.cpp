// The tick: a step's keys taken once from the platform at its start
// (game/keys.h), the frame step run on them (read through key_down), its
// sound mixed, and the keys handed back to the front-end for its recording.
#include "game/tick.h"

#include "game/frame_step.h"
#include "game/kept_start.h"
#include "game/keys.h"
#include "game/sound.h"

// The samples of the last step a tick ran.
static int16_t step_samples[sound_step_samples];

const int16_t* step_sound() { return step_samples; }

tick_result run_tick(bool active)
{
    tick_result result{active, false, 0};
    if (active) {
        result.keys = take_step_keys();
        clear_sound_cues();
        frame_step();
        end_step_keys();
        mix_step_sound(step_samples);
        take_asked_fresh_start(); // a new game of levels mode, after the step's sound
    }
    // After the step, so that an Esc pressed during a new game's waits ends
    // the game at once.
    if (platform_key_down(VK_ESCAPE)) {
        result.quit = true;
        result.keys |= game_key_bit(VK_ESCAPE);
    }
    return result;
}
