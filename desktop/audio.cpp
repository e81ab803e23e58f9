// SDL's audio queue fed one step at a time. The queue is held at about three
// steps (50 ms): when it has run dry (the picture stalled, or the game was
// minimised and took no steps) two steps of silence go in ahead of the new
// one; when it holds more than five steps (the device stalled) the queued,
// oldest steps are dropped. The device plays silence whenever the queue is
// empty, never a repeat. Which steps a clear drops is told to the probe.
//
// A sound server that stops answering (stopped, or a network server gone)
// holds whatever waits on it for good: SDL's audio start and device open,
// and the close, which waits for SDL's audio thread. Both run on threads of
// their own, waited for a second at most; the queue's calls take only the
// lock that SDL's audio thread holds while it fills a buffer, never while it
// waits for the device, so the game plays on meanwhile.
#include "desktop/audio.h"
#include "common/probe.h"

#include "game/sound.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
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

// How long the game waits for the audio layer to open the device, and to
// close it (the line of unanswered says so).
constexpr Uint32 open_wait_ms = 1000;
constexpr Uint32 close_wait_ms = 1000;

// The opening thread's result, its device (0 for none) and SDL's reason for
// none, posted on opened when it is done; settled once the game has taken it.
static SDL_sem* opened = nullptr;
static SDL_AudioDeviceID opened_device = 0;
static char open_error[256];
static bool settled = false;
static Uint32 open_began = 0; // SDL_GetTicks when the opening began

// The latest entries queued, each a step long: the frame step's number, 0 for
// silence; recent_next is where the next goes. The queue never holds more
// than most_steps + 1 entries.
constexpr Uint32 history = most_steps + 3;
static long long recent[history];
static Uint32 recent_next = 0;

// Runs wait with stderr pointed at /dev/null, so that the audio drivers'
// complaints (ALSA's, with no card) do not reach the player's terminal. The
// game writes nothing while it waits; what comes after the wait is not held.
template <typename F> static auto quietly(F wait)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    auto result = wait();
    if (saved >= 0 && null >= 0)
        dup2(saved, 2);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return result;
}

// ALSA's messages (a broken configuration, a missing device, an underrun
// recovered), which come from SDL's audio threads at any time (its watch for
// new devices has ALSA read its configuration every few seconds and at the
// close), go nowhere: ALSA's own hook for them, in the library SDL loads, is
// set to a handler that drops them. The library stays loaded for the hook to
// stay.
static void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

static void quiet_alsa()
{
    using error_handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa)
        return;
    if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
        reinterpret_cast<int (*)(error_handler)>(set)(drop_alsa_message);
}

// The opening thread: SDL's audio started and the default device opened;
// without a device SDL's audio is ended again (and ALSA's device watch with
// it).
static int open_device(void*)
{
    SDL_AudioSpec want = {};
    want.freq = sound_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024; // 21 ms a pull: fewer wake-ups than the steps queued ahead
    SDL_AudioSpec have = {};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_strlcpy(open_error, SDL_GetError(), sizeof open_error);
    } else {
        opened_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (opened_device == 0) {
            SDL_strlcpy(open_error, SDL_GetError(), sizeof open_error);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    SDL_SemPost(opened);
    return 0;
}

// Takes the opening thread's result, which is in: the device starts playing,
// or the line that there is none.
static void take_opened()
{
    settled = true;
    device = opened_device;
    if (device == 0)
        std::fprintf(stderr, "vantor: no sound device (%s): playing without sound\n", open_error);
    else
        SDL_PauseAudioDevice(device, 0);
}

// The line of a sound device that has not answered in the time it was given;
// always false.
static bool unanswered(const char* meanwhile)
{
    std::fprintf(stderr, "vantor: the sound device has not answered in 1 s: %s\n", meanwhile);
    return false;
}

void open_audio(int volume, bool (*quit_asked)())
{
    audio_volume = volume;
    quiet_alsa();
    opened = SDL_CreateSemaphore(0);
    SDL_Thread* thread = opened ? SDL_CreateThread(open_device, "vantor audio open", nullptr) : nullptr;
    if (!thread) {
        std::fprintf(stderr, "vantor: no sound device (%s): playing without sound\n", SDL_GetError());
        settled = true;
        return;
    }
    SDL_DetachThread(thread);
    open_began = SDL_GetTicks();
    bool asked = false;
    const bool in = quietly([&] {
        while (SDL_SemWaitTimeout(opened, 10) != 0) {
            asked = quit_asked();
            if (asked || SDL_GetTicks() - open_began >= open_wait_ms)
                return false;
        }
        return true;
    });
    if (in)
        take_opened();
    else if (!asked)
        unanswered("playing without sound until it does");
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
    if (!settled && SDL_SemTryWait(opened) == 0)
        take_opened();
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

// The closing thread: the queue's steps told to the probe, the device
// closed (which waits for SDL's audio thread) and SDL's audio ended; posted
// on closed when it is done.
static SDL_sem* closed = nullptr;

static int close_device(void*)
{
    report_held(SDL_GetQueuedAudioSize(device));
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SemPost(closed);
    return 0;
}

bool close_audio()
{
    if (!settled) {
        // The opening is given what is left of its time.
        const Uint32 since = SDL_GetTicks() - open_began;
        if (SDL_SemWaitTimeout(opened, since < open_wait_ms ? open_wait_ms - since : 0) != 0)
            return unanswered("ending without it");
        settled = true;
        device = opened_device;
    }
    if (device != 0) {
        closed = SDL_CreateSemaphore(0);
        SDL_Thread* thread = closed ? SDL_CreateThread(close_device, "vantor audio close", nullptr) : nullptr;
        if (!thread) {
            close_device(nullptr);
        } else {
            SDL_DetachThread(thread);
            if (SDL_SemWaitTimeout(closed, close_wait_ms) != 0)
                return unanswered("ending without it");
        }
        SDL_DestroySemaphore(closed);
        closed = nullptr;
    }
    device = 0;
    SDL_DestroySemaphore(opened);
    opened = nullptr;
    return true;
}
