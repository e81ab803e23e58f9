// What the Windows main loop and sound output tell a test build about their
// passes. The game links the silent version; the Wine tests build one that
// reports each call.
#pragma once

#include <cstdint>

// A due tick was taken: stepped is true when frame_step ran in it.
void probe_tick(bool stepped);

// The loop found nothing to do and is about to wait for a message or the tick.
void probe_wait();

// Frame step number step (1 for the first, as the recording and vantor-replay
// --wav count them) had its sound, samples as the step mixed them, written to
// the device at volume (0 while muted).
void probe_sound(long long step, const int16_t* samples, int volume);

// Frame step number step's sound will not be heard whole: its buffer was
// still waiting when the device was reset, or closed.
void probe_sound_dropped(long long step);
