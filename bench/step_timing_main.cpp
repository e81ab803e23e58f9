// vantor-step-timing MAP [ROUNDS]: the native side of the browser's frame-step
// figure; prints the milliseconds per typical frame step.
#include "bench/step_timing.h"
#include "game/start.h"
#include "game/load_map.h"
#include "world/map.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Milliseconds on the steady clock.
static double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: vantor-step-timing MAP [ROUNDS]\n", stderr);
        return 2;
    }
    if (const char* failed = allocate_run_buffers()) {
        std::fprintf(stderr, "vantor-step-timing: out of memory for the %s\n", failed);
        return 1;
    }
    set_map_file(argv[1]);
    start_run();
    std::printf("%.6f\n", typical_step_ms(argc > 2 ? std::atoi(argv[2]) : 20, 200, now_ms));
    free_run_buffers();
    return 0;
}
