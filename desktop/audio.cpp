// SDL's audio queue fed one step at a time, held as common/sound_queue.h
// says; SDL's device plays silence whenever the queue is empty.
//
// A sound server that stops answering (stopped, or a network server gone)
// holds whatever waits on it for good: SDL's audio start and device open,
// and the close, which waits for SDL's audio thread. Both run on threads of
// their own, waited for a second at most; the queue's calls take only the
// lock that SDL's audio thread holds while it fills a buffer, never while it
// waits for the device, so the game plays on meanwhile.
#include "desktop/audio.h"

#include "common/sound_queue.h"
#include "game/sound.h"
#include "system/system.h"

#include <SDL.h>
#include <cstdio>
#include <dlfcn.h>

static SDL_AudioDeviceID device = 0;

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

// Runs wait with stderr pointed at /dev/null, so that the audio drivers'
// complaints (ALSA's, with no card) do not reach the player's terminal. The
// game writes nothing while it waits; what comes after the wait is not held.
template <typename F> static auto quietly(F wait)
{
    const int saved = quiet_stderr_begin();
    auto result = wait();
    quiet_stderr_end(saved);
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
    set_sound_volume(volume);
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

// The device as the queue drives it. SDL takes whole frames from its queue,
// so the bytes queued are always a whole number of samples.
static long sdl_queued() { return static_cast<long>(SDL_GetQueuedAudioSize(device) / sizeof(int16_t)); }
static void sdl_push(const int16_t* samples) { SDL_QueueAudio(device, samples, sound_step_samples * sizeof(int16_t)); }
static void sdl_clear() { SDL_ClearQueuedAudio(device); }
static const sound_device sdl_queue = {sdl_queued, sdl_push, sdl_clear};

void queue_step_audio(const int16_t* samples)
{
    const long long step = next_sound_step();
    if (!settled && SDL_SemTryWait(opened) == 0)
        take_opened();
    if (device == 0)
        return;
    static int16_t out[sound_step_samples];
    heard_step_sound(step, samples, out);
    queue_sound_step(sdl_queue, out, step);
}

// The closing thread: the queue's steps told to the probe, the device
// closed (which waits for SDL's audio thread) and SDL's audio ended; posted
// on closed when it is done.
static SDL_sem* closed = nullptr;

static int close_device(void*)
{
    tell_sound_held(sdl_queue);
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
