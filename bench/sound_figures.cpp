// The figure of the step's sound: the busiest step the mixer can be given,
// every voice sounding, the thrust on and the cue list full, timed against
// the typical frame step of the frame figures.
#include "bench/suite.h"

#include "game/sound.h"

#include <benchmark/benchmark.h>

// A full cue list: every kind of cue, spread over the view and just beyond it.
static void cue_everything()
{
    clear_sound_cues();
    for (int k = 0; k < 256; ++k)
        cue_sound(static_cast<sound_cue>(k % sound_cue_count), static_cast<float>(k * 37 % 900 - 100),
                  static_cast<float>(k * 53 % 700 - 100));
}

static void busiest_sound(benchmark::State& state)
{
    reset_sound();
    static int16_t out[sound_step_samples];
    // Every voice taken and sounding before the timing starts.
    for (int n = 0; n < 4; ++n) {
        cue_everything();
        mix_step_sound(out);
    }
    for (auto _ : state) {
        state.PauseTiming();
        cue_everything();
        state.ResumeTiming();
        mix_step_sound(out);
        benchmark::DoNotOptimize(out);
    }
    reset_sound();
}

void register_sound_figures() { tune(benchmark::RegisterBenchmark("busiest_sound/ours", busiest_sound)); }
