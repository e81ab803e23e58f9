// The e2e tests' probe: one line on stdout for every tick and every wait of
// the main loop, "tick <stepped> <frame_count> <ms>" and "wait <ms>", with ms
// the milliseconds since SDL started. Linked only into vantor_probe.
#include "game/state.h"
#include "shell/probe.h"

#include <SDL.h>
#include <cstdio>

void probe_tick(bool stepped)
{
    std::printf("tick %d %d %llu\n", stepped ? 1 : 0, frame_count, static_cast<unsigned long long>(SDL_GetTicks64()));
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", static_cast<unsigned long long>(SDL_GetTicks64()));
    std::fflush(stdout);
}
