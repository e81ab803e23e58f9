// The watched recording: its script, how far it has come, and the notice
// shown once it has no steps left.
#include "common/watch.h"

#include "common/arguments.h"
#include "common/key_script.h"
#include "game/notice.h"
#include "levels/levels.h"
#include "platform/platform.h"
#include "system/system.h"

#include <cstdlib>

static key_script script;
static bool open_ = false;
static long long steps = 0, done_steps = 0;
static int level = 0;             // the level the recording names, 0 for none
static std::string level_digest_named;

// The map named by a recording's first line, "# vantor V: ... on MAP", or "".
static std::string map_of(const std::string& first)
{
    const std::string mark = " a game on ";
    const std::size_t at = first.find(mark);
    return first.rfind("# vantor ", 0) == 0 && at != std::string::npos ? first.substr(at + mark.size()) : "";
}

// The steps of a last line "# N steps", or -1 for another line.
static long long steps_line(const std::string& last)
{
    char* stop = nullptr;
    if (last.rfind("# ", 0) != 0)
        return -1;
    const long long n = std::strtoll(last.c_str() + 2, &stop, 10);
    return stop && std::string(stop) == " steps" && n >= 0 && n <= key_last_step ? n : -1;
}

long long recording_steps(const std::string& last, const key_script& keys)
{
    const long long stated = steps_line(last);
    return stated >= 0 ? stated : last_held_step(keys);
}

bool watch_open(const char* path, std::string& map, std::string& error, const char* map_option)
{
    key_script_ends ends;
    if (!read_key_script(path, script, error, &ends)) {
        error = "--play: " + error;
        return false;
    }
    done_steps = 0;
    steps = recording_steps(ends.last, script);
    level_digest_named.clear();
    level = recording_level(ends.first, level_digest_named);
    if (level) {
        if (!map.empty()) {
            error = std::string("--play ") + path + ": a recording of level " + std::to_string(level) +
                    " makes its map in memory: it takes no " + map_option;
            return false;
        }
        if (!find_level(level)) {
            error = std::string("--play ") + path + ": a recording of level " + std::to_string(level) + ": " +
                    no_such_level(level);
            return false;
        }
        open_ = true;
        return true;
    }
    if (map.empty())
        map = map_of(ends.first);
    if (map.empty()) {
        error = std::string("--play ") + path + ": the recording names no map; give it with --map";
        return false;
    }
    // A name with a NUL byte (a recording's first line can hold one) names no file.
    const path_status st = map.find('\0') == std::string::npos ? status_of(map.c_str()) : path_status{};
    if (st.kind != path_kind::regular) {
        error = std::string("--play ") + path + ": its map " + shown_argument(map) +
                (st.kind == path_kind::missing ? " is missing" : " is not a regular file");
        return false;
    }
    open_ = true;
    return true;
}

bool watching() { return open_; }

int watched_level(std::string& digest)
{
    digest = level_digest_named;
    return level;
}

tick_result watch_tick(bool active)
{
    if (done_steps < steps) {
        if (active)
            press_keys_for_step(script, done_steps + 1);
        const tick_result done = run_tick(active);
        if (done.stepped)
            ++done_steps;
        return done;
    }
    const tick_result done = run_tick(false);
    if (active) {
        static const char* const end[] = {"End of the recording"};
        if (const unsigned char* shown = frame_with_lines(end, 1)) {
            platform_begin_frame();
            platform_show_frame(shown);
        }
    }
    return done;
}
