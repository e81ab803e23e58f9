// The e2e tests' probe: one line on stdout for every tick and every wait of
// the main loop, "tick <stepped> <frame_count> <ms>" and "wait <ms>", with ms
// the milliseconds since SDL started; "path gl" or "path surface" before the
// first tick. While a file "freeze" exists in the working folder, the first
// tick that stepped writes the frame buffer it has just shown to frame.rgb,
// says "frozen <frame_count>" and holds the game until the file is gone, so a
// test can grab the window and compare. Linked only into vantor_probe.
#include "game/state.h"
#include "raster/frame.h"
#include "shell/present.h"
#include "shell/probe.h"

#include <SDL.h>
#include <cstdio>
#include <unistd.h>

// The frame buffer to frame.rgb, whole before it appears under that name.
static void dump_frame()
{
    std::FILE* out = std::fopen("frame.rgb.tmp", "wb");
    if (!out)
        return;
    const bool written = std::fwrite(frame_buffer, 1, 640 * 480 * 3, out) == 640 * 480 * 3;
    if (std::fclose(out) == 0 && written)
        std::rename("frame.rgb.tmp", "frame.rgb");
}

void probe_tick(bool stepped)
{
    static bool path_told = false;
    if (!path_told) {
        std::printf("path %s\n", surface_path ? "surface" : "gl");
        path_told = true;
    }
    std::printf("tick %d %d %llu\n", stepped ? 1 : 0, frame_count, static_cast<unsigned long long>(SDL_GetTicks64()));
    if (stepped && access("freeze", F_OK) == 0) {
        dump_frame();
        std::printf("frozen %d\n", frame_count);
        std::fflush(stdout);
        while (access("freeze", F_OK) == 0)
            SDL_Delay(5);
    }
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", static_cast<unsigned long long>(SDL_GetTicks64()));
    std::fflush(stdout);
}
