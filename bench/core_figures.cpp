// Figures of the core's own start-up and drawing: the angle tables, the map
// load and the map view, each beside the plainest code doing the same work.
#include "bench/suite.h"

#include "game/frame_step.h"
#include "game/state.h"
#include "math/trig.h"
#include "raster/frame.h"
#include "reference/reference_rules.h"
#include "game/load_map.h"
#include "world/map.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Both fine tables and the whole-degree tables from scratch, as at start-up.
static void tables_ours(benchmark::State& state)
{
    for (auto _ : state) {
        free_fine_trig_tables();
        build_fine_trig_tables();
        build_trig_tables();
        benchmark::DoNotOptimize(fine_sin_table);
        benchmark::ClobberMemory();
    }
}

// One table of 3,600,000 sines at the same angles, in a fresh allocation.
static void tables_yardstick(benchmark::State& state)
{
    for (auto _ : state) {
        float* t = static_cast<float*>(std::malloc(sizeof(float) * fine_table_size));
        for (int n = 0; n < fine_table_size; ++n)
            t[n] = static_cast<float>(std::sin((n * degree_k) / 1000.0));
        benchmark::DoNotOptimize(t);
        benchmark::ClobberMemory();
        std::free(t);
    }
}

static void map_load_ours(benchmark::State& state)
{
    set_map_file(settings.map.c_str());
    for (auto _ : state)
        load_map(0);
}

// The whole file in one buffer (touched beforehand, like map_data) with read.
static void map_load_yardstick(benchmark::State& state)
{
    static unsigned char* buffer = static_cast<unsigned char*>(std::malloc(map_file_bytes));
    static bool touched = buffer && std::memset(buffer, 1, map_file_bytes);
    if (!touched) {
        state.SkipWithError("no memory for the buffer");
        return;
    }
    for (auto _ : state) {
        int fd = open(settings.map.c_str(), O_RDONLY);
        std::size_t done = 0;
        while (fd >= 0 && done < map_file_bytes) {
            ssize_t got = read(fd, buffer + done, map_file_bytes - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        if (fd >= 0)
            close(fd);
        if (done != map_file_bytes)
            state.SkipWithError("the map file could not be read whole");
        benchmark::ClobberMemory();
    }
}

// One picture a frame with the camera moving as follow_camera moves it at
// full speed: 2 cells a frame on both axes, turning back at the map's edges.
static void over_moving_camera(benchmark::State& state, void (*draw)())
{
    map_sx = 200;
    map_sy = 200;
    int dx = 2, dy = 2;
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
        map_sx += dx;
        map_sy += dy;
        if (map_sx <= 0 || map_sx >= map_size - 640)
            dx = -dx;
        if (map_sy <= 0 || map_sy >= map_size - 480)
            dy = -dy;
    }
}

// The least any map view can cost: the frame zeroed, every cell under the
// camera read once.
static void floor_view()
{
    std::memset(frame_buffer, 0, frame_bytes);
    benchmark::ClobberMemory();
    unsigned sum = 0;
    for (int i = 0; i < 480; ++i) {
        const unsigned char* row = map_data + map_sx + static_cast<std::size_t>(i + map_sy) * map_size;
        for (int j = 0; j < 640; ++j)
            sum += row[j];
    }
    benchmark::DoNotOptimize(sum);
}

static void per_pixel_view()
{
    clear_frame();
    reference_map_view();
}

void register_core_figures()
{
    // The frame step's view writes every byte, so it is the clear as well.
    tune(benchmark::RegisterBenchmark("map_view/ours", over_moving_camera, draw_map_view));
    tune(benchmark::RegisterBenchmark("map_view/floor", over_moving_camera, floor_view));
    tune(benchmark::RegisterBenchmark("map_view/per_pixel", over_moving_camera, per_pixel_view));
    tune(benchmark::RegisterBenchmark("tables/ours", tables_ours));
    tune(benchmark::RegisterBenchmark("tables/yardstick", tables_yardstick));
    tune(benchmark::RegisterBenchmark("map_load/ours", map_load_ours));
    tune(benchmark::RegisterBenchmark("map_load/yardstick", map_load_yardstick));
}
