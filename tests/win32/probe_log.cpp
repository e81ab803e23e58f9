// The Wine tests' probe: one line on stdout for every tick and every wait of
// the main loop, "tick <stepped> <frame_count> <ms>" and "wait <ms>", with ms
// from the performance counter. Linked only into vantor_probe.exe.
#include "win32/probe.h"

#include "game/state.h"

#include <windows.h>
#include <cstdio>

static unsigned long long now_ms()
{
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart) * 1000ull / static_cast<unsigned long long>(freq.QuadPart);
}

void probe_tick(bool stepped)
{
    std::printf("tick %d %d %llu\n", stepped ? 1 : 0, frame_count, now_ms());
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", now_ms());
    std::fflush(stdout);
}
