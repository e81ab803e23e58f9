// level-runs: finds a winning run of one level with the pilot (pilot.h),
// checks it by replaying its text from a fresh start of the level through
// the game's own scripted ticks, and writes it as the level's recording:
// the two lines naming the level and its digest, the key lines, and
// "# P steps", P the first step whose frame shows the win text.
//
//   level-runs N -o FILE [-v]     (make level-runs runs it for every level)
#include "common/key_script.h"
#include "game/start.h"
#include "levels/levels.h"
#include "math/trig.h"
#include "system/output_file.h"
#include "tools/level_runs/pilot.h"
#include "world/tables.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usage[] = "usage: level-runs N -o FILE [-v] | --count\n"
                     "  finds a run that wins level N and writes it to FILE as the level's recording;\n"
                     "  -v tells each try of the search and how it ended; --count prints the number of levels\n";

// The recording of level n's run: its head, a line per hold of the same keys, its steps.
std::string run_text(int n, const std::vector<unsigned>& keys)
{
    char name[32];
    std::snprintf(name, sizeof name, "level-%02d.keys", n);
    std::string text = level_recording_head(n, level_digest(), name);
    std::size_t from = 0;
    for (std::size_t k = 1; k <= keys.size(); ++k)
        if (k == keys.size() || keys[k] != keys[from]) {
            text += key_script_line(static_cast<long long>(from) + 1, static_cast<long long>(k), keys[from]);
            from = k;
        }
    return text + "# " + std::to_string(keys.size()) + " steps\n";
}

int run(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--count") == 0) {
        std::printf("%d\n", level_count);
        return 0;
    }
    const bool verbose = argc == 5 && std::strcmp(argv[4], "-v") == 0;
    if ((argc != 4 && !verbose) || std::strcmp(argv[2], "-o") != 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    char* end = nullptr;
    const long n = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0') {
        std::fprintf(stderr, "level-runs: a level's number from 1 to %d, not '%s'\n", level_count, argv[1]);
        return 2;
    }
    if (!find_level(static_cast<int>(n))) {
        std::fprintf(stderr, "level-runs: %s\n", no_such_level(n).c_str());
        return 2;
    }
    const int level = static_cast<int>(n);
    if (const char* missing = allocate_run_buffers()) {
        std::fprintf(stderr, "level-runs: out of memory for the %s\n", missing);
        return 1;
    }
    build_trig_tables();
    std::string error;
    if (!choose_level(level, 1, [](const char*) {}, error)) {
        std::fprintf(stderr, "level-runs: %s\n", error.c_str());
        return 1;
    }
    const auto began = std::chrono::steady_clock::now();
    pilot_limits limits;
    limits.verbose = verbose;
    pilot_result found = find_level_run(limits);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (!found.won) {
        std::fprintf(stderr, "level-runs: level %d: no run found (%s) after %lld steps in %.1f s\n", level,
                     found.reason.c_str(), found.steps_tried, seconds);
        return 1;
    }
    const std::string text = run_text(level, found.keys);
    const long long win = first_win(text, found.par, error);
    if (win != found.par) {
        std::fprintf(stderr, "level-runs: level %d: the run found wins at step %lld when replayed, not at %lld%s%s\n",
                     level, win, found.par, error.empty() ? "" : ": ", error.c_str());
        return 1;
    }
    output_file out;
    if (begin_output(argv[3], out, error, make_missing_folders)) {
        std::fwrite(text.data(), 1, text.size(), out.stream);
        if (finish_output(out, error))
            error.clear();
    }
    if (!error.empty()) {
        std::fprintf(stderr, "level-runs: %s\n", error.c_str());
        return 1;
    }
    std::printf("level %d: par %lld, searched %.1f s (%lld steps tried, %d tries taken back: %d lost the ship, %d "
                "wore it down, %d too slow)\n",
                level, found.par, seconds, found.steps_tried, found.retries, found.deaths, found.worn, found.timeouts);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    free_run_buffers();
    return status;
}
