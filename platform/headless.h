// The null platform's record of what the game asked for, and the keyboard that
// tests and the replay tool press. Only tests and tools include this.
#pragma once

struct headless_record {
    long clears;         // platform_clear_window calls
    long view_resets;    // platform_reset_view calls
    long presents;       // platform_present calls
    long present_swaps;  // of those, the ones that swapped (loading screens)
    long swaps;          // platform_swap calls
    long sleeps;         // platform_sleep calls
    long long slept_ms;  // the sum of the waits asked for (none is slept)
    int last_sleep_ms;
};

extern headless_record headless;

// Zeroes the record.
void headless_reset();

// Presses (down = true) or releases one key.
void headless_set_key(int vk, bool down);

// Releases every key.
void headless_release_keys();
