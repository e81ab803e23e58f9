// The cost of a worst-case frame step: 999 bullets in flight inside the map,
// 99 awake vantors, the four bases and the ship, with the fast bullet pass
// against the full sweeps in every call. Not a test: run it by hand.
#include "game/frame_step.h"
#include "game/start.h"
#include "game/vantors.h"
#include "tests/game/reference_rules.h"
#include "raster/frame.h"
#include "world/map.h"
#include "world/tables.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

bullet_entity start_bullets[bullet_slots];
vantor_entity start_vantors[vantor_slots];
ship_entity start_ships[ship_slots];

// A crowd of shots that hit nothing, far from the vantors that wake around
// the ship; every slot taken, so nobody can fire.
void make_worst_case()
{
    static bool made;
    if (!made) {
        allocate_run_buffers();
        start_run();
        made = true;
    }
    std::memset(map_data, 0, map_cells);
    ships[1].x = 2200;
    ships[1].y = 1900;
    for (int i = 1; i <= 99; ++i) {
        vantors[i].active = 1;
        vantors[i].x = static_cast<float>(2000 + 5 * i);
        vantors[i].y = 2000;
    }
    for (int i = 1; i < bullet_slots; ++i)
        bullets[i] = bullet_entity{1, i, static_cast<float>(5000 + i), static_cast<float>(6000 + i % 50), 0, 0.3f,
                                   -0.4f, 2.0f, i % 2 ? 0 : 3, i % 2};
    std::memcpy(start_bullets, bullets, sizeof bullets);
    std::memcpy(start_vantors, vantors, sizeof vantors);
    std::memcpy(start_ships, ships, sizeof ships);
}

// Back to the scene's start, the camera on the vantors, so that every frame
// measured is the same worst case.
void restore()
{
    std::memcpy(bullets, start_bullets, sizeof bullets);
    std::memcpy(vantors, start_vantors, sizeof vantors);
    std::memcpy(ships, start_ships, sizeof ships);
    map_sx = 1900;
    map_sy = 1700;
}

void BM_WholeFrameStep(benchmark::State& state)
{
    make_worst_case();
    for (auto _ : state) {
        restore();
        frame_step();
    }
    state.counters["vantors_awake"] = 0;
    for (int i = 1; i <= 99; ++i)
        state.counters["vantors_awake"] += vantor_awake[i];
    state.counters["bullets_alive"] = bullet_count;
}

void BM_ObjectPasses(benchmark::State& state)
{
    make_worst_case();
    bool fast = state.range(0) != 0;
    for (auto _ : state) {
        restore();
        object_passes(fast);
    }
    state.SetLabel(fast ? "fast sweeps" : "full sweeps in every call");
}

void BM_MapView(benchmark::State& state)
{
    make_worst_case();
    for (std::size_t k = 0; k < map_cells; k += 7)
        map_data[k] = 1;
    bool fast = state.range(0) != 0;
    map_sx = 1900;
    map_sy = 1700;
    for (auto _ : state) {
        clear_frame();
        if (fast)
            draw_map_view();
        else
            reference_map_view();
        benchmark::DoNotOptimize(frame_buffer[0]);
    }
    state.SetLabel(fast ? "row loop" : "plot_pixel per cell");
}

BENCHMARK(BM_WholeFrameStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectPasses)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapView)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
