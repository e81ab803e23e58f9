// The game's entry: its options, the run's buffers, the window, the first
// map, then the main loop until the window is closed or Esc is seen, then the
// take-down.
#include "game/frame_step.h"
#include "game/start.h"
#include "platform/platform.h"
#include "platform/pace.h"
#include "shell/options.h"
#include "shell/probe.h"
#include "shell/window.h"

#include <cstdint>
#include <cstdio>
#include <string>

// One event per pass; a pass with none runs the due tick (frame step while
// active, Esc poll, swap) or waits for an event or the next tick.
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
        bool stepped = window_active != 0;
        if (stepped)
            frame_step();
        if (key_down(VK_ESCAPE))
            quit_requested = 1;
        swap_buffers();
        probe_tick(stepped);
    }
}

int main(int argc, char** argv)
{
    shell_options options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "vantor: %s\n%s\n", error.c_str(), usage_text);
        return 2;
    }
    if (const char* failed = allocate_run_buffers()) {
        std::string text = std::string("Can't Allocate The ") + failed + ".";
        show_message("ERROR", text.c_str(), true);
        return 1;
    }
    if (!create_window("Vantor", 640, 480, 16, options.present))
        return 1;
    start_run();
    main_loop();
    free_run_buffers();
    kill_window();
    return 0;
}
