// winmm's waveOut fed one step a buffer from a ring of buffers, held as
// common/sound_queue.h says: the buffers waiting are what it holds, and a
// reset drops them. With no buffer left the device is silent, never
// repeating.
//
// A sound device that stops answering (under Wine, a sound server stopped
// or gone) holds every waveOut call for good, the open, the writes and the
// reset among them. So the device lives on a thread of its own: the game
// hands it each step's samples through a mailbox and never waits on it, but
// a second for the open and a second for the close.
#include "win32/audio.h"
#include "common/probe.h"

#include "common/sound_queue.h"
#include "game/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

// Buffers for the most the queue holds (sound_most_steps + 1), and two more.
constexpr int ring = 8;

// How long the game waits for the device to open, and to close.
constexpr DWORD open_wait_ms = 1000;
constexpr DWORD close_wait_ms = 1000;

// The device thread's own: the device and its ring of buffers.
static HWAVEOUT device = nullptr;
static WAVEHDR headers[ring];
static int16_t buffers[ring][sound_step_samples];
static int next_buffer = 0;

// The game's own.
static HANDLE thread = nullptr;
static bool said_unanswered = false;

// The mailbox, under its lock: the steps handed over and not yet taken by
// the device thread (their samples scaled, oldest first), and the ask to
// close. wake is set when there is something; opened is set by the thread
// once the device is open or has failed (open_result then says which), and
// closed once it is closed.
constexpr int mailbox_steps = sound_most_steps + 1;
static CRITICAL_SECTION mailbox;
static int16_t handed[mailbox_steps][sound_step_samples];
static long long handed_steps[mailbox_steps];
static int handed_count = 0;
static bool close_asked = false;
static HANDLE wake = nullptr, opened = nullptr, closed = nullptr;
static volatile LONG open_result = -1; // -1 while opening, then the MMRESULT

// The device as the queue drives it: the buffers written and not yet played
// (each whole, as waveOut does not tell how much of one has played), a step
// written into the next buffer, and a reset, which brings every waiting
// buffer back done.
static long waveout_queued()
{
    long n = 0;
    for (const WAVEHDR& h : headers)
        n += (h.dwFlags & WHDR_DONE) == 0;
    return n * sound_step_samples;
}

static void waveout_push(const int16_t* samples)
{
    WAVEHDR& h = headers[next_buffer];
    std::memcpy(buffers[next_buffer], samples, sizeof buffers[next_buffer]);
    h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    waveOutWrite(device, &h, sizeof h);
    next_buffer = (next_buffer + 1) % ring;
}

static void waveout_reset() { waveOutReset(device); }

static const sound_device waveout = {waveout_queued, waveout_push, waveout_reset};

// Opens the default wave device for 48,000 Hz stereo 16-bit with its ring
// of buffers prepared; the MMRESULT.
static MMRESULT open_device()
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = sound_rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = sound_rate * 4;
    const MMRESULT result = waveOutGetNumDevs() == 0
                                ? MMSYSERR_BADDEVICEID
                                : waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        device = nullptr;
        return result;
    }
    for (int k = 0; k < ring; ++k) {
        headers[k] = WAVEHDR{};
        headers[k].lpData = reinterpret_cast<LPSTR>(buffers[k]);
        headers[k].dwBufferLength = sizeof buffers[k];
        waveOutPrepareHeader(device, &headers[k], sizeof headers[k]);
        headers[k].dwFlags |= WHDR_DONE; // free until written
    }
    return result;
}

static void close_device()
{
    tell_sound_held(waveout);
    waveOutReset(device);
    for (WAVEHDR& h : headers)
        waveOutUnprepareHeader(device, &h, sizeof h);
    waveOutClose(device);
    device = nullptr;
}

// The device thread: opens the device, then plays what the mailbox hands
// over until the close is asked, and closes it. Without a device it says so
// (when the game has stopped waiting for it) and ends.
static DWORD WINAPI device_thread(void*)
{
    const MMRESULT result = open_device();
    InterlockedExchange(&open_result, static_cast<LONG>(result));
    SetEvent(opened);
    if (result != MMSYSERR_NOERROR)
        return 0;
    static int16_t samples[mailbox_steps][sound_step_samples];
    long long steps[mailbox_steps];
    for (;;) {
        WaitForSingleObject(wake, INFINITE);
        EnterCriticalSection(&mailbox);
        const int count = handed_count;
        std::memcpy(samples, handed, sizeof handed[0] * static_cast<size_t>(count));
        std::memcpy(steps, handed_steps, sizeof handed_steps[0] * static_cast<size_t>(count));
        handed_count = 0;
        const bool closing = close_asked;
        LeaveCriticalSection(&mailbox);
        for (int k = 0; k < count; ++k)
            queue_sound_step(waveout, samples[k], steps[k]);
        if (closing)
            break;
    }
    close_device();
    SetEvent(closed);
    return 0;
}

// The line of a device that did not answer in the time it was given.
static void unanswered(const char* meanwhile)
{
    std::fprintf(stderr, "vantor: the sound device has not answered in 1 s: %s\n", meanwhile);
    said_unanswered = true;
}

// The line of a device that could not be opened.
static void no_device(LONG result)
{
    std::fprintf(stderr, "vantor: no sound device (waveOut error %u): playing without sound\n",
                 static_cast<unsigned>(result));
}

void open_audio(int volume)
{
    set_sound_volume(volume);
    InitializeCriticalSection(&mailbox);
    wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (wake && opened && closed)
        thread = CreateThread(nullptr, 0, device_thread, nullptr, 0, nullptr);
    if (!thread) {
        no_device(static_cast<LONG>(MMSYSERR_NOMEM));
        return;
    }
    if (WaitForSingleObject(opened, open_wait_ms) != WAIT_OBJECT_0)
        unanswered("playing without sound until it does");
    else if (open_result != MMSYSERR_NOERROR)
        no_device(open_result);
}

// Whether the device is open and playing; a late open's failure is said here.
static bool playing()
{
    static bool told = false;
    const LONG result = thread ? open_result : -1;
    if (result > 0 && !told && said_unanswered) {
        no_device(result);
        told = true;
    }
    return result == MMSYSERR_NOERROR;
}

void queue_step_audio(const int16_t* samples)
{
    const long long step = next_sound_step();
    if (!playing())
        return;
    static int16_t heard[sound_step_samples];
    heard_step_sound(step, samples, heard);
    EnterCriticalSection(&mailbox);
    // A device thread that took nothing of the last steps is held by the
    // device: the oldest step handed over gives way, as a reset drops it.
    if (handed_count == mailbox_steps) {
        probe_sound_dropped(handed_steps[0]);
        std::memmove(handed[0], handed[1], sizeof handed[0] * (mailbox_steps - 1));
        std::memmove(handed_steps, handed_steps + 1, sizeof handed_steps[0] * (mailbox_steps - 1));
        --handed_count;
    }
    std::memcpy(handed[handed_count], heard, sizeof heard);
    handed_steps[handed_count++] = step;
    LeaveCriticalSection(&mailbox);
    SetEvent(wake);
}

bool close_audio()
{
    if (!thread)
        return true;
    if (WaitForSingleObject(opened, 0) != WAIT_OBJECT_0) {
        unanswered("ending without it");
        return false;
    }
    if (open_result == MMSYSERR_NOERROR) {
        EnterCriticalSection(&mailbox);
        close_asked = true;
        LeaveCriticalSection(&mailbox);
        SetEvent(wake);
        if (WaitForSingleObject(closed, close_wait_ms) != WAIT_OBJECT_0) {
            unanswered("ending without it");
            return false;
        }
    }
    WaitForSingleObject(thread, INFINITE); // it has ended, or is about to
    CloseHandle(thread);
    thread = nullptr;
    return true;
}
