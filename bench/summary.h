// The summary table that closes `make bench`: one row per figure with our
// figure, its yardstick's from the same run, the ratio, the goal and whether
// it is met, and how many of the machine's cores the figure used.
#pragma once

#include <string>

enum class goal_kind {
    at_most_times,    // ours / yardstick <= goal
    at_least_faster,  // yardstick / ours >= goal
    at_most_seconds,  // ours <= goal seconds, no yardstick
    exact_count,      // ours == goal, a count, no yardstick
    reported,         // a figure to read, with no goal
};

enum class figure_unit { seconds, bytes, count, per_second };

struct figure_row {
    std::string figure;
    figure_unit unit;
    double ours;       // negative when the figure could not be measured
    double yardstick;  // negative when there is none
    goal_kind kind;
    double goal;
    int threads;       // threads the measured code ran on
    std::string note;  // shown instead of the figures when ours < 0
};

void add_row(const figure_row& row);

// Prints every row added so far, with the core count of this machine.
void print_summary();
