// The Wine tests' probe: one line on stdout for every tick and every wait of
// the main loop, "tick <stepped> <frame_count> <ms>" and "wait <ms>", with ms
// from the performance counter, and "client <width> <height>" before the
// first tick that sees the client area at a new size. While a file "freeze" exists in the working
// folder, the first tick that stepped writes the frame buffer it has just
// shown to frame.rgb, says "frozen <frame_count>" and holds the game (its
// window's messages still taken, so it keeps its picture) until the file is
// gone, so a test can grab the window and compare. A file "destroy" in the
// working folder is removed at a tick and every vantor and enemy base taken
// out of play, so the next step wins the game; "destroyed" says so. Each frame
// step's sound as it is written to the device is "sound <step> <hash>
// <volume>", hash the FNV-1a of its samples' little-endian bytes in hex;
// "dropped <step>" names a step whose buffer was still waiting at a reset.
// Linked only into vantor_probe.exe.
#include "win32/probe.h"
#include "win32/window.h"

#include "tests/common/step_hash.h"
#include "game/state.h"
#include "raster/frame.h"
#include "world/tables.h"

#include <windows.h>
#include <cstdint>
#include <cstdio>

static unsigned long long now_ms()
{
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart) * 1000ull / static_cast<unsigned long long>(freq.QuadPart);
}

// The frame buffer to frame.rgb, whole before it appears under that name.
static void dump_frame()
{
    std::FILE* out = std::fopen("frame.rgb.tmp", "wb");
    if (!out)
        return;
    const bool written = std::fwrite(frame_buffer, 1, frame_bytes, out) == frame_bytes;
    if (std::fclose(out) == 0 && written)
        MoveFileExA("frame.rgb.tmp", "frame.rgb", MOVEFILE_REPLACE_EXISTING);
}

static bool frozen_asked()
{
    return GetFileAttributesA("freeze") != INVALID_FILE_ATTRIBUTES;
}

void probe_tick(bool stepped)
{
    static RECT told{0, 0, -1, -1};
    RECT client{};
    GetClientRect(window_handle, &client);
    if (client.right != told.right || client.bottom != told.bottom) {
        std::printf("client %ld %ld\n", static_cast<long>(client.right), static_cast<long>(client.bottom));
        told = client;
    }
    if (GetFileAttributesA("destroy") != INVALID_FILE_ATTRIBUTES) {
        for (int i = 1; i < vantor_slots; ++i)
            vantors[i].active = 0;
        for (int i = 2; i < base_slots; ++i)
            bases[i].active = 0;
        DeleteFileA("destroy");
        std::printf("destroyed\n");
    }
    std::printf("tick %d %d %llu\n", stepped ? 1 : 0, frame_count, now_ms());
    if (stepped && frozen_asked()) {
        dump_frame();
        std::printf("frozen %d\n", frame_count);
        std::fflush(stdout);
        while (frozen_asked()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            pump_messages();
        }
    }
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", now_ms());
    std::fflush(stdout);
}

void probe_sound(long long step, const int16_t* samples, int volume)
{
    std::printf("sound %lld %08x %d\n", step, static_cast<unsigned>(step_hash(samples)), volume);
    std::fflush(stdout);
}

void probe_sound_dropped(long long step)
{
    std::printf("dropped %lld\n", step);
    std::fflush(stdout);
}
