// The Windows game's entry: the run's buffers, the window, the first map,
// then the message loop on the 60 Hz tick until the window is closed or Esc
// is seen, then the take-down.
#include "win32/present.h"
#include "win32/window.h"

#include "game/frame_step.h"
#include "game/start.h"
#include "platform/pace.h"
#include "shell/options.h"
#include "version.h"
#include "win32/probe.h"
#include "world/map.h"

#include <mmsystem.h>

#include <cstdint>
#include <cstdlib>
#include <string>

static std::uint64_t counter_now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

// One message per pass; a pass that finds none runs the due tick (frame step
// while active, Esc poll, swap) or waits for a message or the next tick.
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
        const bool stepped = window_active != 0;
        if (stepped)
            frame_step();
        if (key_down(VK_ESCAPE))
            quit_requested = 1;
        present_tick();
        probe_tick(stepped);
    }
}

// The command line is read by the desktop game's parser (shell/options.h)
// from the C runtime's argument list, with the options the Windows game has;
// as there is no console, the help, the version and a bad argument are shown
// in a box captioned "Vantor".
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    shell_options options;
    std::string error;
    if (!parse_options(__argc, __argv, options, error, windows_options)) {
        const std::string text = "vantor: " + error + "\n" + windows_usage_text;
        show_message("Vantor", text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    if (options.help) {
        show_message("Vantor", windows_help_text, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (options.version) {
        show_message("Vantor", "vantor " VANTOR_VERSION, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (const char* failed = allocate_run_buffers()) {
        const std::string text = std::string("Can't Allocate The ") + failed + ".";
        show_message("ERROR", text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    if (!create_window("Vantor", 640, 480, 16))
        return 1;
    // Waits for a message or the next tick end on time to the millisecond.
    timeBeginPeriod(1);
    choose_presentation(options.present);
    if (!options.map.empty())
        set_map_file(options.map.c_str());
    start_run();
    main_loop();
    free_run_buffers();
    kill_window();
    timeEndPeriod(1);
    return 0;
}
