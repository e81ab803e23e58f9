// Figures of whole frame steps: a typical scene and the worst the tables
// allow, every measured frame starting from the same snapshot, and the heap
// allocations made during play.
#include "bench/counting_alloc.h"
#include "bench/scenes.h"
#include "bench/suite.h"

#include "game/bullets.h"
#include "game/frame_step.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "reference/reference_rules.h"
#include "world/tables.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

static scene typical, worst;
static bool plain_is_same_work;

// One frame step from the snapshot; the restore is not timed.
static void step_from(benchmark::State& state, const scene& s, void (*step)())
{
    for (auto _ : state) {
        state.PauseTiming();
        restore_scene(s);
        state.ResumeTiming();
        step();
    }
}

// The frame step with the straightforward sweeps plugged in as its bullet
// pass: the worst case's yardstick, all three hit sweeps over every bullet in
// every in-bounds call.
static void plain_frame_step()
{
    bullet_pass_routine = reference_bullet_pass;
    frame_step();
    bullet_pass_routine = bullet_pass;
}

// What a frame leaves behind: the run state and the picture.
static std::vector<unsigned char> outcome()
{
    static run_snapshot run;
    save_run(run);
    std::vector<unsigned char> out(sizeof run + frame_bytes);
    std::memcpy(out.data(), &run, sizeof run);
    std::memcpy(out.data() + sizeof run, frame_buffer, frame_bytes);
    return out;
}

// The yardstick is honest only if it does the game's work: from the worst
// scene both frames must leave the same state and the same picture.
static bool same_frame_both_ways()
{
    restore_scene(worst);
    frame_step();
    std::vector<unsigned char> ours = outcome();
    restore_scene(worst);
    plain_frame_step();
    return outcome() == ours;
}

static void typical_ours(benchmark::State& state)
{
    set_script_key(VK_X, true);
    step_from(state, typical, frame_step);
    release_script_keys();
}

static void worst_ours(benchmark::State& state) { step_from(state, worst, frame_step); }

static void worst_plain(benchmark::State& state)
{
    if (!plain_is_same_work) {
        state.SkipWithError("the plain frame step does not leave what the game's leaves");
        return;
    }
    step_from(state, worst, plain_frame_step);
}

void register_frame_figures()
{
    typical = typical_scene();
    worst = worst_scene();
    plain_is_same_work = same_frame_both_ways();
    tune(benchmark::RegisterBenchmark("typical_frame/ours", typical_ours));
    tune(benchmark::RegisterBenchmark("worst_frame/ours", worst_ours));
    tune(benchmark::RegisterBenchmark("worst_frame/plain_sweeps", worst_plain));
}

std::string scene_label(bool worst_case)
{
    const scene& s = worst_case ? worst : typical;
    return std::string(worst_case ? "Worst-case" : "Typical") + " frame step (" + std::to_string(s.awake) +
           " awake, " + std::to_string(s.flying) + " bullets)";
}

long count_play_allocations()
{
    release_script_keys();
    restore_scene(typical);
    start_counting_allocations();
    for (int n = 0; n < 10000; ++n) {
        // The keys of a player at work: fire held, thrust and turns in turn.
        set_script_key(VK_X, true);
        set_script_key(VK_Z, n % 50 < 20);
        set_script_key(VK_OEM_COMMA, n % 300 < 40);
        set_script_key(VK_OEM_PERIOD, n % 300 >= 150 && n % 300 < 190);
        frame_step();
        if (n % 1000 == 999)
            restore_scene(typical);
    }
    long seen = stop_counting_allocations();
    release_script_keys();
    return seen;
}
