// The paused picture, the controls and a best time not kept: the last frame
// the game drew, a notice over a copy of it; a watched recording's ticks in
// place of the recorded ones; the game's clock after each step.
#include "common/player_tick.h"


#include "common/actions.h"
#include "common/best_times.h"
#include "common/input.h"
#include "common/key_names.h"
#include "common/record.h"
#include "common/watch.h"
#include "game/load_map.h"
#include "game/notice.h"
#include "levels/levels.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

// The controls' panel: each action's key, the pad's buttons, the game's time,
// what is left to destroy and the map's best time; shown over the frame.
static void show_controls()
{
    static std::string lines[action_count + 6];
    int n = 0;
    lines[n++] = "Keys";
    for (int a = 0; a < action_count; ++a) {
        const key_name* k = key_by_vk(action_key[a]);
        // Each line as wide as the others, so that the keys stand in a column.
        std::string line = actions[a].name;
        line.resize(12, ' ');
        line += k ? k->label : "(none)";
        line.resize(22, ' ');
        lines[n++] = line;
    }
    lines[n++] = "Pad: A thrust, B or X fire, d-pad or stick turn,";
    lines[n++] = "Start new game, Y or Guide pause, Back quit";
    lines[n++] = "Time " + shown_time(game_steps()) + (game_won() ? " (won)" : "") + ", left " +
                 std::to_string(vantors_left()) + " vantors and " + std::to_string(bases_left()) + " bases";
    const std::string played = chosen_level() ? "this level" : "this map";
    lines[n++] = best_steps() < 0 ? "No best time on " + played + " yet"
                                  : "Best time on " + played + " " + shown_time(best_steps());
    const char* shown[action_count + 6];
    for (int i = 0; i < n; ++i)
        shown[i] = lines[i].c_str();
    if (const unsigned char* frame = frame_with_lines(shown, n)) {
        platform_begin_frame();
        platform_show_frame(frame);
    }
}

// Why the last best time was not kept, and the ticks its notice is still shown.
static std::string best_time_failure;
static int notice_ticks_left = 0;
constexpr int notice_ticks = 4 * 60;
constexpr std::size_t notice_chars = 72; // well inside the 78 of a panel as wide as the frame

const std::string& best_time_problem() { return best_time_failure; }

// The lines over the frame: the pause's, or the notice of a best time not kept.
static void show_lines(const char* const* lines, int count)
{
    if (const unsigned char* shown = frame_with_lines(lines, count)) {
        platform_begin_frame();
        platform_show_frame(shown);
    }
}

tick_result player_tick(bool window_active)
{
    const bool active = window_active && !pause_on;
    const tick_result done = watching() ? watch_tick(active) : recorded_tick(active);
    std::string error;
    if (done.stepped && !best_after_step(done.keys, !keys_watched(), error)) {
        std::fprintf(stderr, "vantor: the best time was not kept: %s\n", error.c_str());
        best_time_failure = error;
        notice_ticks_left = notice_ticks;
    }
    if (controls_shown && window_active) {
        show_controls();
    } else if (pause_on && window_active) {
        static const char* const paused[] = {"Paused"};
        show_lines(paused, 1);
    } else if (notice_ticks_left > 0 && window_active) {
        const std::string reason = path_for_screen(best_time_failure, notice_chars);
        const char* const notice[] = {"The best time was not kept:", reason.c_str()};
        show_lines(notice, 2);
    }
    if (notice_ticks_left > 0)
        --notice_ticks_left;
    return done;
}
