// What the benchmark files share: how long each figure is measured, the map
// file the figures run on, and the registration of each group of figures.
#pragma once

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

struct bench_settings {
    double min_time;   // seconds each repetition runs at least
    int repetitions;   // the summary takes the fastest of these
    std::string map;   // the generated map file every figure uses
};

extern bench_settings settings;

// Applies the settings to one benchmark.
void tune(benchmark::internal::Benchmark* b);

// The fastest of the repetitions (-1 for none): what the work costs when
// nothing else on the machine gets in its way, for a figure and its
// yardstick alike.
double fastest(const std::vector<double>& v);

// Registers the benchmarks of one group with the settings above. Each pair is
// named "<figure>/ours" and "<figure>/yardstick" (or another yardstick name).
void register_core_figures();
void register_frame_figures();
void register_sound_figures();

// The frame-step figure's name with what its scene holds.
std::string scene_label(bool worst_case);

// Heap allocations seen over 10,000 frame steps of the typical scene.
long count_play_allocations();
