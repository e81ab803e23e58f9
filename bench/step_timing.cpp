// The typical scene's frame step, timed in rounds on a given clock.
#include "bench/step_timing.h"

#include "bench/scenes.h"
#include "game/frame_step.h"
#include "platform/headless.h"
#include "platform/platform.h"

// Times a batch of steps with their restores, then as many restores alone, and keeps the smallest
// difference per step over the rounds.
double typical_step_ms(int rounds, int steps, double (*now_ms)())
{
    const scene typical = typical_scene();
    set_script_key(VK_X, true);
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        double t0 = now_ms();
        for (int k = 0; k < steps; ++k) {
            restore_scene(typical);
            frame_step();
        }
        double t1 = now_ms();
        for (int k = 0; k < steps; ++k)
            restore_scene(typical);
        double t2 = now_ms();
        // With 200 steps, 50 ms for the first loop and 10 ms for the second give 0.2 ms.
        double per_step = ((t1 - t0) - (t2 - t1)) / steps;
        if (per_step < best)
            best = per_step;
    }
    release_script_keys();
    return best;
}
