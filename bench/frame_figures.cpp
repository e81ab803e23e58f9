// Figures of whole frame steps: a typical scene and the worst the tables
// allow, every measured frame starting from the same snapshot, and the heap
// allocations made during play.
#include "bench/counting_alloc.h"
#include "bench/scenes.h"
#include "bench/suite.h"

#include "game/frame_step.h"
#include "platform/headless.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>
#include <string>

static scene typical, worst;

// One frame step from the snapshot; the restore is not timed.
static void step_from(benchmark::State& state, const scene& s)
{
    for (auto _ : state) {
        state.PauseTiming();
        restore_scene(s);
        state.ResumeTiming();
        frame_step();
    }
}

static void typical_ours(benchmark::State& state)
{
    headless_set_key(VK_X, true);
    step_from(state, typical);
    headless_release_keys();
}

static void worst_ours(benchmark::State& state) { step_from(state, worst); }

void register_frame_figures()
{
    typical = typical_scene();
    worst = worst_scene();
    auto tune = [](benchmark::internal::Benchmark* b) {
        b->MinTime(settings.min_time)->Repetitions(settings.repetitions)->Unit(benchmark::kMicrosecond);
    };
    tune(benchmark::RegisterBenchmark("typical_frame/ours", typical_ours));
    tune(benchmark::RegisterBenchmark("worst_frame/ours", worst_ours));
}

std::string scene_label(bool worst_case)
{
    const scene& s = worst_case ? worst : typical;
    return std::string(worst_case ? "Worst-case" : "Typical") + " frame step (" + std::to_string(s.awake) +
           " awake, " + std::to_string(s.flying) + " bullets)";
}

long count_play_allocations()
{
    headless_release_keys();
    restore_scene(typical);
    start_counting_allocations();
    for (int n = 0; n < 10000; ++n) {
        // The keys of a player at work: fire held, thrust and turns in turn.
        headless_set_key(VK_X, true);
        headless_set_key(VK_Z, n % 50 < 20);
        headless_set_key(VK_OEM_COMMA, n % 300 < 40);
        headless_set_key(VK_OEM_PERIOD, n % 300 >= 150 && n % 300 < 190);
        frame_step();
        if (n % 1000 == 999)
            restore_scene(typical);
    }
    long seen = stop_counting_allocations();
    headless_release_keys();
    return seen;
}
