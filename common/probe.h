// What the main loop and the sound output tell a test build about their
// passes. The games link the silent version (common/probe_none.cpp); the
// window tests build one that reports each call (tests/common/probe_log.cpp).
#pragma once

#include <cstdint>

// A due tick was taken: stepped is true when frame_step ran in it.
void probe_tick(bool stepped);

// The loop found nothing to do and is about to wait for an event or the tick.
void probe_wait();

// Frame step number step (1 for the first, as the recording and vantor-replay
// --wav count them) had its sound, samples as the step mixed them, queued for
// the device at volume (0 while muted).
void probe_sound(long long step, const int16_t* samples, int volume);

// Frame step number step's sound will not be heard whole: the queue was
// cleared or reset, or the device closed, while it still held some of it.
void probe_sound_dropped(long long step);
