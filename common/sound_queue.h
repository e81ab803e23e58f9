// How the desktop and Windows games hand each frame step's sound to their
// device: the steps counted, the mute and the volume, and the queue held a
// few steps ahead of the device and never more. The devices themselves (the
// threads that open and close them, and their deadlines) are the front-ends'
// own; each gives the queue three calls on its device.
#pragma once

#include <cstdint>

// The queue is held at about three steps (50 ms), or more for a device that
// takes a longer buffer at a time: when it has run dry (the picture stalled,
// or the game was minimised and took no steps) lead steps of silence go in
// ahead of the new one; when it holds more than most steps (the device
// stalled) the queued, oldest steps are dropped. The device plays silence
// whenever the queue is empty, never a repeat.
constexpr int sound_lead_steps = 2;
constexpr int sound_most_steps = 5;
constexpr int sound_deepest_steps = 12; // the most steps any device's queue holds

// A device as the queue drives it: the samples it holds and has not played
// (a step it has begun counts for what it still holds, or whole where the
// device cannot tell), one step's samples put at its end, and everything it
// holds dropped; and how deep its queue is held.
struct sound_device {
    long (*queued)();
    void (*push)(const int16_t* samples);
    void (*clear)();
    int lead_steps = sound_lead_steps; // steps of silence ahead after a run-dry
    int most_steps = sound_most_steps; // steps held, at most sound_deepest_steps
};

// The volume (0 to 100) the steps are heard at while the sound is on.
void set_sound_volume(int volume);

// M: the sound off, or on again.
void toggle_mute();

// The next frame step's number (1 for the first, as the recording and
// vantor-replay --wav count them), counted whether or not a device plays;
// the mute key's presses (common/actions.h) are taken here.
long long next_sound_step();

// Frame step number step's samples as heard: the probe is told them and the
// volume (0 while muted), and out[sound_step_samples] gets them scaled.
void heard_step_sound(long long step, const int16_t* samples, int16_t* out);

// Queues frame step number step's heard samples on device, the queue held
// as above; which steps a clear drops is told to the probe (common/probe.h). This and
// tell_sound_held may run on a thread of the device's own (one at a time),
// apart from the calls above, which the game's thread makes.
void queue_sound_step(const sound_device& device, const int16_t* samples, long long step);

// Tells the probe the steps device still holds some of, oldest first: the
// ones a close drops, wholly or in part (a part already played is heard).
void tell_sound_held(const sound_device& device);
