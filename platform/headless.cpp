// Null platform: no window, no clock. Counts what the game asks for so tests
// can check it, and holds a keyboard that tests and the replay tool set.
#include "platform/headless.h"
#include "platform/platform.h"

headless_record headless;

static bool keys[256];

void headless_reset() { headless = headless_record{}; }

void headless_set_key(int vk, bool down)
{
    if (vk >= 0 && vk < 256)
        keys[vk] = down;
}

void headless_release_keys()
{
    for (bool& k : keys)
        k = false;
}

int key_down(int vk) { return vk >= 0 && vk < 256 && keys[vk] ? 1 : 0; }

void platform_clear_window() { ++headless.clears; }
void platform_reset_view() { ++headless.view_resets; }

void platform_present(const unsigned char*, bool swap)
{
    ++headless.presents;
    if (swap) {
        ++headless.present_swaps;
        ++headless.swaps;
    }
}

void platform_swap() { ++headless.swaps; }

void platform_sleep(int ms)
{
    ++headless.sleeps;
    headless.slept_ms += ms;
    headless.last_sleep_ms = ms;
}
