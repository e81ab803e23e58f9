// winmm's waveOut fed one step a buffer from a ring of buffers. The device
// is held about three steps (50 ms) ahead: when every buffer has played (the
// picture stalled, or the game was minimised and took no steps) two steps of
// silence go ahead of the new one; when more than five are waiting (the
// device stalled) the waiting, oldest ones are dropped. With no buffer left
// the device is silent, never repeating. Which steps a reset drops is told to
// the probe.
#include "win32/audio.h"
#include "win32/probe.h"

#include "game/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

constexpr int ring = 8;
constexpr int lead_steps = 2;
constexpr int most_steps = 5;

static HWAVEOUT device = nullptr;
static WAVEHDR headers[ring];
static int16_t buffers[ring][sound_step_samples];
static long long buffer_steps[ring]; // the frame step each buffer holds the sound of, 0 for silence
static long long steps_taken = 0;    // the frame steps whose sound has come to queue_step_audio
static int next_buffer = 0;
static int audio_volume = 100;
static bool muted = false;

void open_audio(int volume)
{
    audio_volume = volume;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = sound_rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = sound_rate * 4;
    const MMRESULT opened = waveOutGetNumDevs() == 0
                                ? MMSYSERR_BADDEVICEID
                                : waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (opened != MMSYSERR_NOERROR) {
        device = nullptr;
        std::fprintf(stderr, "vantor: no sound device (waveOut error %u): playing without sound\n",
                     static_cast<unsigned>(opened));
        return;
    }
    for (int k = 0; k < ring; ++k) {
        headers[k] = WAVEHDR{};
        headers[k].lpData = reinterpret_cast<LPSTR>(buffers[k]);
        headers[k].dwBufferLength = sizeof buffers[k];
        waveOutPrepareHeader(device, &headers[k], sizeof headers[k]);
        headers[k].dwFlags |= WHDR_DONE; // free until written
    }
}

// The buffers written and not yet played.
static int waiting()
{
    int n = 0;
    for (const WAVEHDR& h : headers)
        n += (h.dwFlags & WHDR_DONE) == 0;
    return n;
}

// Writes frame step number step's samples (scaled by volume), or silence
// (nullptr, step 0), into the next buffer.
static void write_step(const int16_t* samples, int volume, long long step)
{
    WAVEHDR& h = headers[next_buffer];
    buffer_steps[next_buffer] = step;
    if (samples)
        scale_sound(samples, buffers[next_buffer], sound_step_samples, volume);
    else
        for (int16_t& v : buffers[next_buffer])
            v = 0;
    h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    waveOutWrite(device, &h, sizeof h);
    next_buffer = (next_buffer + 1) % ring;
}

// Tells the probe the steps of the buffers still waiting: the ones a reset
// drops, wholly or in part.
static void report_waiting()
{
    for (int k = 0; k < ring; ++k)
        if ((headers[k].dwFlags & WHDR_DONE) == 0 && buffer_steps[k] > 0)
            probe_sound_dropped(buffer_steps[k]);
}

void queue_step_audio(const int16_t* samples)
{
    const long long step = ++steps_taken;
    if (!device)
        return;
    const int volume = muted ? 0 : audio_volume;
    probe_sound(step, samples, volume);
    int n = waiting();
    if (n > most_steps) {
        report_waiting();
        waveOutReset(device); // every waiting buffer comes back done
        n = 0;
    }
    if (n == 0)
        for (int k = 0; k < lead_steps; ++k)
            write_step(nullptr, 0, 0);
    write_step(samples, volume, step);
}

void toggle_mute() { muted = !muted; }

void close_audio()
{
    if (!device)
        return;
    report_waiting();
    waveOutReset(device);
    for (WAVEHDR& h : headers)
        waveOutUnprepareHeader(device, &h, sizeof h);
    waveOutClose(device);
    device = nullptr;
}
