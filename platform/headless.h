// The null platform's record of what the game asked for, and the keyboard that
// tests and the replay tool press. Only tests and tools include this.
#pragma once

#include "platform/script_keys.h"

struct headless_record {
    long frames_begun;   // platform_begin_frame calls
    long frames_shown;   // platform_show_frame calls (the frame steps' pictures)
    long shown_now;      // platform_show_now calls (loading screens)
    long waits;          // platform_wait calls
    long long waited_ms; // the sum of the waits asked for (none is waited)
    int last_wait_ms;
    long end_asks;       // platform_end_asked calls
    long end_after_asks; // > 0: platform_end_asked answers true from this call on
};

extern headless_record headless;

// Zeroes the record.
void headless_reset();


