// The player's session in one order: the command line and its help, the
// player's keys, the signals, the data folder's map, the recording watched
// or begun, the run's buffers, the window, the default map made (or the
// level), the sound, the best times; then the main loop until the window is
// closed or Esc is seen; then the take-down, the recording first and the
// sound last.
#include "common/session.h"

#include "common/game_run.h"
#include "common/host.h"
#include "common/options.h"
#include "common/player_tick.h"
#include "common/probe.h"
#include "common/record.h"
#include "common/settings.h"
#include "common/watch.h"
#include "levels/levels.h"
#include "game/load_map.h"
#include "game/start.h"
#include "game/tick.h"
#include "platform/pace.h"
#include "system/output_file.h"
#include "version.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One event per pass; a pass with none runs the due tick and shows its frame,
// or waits for an event or the next tick. The keys each frame step read go
// to the recording.
static void main_loop()
{
    const std::uint64_t freq = host_clock_hz();
    const std::uint64_t tick = freq / step_hz;
    std::uint64_t next_due = host_clock();
    while (!quit_requested) {
        if (host_take_event())
            continue;
        const std::uint64_t now = host_clock();
        if (!take_due_tick(now, tick, next_due)) {
            probe_wait();
            host_wait(ms_until(now, next_due, freq));
            continue;
        }
        const tick_result done = player_tick(window_active != 0);
        if (done.quit)
            quit_requested = 1;
        if (done.stepped)
            host_queue_step_sound(step_sound());
        present_tick();
        probe_tick(done.stepped);
    }
}

// The player's keys applied; what is wrong with them is shown once, and the
// game goes on.
static void load_player_keys()
{
    std::string keys_file;
    if (!host_keys_file(keys_file))
        return;
    std::vector<std::string> problems;
    load_key_settings(keys_file, problems);
    note_input(keys_file.c_str()); // never replaced by the best times
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "vantor: " : "\nvantor: ") + problem;
    if (!text.empty())
        host_complain(text);
}

int session_main(int argc, char** argv)
{
    game_options options;
    std::string error;
    if (!host_read_options(argc, argv, options, error)) {
        host_complain("vantor: " + error + "\n" + host_usage_text());
        return 2;
    }
    if (options.help)
        return host_show_help(host_help_text() + key_settings_help(host_keys_wording()));
    if (options.version)
        return host_show_version("vantor " VANTOR_VERSION);
    load_player_keys();
    // From here on the recording is finished whichever way the game ends.
    host_end_on_signals();
    std::string map_path = options.map;
    bool make_map = false;
    if (options.data_map && !host_data_map(map_path, make_map))
        return 1;
    if (!options.play.empty() &&
        !watch_open(options.play.c_str(), map_path, error, options.data_map ? "--data-map" : "--map")) {
        host_complain("vantor: " + error);
        return 2;
    }
    // A recording of a level plays its level; one of a map plays no level.
    std::string named_digest;
    const int named_level = watching() ? watched_level(named_digest) : 0;
    if (watching() && named_level != options.level) {
        const std::string of = named_level ? "level " + std::to_string(named_level) : std::string("a map");
        if (options.level == 0 && named_level) {
            options.level = named_level;
        } else {
            host_complain("vantor: --play " + options.play + ": a recording of " + of + ", not of level " +
                          std::to_string(options.level));
            return 2;
        }
    }
    const int level = options.level;
    const char* map = level ? "" : map_path.empty() ? host_default_map() : map_path.c_str();
    const std::string store = host_best_times_store();
    if (!options.record.empty() && !record_open(options.record.c_str(), map, store, error, level)) {
        host_complain("vantor: " + error);
        return 2;
    }
    if (const char* failed = allocate_run_buffers()) {
        record_abandon();
        host_error_box(allocation_message(failed).c_str());
        return 1;
    }
    if (!host_open_window(options)) {
        record_abandon();
        return 1;
    }
    if (make_map && !host_make_default_map(map_path, error))
        std::fprintf(stderr, "vantor: the default map was not made: %s\n", error.c_str());
    if (!map_path.empty())
        set_map_file(map_path.c_str());
    if (level) {
        bool wrong_digest = false;
        if (!begin_level_run(store, level, error, wrong_digest)) {
            record_abandon();
            free_run_buffers();
            host_close_window();
            host_complain("vantor: " + (wrong_digest ? "--play " + options.play + ": " : std::string()) + error);
            return wrong_digest ? 2 : 1;
        }
        host_open_sound(options.volume);
    } else {
        host_open_sound(options.volume);
        begin_run(store, map);
    }
    main_loop();
    const int status = finish_recording() ? 0 : 1;
    free_run_buffers();
    // A sound device that does not close holds its thread for good, and the
    // clean-up at the process's end could wait on it: with the recording
    // finished (and a best time written at its win) the game ends here, its
    // window going with it.
    if (!host_close_sound()) {
        std::fflush(nullptr);
        host_end_at_once(status);
    }
    host_close_window();
    return status;
}
