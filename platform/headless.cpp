// Null platform: no window, no clock. Counts what the game asks for so tests
// can check it, and holds a keyboard that tests and the replay tool set.
#include "platform/headless.h"
#include "platform/platform.h"

headless_record headless;

void headless_reset() { headless = headless_record{}; }

int platform_key_down(int vk) { return script_key_down(vk) ? 1 : 0; }

void platform_begin_frame() { ++headless.frames_begun; }
void platform_show_frame(const unsigned char*) { ++headless.frames_shown; }
void platform_show_now(const unsigned char*) { ++headless.shown_now; }

bool platform_end_asked()
{
    return headless.end_after_asks > 0 && ++headless.end_asks >= headless.end_after_asks;
}

void platform_wait(int ms)
{
    ++headless.waits;
    headless.waited_ms += ms;
    headless.last_wait_ms = ms;
}
