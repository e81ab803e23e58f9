// SDL's audio queue fed one step at a time. The queue is held at about three
// steps (50 ms): when it has run dry (the picture stalled, or the game was
// minimised and took no steps) two steps of silence go in ahead of the new
// one; when it holds more than five steps (the device stalled) the queued,
// oldest steps are dropped. The device plays silence whenever the queue is
// empty, never a repeat.
#include "desktop/audio.h"

#include "game/sound.h"

#include <SDL.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

static SDL_AudioDeviceID device = 0;
static int audio_volume = 100;
static bool muted = false;

constexpr Uint32 step_bytes = sound_step_samples * sizeof(int16_t);
constexpr Uint32 lead_steps = 2;
constexpr Uint32 most_steps = 5;

// Runs open with stderr pointed at /dev/null, so that the audio drivers'
// complaints (ALSA's, with no card) do not reach the player's terminal.
template <typename F> static auto quietly(F open)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    auto result = open();
    if (saved >= 0 && null >= 0)
        dup2(saved, 2);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return result;
}

void open_audio(int volume)
{
    audio_volume = volume;
    SDL_AudioSpec want = {};
    want.freq = sound_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024; // 21 ms a pull: fewer wake-ups than the steps queued ahead
    SDL_AudioSpec have = {};
    device = quietly([&] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return SDL_AudioDeviceID(0);
        return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    });
    if (device == 0) {
        std::fprintf(stderr, "vantor: no sound device (%s): playing without sound\n", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

void queue_step_audio(const int16_t* samples)
{
    if (device == 0)
        return;
    static int16_t out[sound_step_samples];
    scale_sound(samples, out, sound_step_samples, muted ? 0 : audio_volume);
    const Uint32 queued = SDL_GetQueuedAudioSize(device);
    if (queued > most_steps * step_bytes)
        SDL_ClearQueuedAudio(device);
    if (queued == 0 || queued > most_steps * step_bytes) {
        static const int16_t silence[sound_step_samples] = {};
        for (Uint32 k = 0; k < lead_steps; ++k)
            SDL_QueueAudio(device, silence, step_bytes);
    }
    SDL_QueueAudio(device, out, step_bytes);
}

void toggle_mute() { muted = !muted; }

void close_audio()
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
    device = 0;
}
