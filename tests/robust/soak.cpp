// The soak: a long replay of the generated map with a pseudo-random key
// script (thrust, turns, fire, a new game every 50,000 steps). It passes when
// the replay runs every step and exits 0 with no sanitizer report, when its
// peak resident memory does not grow after the first 1,000 steps, and when
// every traced step has the player's ship at a finite position or destroyed.
// The peak is read from /proc while the replay runs, at step 1,000 and 1,000
// steps before the end: the replay cannot have finished then, since the
// trace still to come is larger than the pipe. (At exit the sanitized
// build's leak check takes memory of its own; that figure is only shown.)
// A line of progress goes to stdout every 15 seconds.
//   soak REPLAY MAP STEPS WORKDIR
#include "tests/common/child.h"
#include "tests/common/file_bytes.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr long new_game_every = 50000;
constexpr long settle_steps = 1000; // also the distance of the last sample from the end
// Peak memory may grow by this much after settling: code and stdio pages
// touched for the first time, never the game's own data.
constexpr long rss_slack_kb = 1024;
constexpr double progress_every_s = 15;

// 1234567 as "1,234,567".
std::string grouped(long n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The key script: runs of 20 to 400 steps, each holding a random set of the
// four flying keys, and F2 alone on every 50,000th step.
bool write_keys(const std::string& path, long steps)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    static const char* names[4] = {"z", "comma", "period", "x"};
    uint32_t state = 12345;
    auto draw = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (long from = 1; from <= steps;) {
        long to = from + 19 + static_cast<long>(draw() % 381);
        if (to > steps)
            to = steps;
        unsigned set = draw() % 16;
        if (set) {
            std::fprintf(f, "%ld %ld", from, to);
            for (int k = 0; k < 4; ++k)
                if (set & (1u << k))
                    std::fprintf(f, " %s", names[k]);
            std::fputc('\n', f);
        }
        from = to + 1;
    }
    for (long s = new_game_every; s <= steps; s += new_game_every)
        std::fprintf(f, "%ld %ld f2\n", s, s);
    return std::fclose(f) == 0;
}

// The number after "key": in line, searching from `from`. The trace writes
// the values that JSON has no number for as the strings "NaN", "Infinity"
// and "-Infinity", which read as what they name; NaN also when absent.
double field(const char* line, const char* key, const char* from = nullptr)
{
    const char* at = std::strstr(from ? from : line, key);
    if (!at)
        return std::nan("");
    at += std::strlen(key);
    if (*at == '"')
        ++at;
    char* end;
    double v = std::strtod(at, &end);
    return end == at ? std::nan("") : v;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: soak REPLAY MAP STEPS WORKDIR\n");
        return 2;
    }
    const std::string replay = argv[1], map = argv[2], work = argv[4];
    const long steps = std::atol(argv[3]);
    const std::string keys = work + "/soak.keys", err = work + "/soak.stderr";
    if (steps < 3 * settle_steps || !write_keys(keys, steps)) {
        std::fprintf(stderr, "soak: needs %ld steps or more and a writable %s\n", 3 * settle_steps, work.c_str());
        return 2;
    }

    child_run run;
    if (!start_tool({replay, "--map", map, "--frames", std::to_string(steps), "--keys", keys, "--trace", "-"}, "",
                     err, run)) {
        std::fprintf(stderr, "soak: cannot start %s\n", replay.c_str());
        return 2;
    }
    using steady = std::chrono::steady_clock;
    const steady::time_point start = steady::now();
    auto elapsed_s = [&start]() { return std::chrono::duration<double>(steady::now() - start).count(); };
    double next_progress_s = progress_every_s;
    FILE* trace = fdopen(run.pipe, "r");
    long seen = 0, bad = 0, steps_without_ship = 0, hwm_settled = -1, hwm_late = -1;
    char line[4096];
    while (std::fgets(line, sizeof line, trace)) {
        ++seen;
        long step = static_cast<long>(field(line, "\"step\":"));
        const char* ship = std::strstr(line, "\"ship\":{");
        double active = ship ? field(line, "\"active\":", ship) : std::nan("");
        double x = ship ? field(line, "\"x\":", ship) : std::nan("");
        double y = ship ? field(line, "\"y\":", ship) : std::nan("");
        bool sane = step == seen && (active == 0 || (active == 1 && std::isfinite(x) && std::isfinite(y)));
        if (!sane && bad++ < 5)
            std::fprintf(stderr, "soak: step %ld is not sane: %s", seen, line);
        if (active == 0)
            ++steps_without_ship;
        if (seen == settle_steps)
            hwm_settled = proc_status_kb(run.pid, "VmHWM");
        if (seen == steps - settle_steps)
            hwm_late = proc_status_kb(run.pid, "VmHWM");
        if (seen % 256 == 0 && elapsed_s() >= next_progress_s) {
            const double t = elapsed_s();
            std::printf("soak: %s of %s steps after %.0f s, about %.0f s to go\n", grouped(seen).c_str(),
                        grouped(steps).c_str(), t, t * static_cast<double>(steps - seen) / static_cast<double>(seen));
            std::fflush(stdout);
            next_progress_s = t + progress_every_s;
        }
    }
    std::fclose(trace);
    run.pipe = -1;
    wait_tool(run, 24 * 3600);

    const std::string errors = bytes_of(err);
    bool reported = errors.find("runtime error") != std::string::npos ||
                    errors.find("Sanitizer") != std::string::npos;
    long growth = hwm_late - hwm_settled;
    std::printf("soak: %ld of %ld steps traced, exit status %d, steps without the ship: %ld\n", seen, steps,
                run.status, steps_without_ship);
    std::printf("soak: peak resident %ld kB at step %ld, %ld kB at step %ld (growth %ld kB, allowed %ld); "
                "%ld kB after exit\n",
                hwm_settled, settle_steps, hwm_late, steps - settle_steps, growth, rss_slack_kb, run.max_rss_kb);

    bool ok = true;
    if (!exited_zero(run) || reported) {
        std::printf("soak: FAIL: the replay failed or a sanitizer reported:\n%s", errors.c_str());
        ok = false;
    }
    if (seen != steps || bad) {
        std::printf("soak: FAIL: %ld steps traced, %ld not sane\n", seen, bad);
        ok = false;
    }
    if (hwm_settled <= 0 || hwm_late <= 0 || growth > rss_slack_kb) {
        std::printf("soak: FAIL: peak memory grew after step %ld\n", settle_steps);
        ok = false;
    }
    unlink(keys.c_str());
    if (ok) {
        unlink(err.c_str());
        std::printf("soak: passed, %s steps in %.0f s\n", grouped(steps).c_str(), elapsed_s());
    }
    return ok ? 0 : 1;
}
