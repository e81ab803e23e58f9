// vantor-bench: makes the generated map, runs every benchmark beside its
// yardstick, measures the tools from outside, and prints the summary table.
//   vantor-bench [--short] --map-tool=PATH --replay=PATH --work=DIR [benchmark flags]
#include "bench/children.h"
#include "bench/counting_alloc.h"
#include "bench/suite.h"
#include "bench/summary.h"

#include "game/start.h"
#include "math/trig.h"
#include "game/load_map.h"
#include "world/map.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <sys/stat.h>
#include <vector>

// Per-iteration wall times of every repetition, by benchmark name.
static std::map<std::string, std::vector<double>> measured;

// Prints what the console reporter prints (only the fastest repetition once
// there are repetitions) and keeps the times for the summary.
struct collecting_reporter : benchmark::ConsoleReporter {
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                measured[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                             static_cast<double>(r.iterations));
            bool single = r.run_type == Run::RT_Iteration && (r.repetitions <= 1 || r.error_occurred);
            if (single || (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min"))
                shown.push_back(r);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }
};

static double seconds_of(const std::string& name) { return fastest(measured[name]); }

// A row from two benchmarks of this run; a missing one is reported as such.
static void bench_row(const std::string& figure, const std::string& ours, const std::string& yardstick,
                      goal_kind kind, double goal)
{
    double o = seconds_of(ours);
    double y = yardstick.empty() ? -1 : seconds_of(yardstick);
    bool missing = o < 0 || (!yardstick.empty() && y < 0);
    add_row({figure, figure_unit::seconds, missing ? -1 : o, y, kind, goal, 1, missing ? "not measured" : ""});
}

// The fastest wall time of `runs` runs of a tool; the first failure ends it.
static child_result time_tool(const std::vector<std::string>& argv, int cores, int runs,
                              const std::string& rss_file = "")
{
    std::vector<double> times;
    child_result last{};
    for (int k = 0; k < runs; ++k) {
        last = run_child(argv, cores, rss_file);
        if (!last.ok)
            return last;
        times.push_back(last.seconds);
    }
    last.seconds = fastest(times);
    return last;
}

// The map every figure runs on, made by the map tool on 2 cores; returns
// the fastest time, or -1 when there is no map.
static double make_map(const std::string& tool, int runs)
{
    if (!is_executable(tool)) {
        std::fprintf(stderr, "vantor-bench: no map tool at %s\n", tool.c_str());
        return -1;
    }
    child_result r = time_tool({tool, "generate", "-o", settings.map}, 2, runs);
    if (!r.ok) {
        std::fprintf(stderr, "vantor-bench: %s\n", r.failure.c_str());
        return -1;
    }
    return r.seconds;
}

// Peak memory and frame steps per second of the headless game on the map.
static void replay_figures(const std::string& replay, const std::string& work, int runs)
{
    const double buffers = 100000000.0 + 2 * 14400000.0 + 921600.0 + 1000.0;
    if (!is_executable(replay)) {
        add_row({"Memory: peak RSS of vantor-replay", figure_unit::bytes, -1, buffers, goal_kind::at_most_times, 1.05,
                 1, "no vantor-replay at " + replay});
        return;
    }
    std::string keys = work + "/play.keys";
    if (FILE* f = std::fopen(keys.c_str(), "w")) {
        std::fputs("# fire held all along, thrust and turns in turn\n1 10000 x\n", f);
        for (int from = 1; from <= 10000; from += 300)
            std::fprintf(f, "%d %d z\n%d %d comma\n%d %d period\n", from, from + 19, from + 40, from + 79, from + 150,
                         from + 189);
        std::fclose(f);
    }
    std::vector<std::string> base = {replay, "--map", settings.map, "--keys", keys, "--frames"};
    std::vector<std::string> none = base, many = base;
    none.push_back("0");
    many.push_back("10000");
    child_result r0 = time_tool(none, 0, runs);
    child_result r1 = time_tool(many, 0, runs, work + "/replay.rss");
    if (!r0.ok || !r1.ok) {
        add_row({"Memory: peak RSS of vantor-replay", figure_unit::bytes, -1, buffers, goal_kind::at_most_times, 1.05,
                 1, r0.ok ? r1.failure : r0.failure});
        return;
    }
    add_row({"Memory: peak RSS of vantor-replay, 10,000 steps", figure_unit::bytes, r1.peak_rss, buffers,
             goal_kind::at_most_times, 1.05, 1, "yardstick: the run's buffers"});
    double per_step = (r1.seconds - r0.seconds) / 10000;
    add_row({"vantor-replay frame steps per second", figure_unit::per_second, per_step > 0 ? 1 / per_step : -1, -1,
             goal_kind::reported, 0, 1, "10,000 steps less start-up"});
}

// The allocations of play, once the counter has shown that it sees one.
static void add_allocation_row()
{
    start_counting_allocations();
    void* probe = std::malloc(16);
    benchmark::DoNotOptimize(probe);
    std::free(probe);
    if (stop_counting_allocations() != 1) {
        add_row({"Allocations in 10,000 frame steps", figure_unit::count, -1, -1, goal_kind::exact_count, 0, 1,
                 "the counting allocator is not in effect"});
        return;
    }
    add_row({"Allocations in 10,000 frame steps", figure_unit::count, static_cast<double>(count_play_allocations()),
             -1, goal_kind::exact_count, 0, 1, "counting allocator"});
}

int main(int argc, char** argv)
{
    bool short_mode = false;
    std::string map_tool, replay, work = "bench-work";
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0)
            short_mode = true;
        else if (std::strncmp(argv[i], "--map-tool=", 11) == 0)
            map_tool = argv[i] + 11;
        else if (std::strncmp(argv[i], "--replay=", 9) == 0)
            replay = argv[i] + 9;
        else if (std::strncmp(argv[i], "--work=", 7) == 0)
            work = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    // Repetitions of all the benchmarks interleaved in random order, so that
    // a figure and its yardstick see the same spells of load on a busy machine.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!short_mode)
        rest.insert(rest.begin() + 1, interleave);
    int bench_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&bench_argc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(bench_argc, rest.data()))
        return 2;

    // Every large block comes fresh from the system and goes back at once, as
    // at the game's start-up, instead of glibc keeping one freed block for the
    // next round of a benchmark and trimming another: the start-up figure and
    // its yardstick then both pay for the pages they fill.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);

    settings.min_time = short_mode ? 0.01 : 0.5;
    settings.repetitions = short_mode ? 1 : 5;
    mkdir(work.c_str(), 0755);
    settings.map = work + "/generated.map";
    int tool_runs = short_mode ? 1 : 3;

    double generation = make_map(map_tool, tool_runs);
    if (generation < 0)
        return 1;
    if (const char* failed = allocate_run_buffers()) {
        std::fprintf(stderr, "vantor-bench: cannot allocate the %s\n", failed);
        return 1;
    }
    build_trig_tables();
    set_map_file(settings.map.c_str());

    register_core_figures();
    register_frame_figures();
    register_sound_figures();
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bench_row("Map view + clear vs the memory floor", "map_view/ours", "map_view/floor", goal_kind::at_most_times,
              1.2);
    bench_row("Map view + clear vs per-pixel plot_pixel", "map_view/ours", "map_view/per_pixel",
              goal_kind::at_least_faster, 5.0);
    bench_row(scene_label(false), "typical_frame/ours", "map_view/floor", goal_kind::at_most_times, 2.0);
    bench_row(scene_label(true), "worst_frame/ours", "worst_frame/plain_sweeps",
              goal_kind::at_least_faster, 250.0);
    bench_row("Busiest step's sound vs the typical frame step", "busiest_sound/ours", "typical_frame/ours",
              goal_kind::at_most_times, 0.2);
    bench_row("Worst-case frame step, absolute", "worst_frame/ours", "", goal_kind::at_most_seconds, 1e-3);
    bench_row("Start-up tables vs one std::sin table", "tables/ours", "tables/yardstick", goal_kind::at_most_times,
              1.5);
    bench_row("Map load vs read of " + digits_grouped(map_file_bytes) + " bytes", "map_load/ours", "map_load/yardstick",
              goal_kind::at_most_times, 1.2);
    add_row({"Map generation, vantor-map generate", figure_unit::seconds, generation, -1, goal_kind::at_most_seconds,
             3.0, 2, "pinned to 2 cores"});
    add_allocation_row();
    replay_figures(replay, work, tool_runs);

    free_run_buffers();
    print_summary();
    return 0;
}
