// The game's entry: its options, the player's keys, the run's buffers, the recording, the
// window, the first map, then the main loop until the window is closed or Esc
// is seen, then the take-down, the recording first and the sound last.
#include "game/load_map.h"
#include "game/start.h"
#include "game/tick.h"
#include "platform/platform.h"
#include "platform/pace.h"
#include "desktop/audio.h"
#include "desktop/data_map.h"
#include "common/best_times.h"
#include "common/options.h"
#include "common/player_tick.h"
#include "desktop/present.h"
#include "desktop/probe.h"
#include "common/record.h"
#include "common/settings.h"
#include "common/watch.h"
#include "desktop/window.h"
#include "system/output_file.h"
#include "system/system.h"
#include "version.h"
#include "world/map.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

// The folder of the tools seen from the game's (installed layout), set by the build.
#ifndef VANTOR_TOOLS_FROM_GAMES
#define VANTOR_TOOLS_FROM_GAMES "../bin"
#endif

// This program's own file, for the map tool installed beside it.
static std::string own_program()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

// --data-map: the data folder's map, its folders made; make is set when the
// map is missing and must be made first. False after showing the reason.
static bool prepare_data_map(std::string& map, bool& make)
{
    std::string error;
    map = data_map_path(error);
    const std::string folder = map.substr(0, map.rfind('/'));
    std::string reason;
    if (!map.empty() && !make_folders(folder, private_folder_mode, reason))
        error = "cannot make the folder " + folder + ": " + reason;
    if (map.empty() || !reason.empty()) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        show_message("ERROR", error.c_str(), true);
        return false;
    }
    struct stat st;
    make = lstat(map.c_str(), &st) != 0 && errno == ENOENT;
    return true;
}

// One event per pass; a pass with none runs the due tick and shows its frame,
// or waits for an event or the next tick. The keys each frame step read, with
// the Esc poll after it, go to the recording.
static void main_loop()
{
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t tick = freq / step_hz;
    std::uint64_t next_due = SDL_GetPerformanceCounter();
    while (!quit_requested) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            window_proc(event);
            continue;
        }
        std::uint64_t now = SDL_GetPerformanceCounter();
        if (!take_due_tick(now, tick, next_due)) {
            probe_wait();
            SDL_WaitEventTimeout(nullptr, static_cast<int>(ms_until(now, next_due, freq)));
            continue;
        }
        const tick_result done = player_tick(window_active != 0);
        if (done.quit)
            quit_requested = 1;
        if (done.stepped)
            queue_step_audio(step_sound());
        present_tick();
        probe_tick(done.stepped);
    }
}

int main(int argc, char** argv)
{
    // Before anything opens a file or a connection: a closed stderr must not
    // become the display's connection, or the map file.
    prepare_standard_streams();
    game_options options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "vantor: %s\n%s\n", error.c_str(), usage_text);
        return 2;
    }
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (options.help) {
        std::fputs(help_text, stdout);
        std::fputs(key_settings_help("$XDG_CONFIG_HOME/vantor/keys (~/.config/vantor/keys)").c_str(), stdout);
        return checked_stdout("vantor", 0);
    }
    if (options.version) {
        std::puts("vantor " VANTOR_VERSION);
        return checked_stdout("vantor", 0);
    }
    std::vector<std::string> problems;
    const std::string keys_file = keys_file_path(config_home, home);
    load_key_settings(keys_file, problems);
    note_input(keys_file.c_str()); // never replaced by the best times
    for (const std::string& problem : problems)
        std::fprintf(stderr, "vantor: %s\n", problem.c_str());
    // From here on the recording is finished whichever way the game ends, and
    // its temporary file removed when a box ends the game before it runs.
    // A signal ends the game as Esc does, the waits of a new game too.
    end_on_signals([] {
        quit_requested = 1;
        quit_signalled = 1;
    });
    remove_outputs_at_exit_during_box();
    std::string map_path = options.map;
    bool make_map = false;
    if (options.data_map && !prepare_data_map(map_path, make_map))
        return 1;
    if (!options.play.empty() && !watch_open(options.play.c_str(), map_path, error)) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        return 2;
    }
    const char* map = map_path.empty() ? "map/0.map" : map_path.c_str();
    const std::string data = data_folder(std::getenv("XDG_DATA_HOME"), home);
    const std::string store = data.empty() ? "" : data + "/best-times";
    if (!options.record.empty() && !record_open(options.record.c_str(), map, store, error)) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        return 2;
    }
    if (const char* failed = allocate_run_buffers()) {
        record_abandon();
        show_message("ERROR", allocation_message(failed).c_str(), true);
        return 1;
    }
    window_scale = options.scale;
    end_on_interrupts();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT and SIGTERM are the game's own
    if (!create_window("Vantor", 640 * options.scale, 480 * options.scale, 16, options.present, options.fullscreen)) {
        record_abandon();
        return 1;
    }
    if (make_map) {
        const std::string tool = map_tool_beside(own_program(), VANTOR_TOOLS_FROM_GAMES);
        if (!make_default_map(tool, map_path, home ? home : "", [] { return quit_requested != 0; }, error))
            std::fprintf(stderr, "vantor: the default map was not made: %s\n", error.c_str());
    }
    if (!map_path.empty())
        set_map_file(map_path.c_str());
    open_audio(options.volume, quit_pending);
    best_times_open(store, map);
    start_run();
    main_loop();
    const bool recorded = record_close(error);
    if (!recorded)
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
    const int status = recorded ? 0 : 1;
    free_run_buffers();
    // A sound device that does not close holds SDL's audio thread for good,
    // and SDL_Quit would wait on it: with the recording finished (and a best
    // time written at its win) the game ends here, its window going with it.
    if (!close_audio()) {
        std::fflush(nullptr);
        _exit(status);
    }
    kill_window();
    return status;
}
