// The settings every figure is measured with, set once by the benchmark's
// main, and how they are applied.
#include "bench/suite.h"

#include <algorithm>

bench_settings settings;

double fastest(const std::vector<double>& v) { return v.empty() ? -1 : *std::min_element(v.begin(), v.end()); }

void tune(benchmark::internal::Benchmark* b)
{
    b->MinTime(settings.min_time)->Repetitions(settings.repetitions)->Unit(benchmark::kMicrosecond);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return fastest(v); });
}
