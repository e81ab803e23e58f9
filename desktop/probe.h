// What the main loop and the sound queue tell a test build about their
// passes. The game binary links the silent version; the e2e tests build one
// that reports each call.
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
// cleared, or the device closed, while it still held some of it.
void probe_sound_dropped(long long step);
