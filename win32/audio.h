// The Windows game's sound output: each step's samples written to the winmm
// wave device a few steps ahead of it and never more; no device, no sound.
// A device that stops answering never holds the game: it is driven from a
// thread of its own, waited for a second at most when opened and closed.
#pragma once

#include <cstdint>

// Opens the default wave device for 48,000 Hz stereo 16-bit at volume (0 to
// 100), waiting for it a second at most; a device that comes later is
// played from then on. Without one the game plays silently, after one line
// on stderr.
void open_audio(int volume);

// Writes one step's samples (game/tick.h's step_sound), scaled by the volume
// or silent while muted, held as common/sound_queue.h says.
void queue_step_audio(const int16_t* samples);

// Stops and closes the device, if one was opened, waiting a second at most.
// False when the device did not answer in that time (its line on stderr):
// its thread is then held for good, and the process must end without the
// clean-up that would wait on it.
bool close_audio();
