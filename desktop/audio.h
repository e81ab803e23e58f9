// The desktop game's sound output: each step's samples queued on an SDL audio
// device, a few steps ahead of the device and never more; no device, no sound.
// A sound server that stops answering never holds the game: the device is
// opened and closed on threads of their own, each waited for a bounded time.
#pragma once

#include <cstdint>

// Opens the default device for 48,000 Hz stereo 16-bit at volume (0 to 100),
// waiting for it at most a second, or until quit_asked() is true (it is
// called every 10 ms of the wait). A device that comes later is taken then,
// at a step of the game. Without one the game plays silently, after one line
// on stderr that says so; the audio layer's own complaints on the way are
// kept off stderr, and ALSA's at any time.
void open_audio(int volume, bool (*quit_asked)());

// Queues one step's samples (game/tick.h's step_sound), scaled by the volume
// or silent while muted, held as common/sound_queue.h says.
void queue_step_audio(const int16_t* samples);

// Closes the device, if one was opened, and SDL's audio, waiting a second at
// most. False when the audio layer did not answer in that time (its line on
// stderr): its thread is then held for good, SDL_Quit would wait on it, and
// the process must end without it.
bool close_audio();
