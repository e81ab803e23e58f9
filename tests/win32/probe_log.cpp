// The Wine tests' probe: one line on stdout for every tick and every wait of
// the main loop, "tick <stepped> <frame_count> <ms>" and "wait <ms>", with ms
// from the performance counter. A file "destroy" in the working folder is
// removed at a tick and every vantor and enemy base taken out of play, so the
// next step wins the game; "destroyed" says so. Linked only into vantor_probe.exe.
#include "win32/probe.h"

#include "game/state.h"
#include "world/tables.h"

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
    if (GetFileAttributesA("destroy") != INVALID_FILE_ATTRIBUTES) {
        for (int i = 1; i < vantor_slots; ++i)
            vantors[i].active = 0;
        for (int i = 2; i < base_slots; ++i)
            bases[i].active = 0;
        DeleteFileA("destroy");
        std::printf("destroyed\n");
    }
    std::printf("tick %d %d %llu\n", stepped ? 1 : 0, frame_count, now_ms());
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", now_ms());
    std::fflush(stdout);
}
