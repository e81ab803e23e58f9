// The window tests' probe, built into the desktop and the Windows game alike:
// one line on stdout for every tick and every wait of the main loop, "tick
// <stepped> <frame_count> <ms>" followed by the front-end's own fields, and
// "wait <ms>", with ms from the front-end's clock (tests/common/probe_log.h);
// before a tick, the front-end's own lines. While a file "freeze" exists in
// the working folder, the first tick that stepped writes the frame buffer it
// has just shown to frame.rgb, says "frozen <frame_count>" and holds the game
// until the file is gone, so a test can grab the window and compare. A file
// "destroy" is removed at a tick and every vantor and enemy base taken out of
// play, so the next step wins the game; "destroyed" says so. Each frame
// step's sound as it is queued is "sound <step> <hash> <volume>", hash the
// FNV-1a of its samples' little-endian bytes in hex; "dropped <step>" names
// a step whose sound the queue dropped, wholly or in part. Linked only into
// the probe builds (vantor_probe).
#include "tests/common/probe_log.h"

#include "common/probe.h"
#include "game/state.h"
#include "raster/frame.h"
#include "tests/common/step_hash.h"
#include "world/tables.h"

#include <cstdint>
#include <cstdio>

// The frame buffer to frame.rgb, whole before it appears under that name.
static void dump_frame()
{
    std::FILE* out = std::fopen("frame.rgb.tmp", "wb");
    if (!out)
        return;
    const bool written = std::fwrite(frame_buffer, 1, frame_bytes, out) == frame_bytes;
    if (std::fclose(out) == 0 && written)
        probe_replace_file("frame.rgb.tmp", "frame.rgb");
}

void probe_tick(bool stepped)
{
    probe_before_tick();
    if (probe_file_exists("destroy")) {
        for (int i = 1; i < vantor_slots; ++i)
            vantors[i].active = 0;
        for (int i = 2; i < base_slots; ++i)
            bases[i].active = 0;
        probe_remove_file("destroy");
        std::printf("destroyed\n");
    }
    std::printf("tick %d %d %llu", stepped ? 1 : 0, frame_count, probe_now_ms());
    probe_tick_fields();
    std::printf("\n");
    if (stepped && probe_file_exists("freeze")) {
        dump_frame();
        std::printf("frozen %d\n", frame_count);
        std::fflush(stdout);
        while (probe_file_exists("freeze"))
            probe_hold();
    }
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", probe_now_ms());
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
