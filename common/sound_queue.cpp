// The steps' way to a sound device: counted, scaled by the volume or silent
// while muted, and queued with silence ahead after a run-dry and the backlog
// dropped after a stall; which steps are dropped is remembered here, as no
// device tells it.
#include "common/sound_queue.h"

#include "common/actions.h"
#include "common/probe.h"
#include "game/sound.h"

#include <algorithm>

static int sound_volume = 100;
static bool muted = false;

// The frame steps whose sound has come to next_sound_step.
static long long steps_taken = 0;

// The latest entries queued, each a step long: the frame step's number, 0 for
// silence; recent_next is where the next goes. A device never holds more
// than its most steps + 1 entries.
constexpr long history = sound_deepest_steps + 3;
static long long recent[history];
static long recent_next = 0;

void set_sound_volume(int volume) { sound_volume = volume; }

void toggle_mute() { muted = !muted; }

long long next_sound_step()
{
    while (take_mute_press())
        toggle_mute();
    return ++steps_taken;
}

void heard_step_sound(long long step, const int16_t* samples, int16_t* out)
{
    const int volume = muted ? 0 : sound_volume;
    probe_sound(step, samples, volume);
    scale_sound(samples, out, sound_step_samples, volume);
}

// Puts a step's length of samples on device: frame step number step's, or
// silence (step 0).
static void push_entry(const sound_device& device, const int16_t* samples, long long step)
{
    device.push(samples);
    recent[recent_next] = step;
    recent_next = (recent_next + 1) % history;
}

// Tells the probe the steps among the latest entries that queued samples
// hold some of, oldest first.
static void tell_held(long queued)
{
    const long held = std::min((queued + sound_step_samples - 1) / sound_step_samples, history);
    for (long k = held; k > 0; --k) {
        const long long step = recent[(recent_next + history - k) % history];
        if (step > 0)
            probe_sound_dropped(step);
    }
}

void queue_sound_step(const sound_device& device, const int16_t* samples, long long step)
{
    const long queued = device.queued();
    const bool stalled = queued > static_cast<long>(device.most_steps) * sound_step_samples;
    if (stalled) {
        tell_held(queued);
        device.clear();
    }
    if (queued == 0 || stalled) {
        static const int16_t silence[sound_step_samples] = {};
        for (int k = 0; k < device.lead_steps; ++k)
            push_entry(device, silence, 0);
    }
    push_entry(device, samples, step);
}

void tell_sound_held(const sound_device& device) { tell_held(device.queued()); }
