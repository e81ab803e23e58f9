// The Windows game's entry: the run's buffers, the window, the first map,
// then the message loop on the 60 Hz tick until the window is closed or Esc
// is seen, then the take-down, the recording first and the sound last.
#include "win32/data_map.h"
#include "win32/audio.h"
#include "win32/present.h"
#include "win32/text_window.h"
#include "win32/window.h"

#include "common/actions.h"
#include "common/arguments.h"
#include "common/player_tick.h"
#include "common/best_times.h"
#include "common/record.h"
#include "common/settings.h"
#include "common/watch.h"
#include "game/load_map.h"
#include "game/start.h"
#include "game/tick.h"
#include "platform/pace.h"
#include "common/options.h"
#include "system/output_file.h"
#include "system/system.h"
#include "version.h"
#include "win32/probe.h"
#include "world/map.h"

#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static std::uint64_t counter_now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

// One message per pass; a pass that finds none runs the due tick and shows
// its frame, or waits for a message or the next tick. The keys each frame
// step read go to the recording.
static void main_loop()
{
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    const std::uint64_t hz = static_cast<std::uint64_t>(freq.QuadPart);
    const std::uint64_t tick = hz / step_hz;
    std::uint64_t next_due = counter_now();
    MSG message;
    while (!quit_requested) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit_requested = 1;
            } else {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            continue;
        }
        const std::uint64_t now = counter_now();
        if (!take_due_tick(now, tick, next_due)) {
            probe_wait();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ms_until(now, next_due, hz), QS_ALLINPUT);
            continue;
        }
        const tick_result done = player_tick(window_active != 0);
        if (done.quit)
            quit_requested = 1;
        while (take_mute_press())
            toggle_mute();
        if (done.stepped)
            queue_step_audio(step_sound());
        present_tick();
        probe_tick(done.stepped);
    }
}

// The command line is read by the desktop game's parser (common/options.h)
// from the C runtime's argument list, with the options the Windows game has;
// the version and a bad argument are shown in a box captioned "Vantor", the
// help on the console of a command prompt that started the game, or else in
// a window of its own (win32/text_window.h).
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    game_options options;
    // An argument the C runtime could not hand over as typed (a --map or
    // --record name with a character the ANSI code page lacks would name
    // another file) is a bad argument, as for the tools.
    std::string error = inexact_argument(__argc, __argv);
    if (!error.empty() || !parse_options(__argc, __argv, options, error, windows_options)) {
        const std::string text = "vantor: " + error + "\n" + windows_usage_text;
        show_message("Vantor", text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    if (options.help) {
        const std::string help = windows_help_text + key_settings_help("%APPDATA%\\Vantor\\keys.txt");
        show_long_text("Vantor", help.c_str());
        return 0;
    }
    if (options.version) {
        show_message("Vantor", "vantor " VANTOR_VERSION, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // The player's keys; what is wrong with them is shown once, and the game goes on.
    if (const char* settings = std::getenv("APPDATA")) {
        std::vector<std::string> problems;
        const std::string keys_file = std::string(settings) + "\\Vantor\\keys.txt";
        load_key_settings(keys_file, problems);
        note_input(keys_file.c_str()); // never replaced by the best times
        std::string text;
        for (const std::string& problem : problems)
            text += (text.empty() ? "vantor: " : "\nvantor: ") + problem;
        if (!text.empty())
            show_message("Vantor", text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    std::string map_path = options.map;
    bool make_map = false;
    if (options.data_map) {
        map_path = windows_data_map(std::getenv("LOCALAPPDATA"));
        if (map_path.empty())
            error = "no data folder: LOCALAPPDATA is not set";
        if (map_path.empty() || !prepare_windows_data_map(map_path, make_map, error)) {
            show_message("ERROR", error.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return 1;
        }
    }
    if (!options.play.empty() && !watch_open(options.play.c_str(), map_path, error)) {
        show_message("Vantor", ("vantor: " + error).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    const char* map = map_path.empty() ? "map\\0.map" : map_path.c_str();
    const char* appdata = std::getenv("APPDATA");
    const std::string store = appdata ? std::string(appdata) + "\\Vantor\\best-times.txt" : "";
    if (!options.record.empty() && !record_open(options.record.c_str(), map, store, error)) {
        show_message("Vantor", ("vantor: " + error).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    if (const char* failed = allocate_run_buffers()) {
        record_abandon();
        show_message("ERROR", allocation_message(failed).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    window_scale = options.scale;
    if (!create_window("Vantor", 640 * options.scale, 480 * options.scale, 16, options.fullscreen)) {
        record_abandon();
        return 1;
    }
    // Waits for a message or the next tick end on time to the millisecond.
    timeBeginPeriod(1);
    choose_presentation(options.present);
    if (make_map && !make_windows_data_map(map_path, error))
        std::fprintf(stderr, "vantor: the default map was not made: %s\n", error.c_str());
    if (!map_path.empty())
        set_map_file(map_path.c_str());
    open_audio(options.volume);
    best_times_open(store, map);
    start_run();
    main_loop();
    const bool recorded = record_close(error);
    if (!recorded)
        show_message("Vantor", ("vantor: " + error).c_str(), MB_OK | MB_ICONEXCLAMATION);
    const int status = recorded ? 0 : 1;
    free_run_buffers();
    // A sound device that does not close holds its thread for good, and the
    // libraries' clean-up at ExitProcess could wait on what it holds: with
    // the recording finished (and a best time written at its win) the game
    // ends here without that clean-up, its window going with it.
    if (!close_audio()) {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    }
    kill_window();
    timeEndPeriod(1);
    return status;
}
