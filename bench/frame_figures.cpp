// Figures of whole frame steps: a typical scene and the worst the tables
// allow, every measured frame starting from the same snapshot, and the heap
// allocations made during play.
#include "bench/counting_alloc.h"
#include "bench/plain_frame.h"
#include "bench/scenes.h"
#include "bench/suite.h"

#include "game/frame_step.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "raster/frame.h"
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

// What a frame leaves behind: the four tables, their counts and the picture.
static std::vector<unsigned char> outcome()
{
    const int counts[4] = {ship_count, vantor_count, bullet_count, base_count};
    std::vector<unsigned char> out(sizeof ships + sizeof vantors + sizeof bullets + sizeof bases + sizeof counts +
                                   frame_bytes);
    std::size_t at = 0;
    auto keep = [&out, &at](const void* p, std::size_t n) {
        std::memcpy(out.data() + at, p, n);
        at += n;
    };
    keep(ships, sizeof ships);
    keep(vantors, sizeof vantors);
    keep(bullets, sizeof bullets);
    keep(bases, sizeof bases);
    keep(counts, sizeof counts);
    keep(frame_buffer, frame_bytes);
    return out;
}

// The yardstick is honest only if it does the game's work: from the worst
// scene both frames must leave the same tables and the same picture.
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
    headless_set_key(VK_X, true);
    step_from(state, typical, frame_step);
    headless_release_keys();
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
