// The summary table: rows kept in order of measurement, printed as one
// fixed-width table after the benchmarks have run.
#include "bench/summary.h"

#include <cstdio>
#include <sched.h>
#include <thread>
#include <vector>

// Rows gather in one static vector and become text only when print_summary walks them in the order
// they were added. For each row the goal kind picks the ratio, the goal's wording and the test for
// "Met", while show scales the values by the row's unit. Nothing empties the vector, so a second
// print would repeat the rows.
static std::vector<figure_row> rows;

void add_row(const figure_row& row) { rows.push_back(row); }

// A quantity in the unit that keeps three or four significant digits.
static std::string show(double v, figure_unit unit)
{
    char s[48];
    switch (unit) {
    case figure_unit::seconds:
        // Tested from the largest unit down, so the first match wins: 0.0025 fails v >= 1, passes
        // v >= 1e-3 and shows as 2.500 ms.
        if (v >= 1)
            std::snprintf(s, sizeof s, "%.3f s", v);
        else if (v >= 1e-3)
            std::snprintf(s, sizeof s, "%.3f ms", v * 1e3);
        else if (v >= 1e-6)
            std::snprintf(s, sizeof s, "%.2f us", v * 1e6);
        else
            std::snprintf(s, sizeof s, "%.1f ns", v * 1e9);
        break;
    case figure_unit::bytes:
        // Decimal megabytes: 2,500,000 bytes show as 2.5 MB.
        std::snprintf(s, sizeof s, "%.1f MB", v / 1e6);
        break;
    case figure_unit::count:
        std::snprintf(s, sizeof s, "%.0f", v);
        break;
    case figure_unit::per_second:
        std::snprintf(s, sizeof s, "%.0f /s", v);
        break;
    }
    return s;
}

void print_summary()
{
    // The cores this process may run on, as nproc counts them.
    cpu_set_t allowed;
    unsigned cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                                                          : std::thread::hardware_concurrency();
    std::printf("\nSummary (yardsticks measured in the same run; Threads: the threads the figure ran on)\n");
    std::printf("%-46s %12s %12s %14s %12s %4s %5s %s\n", "Figure", "Ours", "Yardstick", "Ratio", "Goal", "Met",
                "Cores", "Threads");
    for (const figure_row& r : rows) {
        // Handled before the switch, so a negative figure never reaches a ratio or a goal test.
        if (r.ours < 0) {
            std::printf("%-46s %12s %12s %14s %12s %4s %5u %d  (%s)\n", r.figure.c_str(), "-", "-", "-", "-", "-",
                        cores, r.threads, r.note.c_str());
            continue;
        }
        std::string yard = r.yardstick >= 0 ? show(r.yardstick, r.unit) : "-";
        // The dash stays for the kinds that have no ratio, since their cases write only the goal.
        char ratio[32] = "-", goal[32];
        bool met = false;
        switch (r.kind) {
        case goal_kind::at_most_times:
            std::snprintf(ratio, sizeof ratio, "%.2fx", r.ours / r.yardstick);
            std::snprintf(goal, sizeof goal, "<= %.2fx", r.goal);
            // Tested on the full values, not the rounded ratio: with a goal of 1.10, 1.104 against
            // 1.000 prints as 1.10x and is still not met.
            met = r.ours <= r.goal * r.yardstick;
            break;
        case goal_kind::at_least_faster:
            std::snprintf(ratio, sizeof ratio, "%.0fx faster", r.yardstick / r.ours);
            std::snprintf(goal, sizeof goal, ">= %.0fx", r.goal);
            // The ratio is inverted here: 2 against a yardstick of 50 is 25x faster, and a goal of
            // 20 is met because 50 >= 40.
            met = r.yardstick >= r.goal * r.ours;
            break;
        case goal_kind::at_most_seconds:
            std::snprintf(goal, sizeof goal, "<= %s", show(r.goal, figure_unit::seconds).c_str());
            met = r.ours <= r.goal;
            break;
        case goal_kind::exact_count:
            std::snprintf(goal, sizeof goal, "%.0f", r.goal);
            met = r.ours == r.goal;
            break;
        case goal_kind::reported:
            std::snprintf(goal, sizeof goal, "-");
            break;
        }
        std::printf("%-46s %12s %12s %14s %12s %4s %5u %d%s%s\n", r.figure.c_str(), show(r.ours, r.unit).c_str(),
                    yard.c_str(), ratio, goal, r.kind == goal_kind::reported ? "-" : (met ? "yes" : "NO"), cores,
                    r.threads, r.note.empty() ? "" : "  ", r.note.c_str());
    }
}
