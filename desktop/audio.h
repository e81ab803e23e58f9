// The desktop game's sound output: each step's samples queued on an SDL audio
// device, a few steps ahead of the device and never more; no device, no sound.
#pragma once

#include <cstdint>

// Opens the default device for 48,000 Hz stereo 16-bit at volume (0 to 100).
// Without one the game plays silently, after one line on stderr that says
// so; the audio layer's own complaints on the way are kept off stderr.
void open_audio(int volume);

// Queues one step's samples (game/tick.h's step_sound), scaled by the volume
// or silent while muted; see audio.cpp for how the queue is held.
void queue_step_audio(const int16_t* samples);

// M: the sound off, or on again.
void toggle_mute();

// Closes the device, if one was opened.
void close_audio();
