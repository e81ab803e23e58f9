// SDL's audio queue fed one step at a time. The queue is held at about three
// steps (50 ms): when it has run dry (the picture stalled, or the game was
// minimised and took no steps) two steps of silence go in ahead of the new
// one; when it holds more than five steps (the device stalled) the queued,
// oldest steps are dropped. The device plays silence whenever the queue is
// empty, never a repeat. Which steps a clear drops is told to the probe.
#include "desktop/audio.h"
#include "desktop/probe.h"

#include "game/sound.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

static SDL_AudioDeviceID device = 0;
static int audio_volume = 100;
static bool muted = false;

constexpr Uint32 step_bytes = sound_step_samples * sizeof(int16_t);
constexpr Uint32 lead_steps = 2;
constexpr Uint32 most_steps = 5;

// The frame steps whose sound has come to queue_step_audio.
static long long steps_taken = 0;

// The latest entries queued, each a step long: the frame step's number, 0 for
// silence; recent_next is where the next goes. The queue never holds more
// than most_steps + 1 entries.
constexpr Uint32 history = most_steps + 3;
static long long recent[history];
static Uint32 recent_next = 0;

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

// Queues a step's length of samples: frame step number step's, or silence
// (step 0).
static void queue_entry(const int16_t* samples, long long step)
{
    SDL_QueueAudio(device, samples, step_bytes);
    recent[recent_next] = step;
    recent_next = (recent_next + 1) % history;
}

// Tells the probe the steps among the latest entries that a queue of queued
// bytes holds some of, oldest first: the entries a clear drops, wholly or in
// part (a part already with the device is played).
static void report_held(Uint32 queued)
{
    const Uint32 held = std::min((queued + step_bytes - 1) / step_bytes, history);
    for (Uint32 k = held; k > 0; --k) {
        const long long step = recent[(recent_next + history - k) % history];
        if (step > 0)
            probe_sound_dropped(step);
    }
}

void queue_step_audio(const int16_t* samples)
{
    const long long step = ++steps_taken;
    if (device == 0)
        return;
    const int volume = muted ? 0 : audio_volume;
    probe_sound(step, samples, volume);
    static int16_t out[sound_step_samples];
    scale_sound(samples, out, sound_step_samples, volume);
    const Uint32 queued = SDL_GetQueuedAudioSize(device);
    if (queued > most_steps * step_bytes) {
        SDL_ClearQueuedAudio(device);
        report_held(queued);
    }
    if (queued == 0 || queued > most_steps * step_bytes) {
        static const int16_t silence[sound_step_samples] = {};
        for (Uint32 k = 0; k < lead_steps; ++k)
            queue_entry(silence, 0);
    }
    queue_entry(out, step);
}

void toggle_mute() { muted = !muted; }

void close_audio()
{
    if (device != 0) {
        report_held(SDL_GetQueuedAudioSize(device));
        SDL_CloseAudioDevice(device);
    }
    device = 0;
}
