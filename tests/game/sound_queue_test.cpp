// The sound queue on a device of the test's own, which plays as many samples
// as each case says between steps: what the device holds after each step,
// when silence goes ahead, which steps a clear or a close drops (as the
// probe is told them), and the mute key and the volume on the way.
#include "common/actions.h"
#include "common/sound_queue.h"
#include "game/sound.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// The probe's reports, as a test build's probe gets them.
static std::vector<long long> probed_steps, probed_volumes, dropped_steps;
static const int16_t* probed_samples = nullptr;

void probe_sound(long long step, const int16_t* samples, int volume)
{
    probed_samples = samples;
    probed_steps.push_back(step);
    probed_volumes.push_back(volume);
}

void probe_sound_dropped(long long step) { dropped_steps.push_back(step); }

namespace {

// The fake device: the steps it holds, oldest first, each as the value all
// its samples have (a step's number, 0 for silence) and how many of them are
// still to play. A device that counts whole steps (as waveOut does) counts a
// step it has begun for all of it.
struct held_step {
    int16_t value;
    long left;
};
std::deque<held_step> held;
bool counts_whole = false;
std::vector<std::string> faults; // what the queue did that no device allows

long fake_queued()
{
    long n = 0;
    for (const held_step& s : held)
        n += counts_whole ? sound_step_samples : s.left;
    return n;
}

void fake_push(const int16_t* samples)
{
    for (int k = 1; k < sound_step_samples; ++k)
        if (samples[k] != samples[0])
            faults.push_back("a step pushed with samples not its own");
    held.push_back({samples[0], sound_step_samples});
}

void fake_clear() { held.clear(); }

const sound_device fake = {fake_queued, fake_push, fake_clear};
const sound_device deep_fake = {fake_queued, fake_push, fake_clear, 6, 10};

// The device plays n samples.
void play(long n)
{
    while (n > 0 && !held.empty()) {
        const long taken = std::min(n, held.front().left);
        held.front().left -= taken;
        n -= taken;
        if (held.front().left == 0)
            held.pop_front();
    }
}

// What the device holds, as the values of its steps ("0 0 1"), a begun one
// marked with a '.' after it ("1. 2").
std::string holding()
{
    std::string text;
    for (const held_step& s : held)
        text += (text.empty() ? "" : " ") + std::to_string(s.value) + (s.left < sound_step_samples ? "." : "");
    return text;
}

std::string listed(const std::vector<long long>& steps)
{
    std::string text;
    for (long long s : steps)
        text += (text.empty() ? "" : " ") + std::to_string(s);
    return text;
}

// One thing a case does: 's' queues the next step (numbered from 1), 'p'
// has the device play n samples, 'c' closes (the held steps told); after
// each, the device holds what holding says and the probe has been told the
// steps dropped since the last.
struct queue_op {
    char kind;
    long n;
    const char* holding;
    const char* dropped;
};

struct queue_case {
    const char* name;
    bool counts_whole;
    std::vector<queue_op> ops;
    bool deep = false; // on a device held deeper: six steps of silence ahead, ten steps at most
};

constexpr long one = sound_step_samples; // a step's samples

const queue_case queue_cases[] = {
    {"a device keeping pace holds three steps after each",
     false,
     {{'s', 0, "0 0 1", ""},
      {'p', one, "0 1", ""},
      {'s', 0, "0 1 2", ""},
      {'p', one, "1 2", ""},
      {'s', 0, "1 2 3", ""},
      {'p', one, "2 3", ""},
      {'s', 0, "2 3 4", ""}}},
    {"a queue run dry has two steps of silence put ahead of the next",
     false,
     {{'s', 0, "0 0 1", ""}, {'p', 3 * one, "", ""}, {'s', 0, "0 0 2", ""}, {'p', 10 * one, "", ""},
      {'s', 0, "0 0 3", ""}}},
    {"a queue with a sample left is not dry",
     false,
     {{'s', 0, "0 0 1", ""}, {'p', 3 * one - 1, "1.", ""}, {'s', 0, "1. 2", ""}}},
    {"a stalled device: up to five steps held, past them the steps held dropped",
     false,
     {{'s', 0, "0 0 1", ""},
      {'s', 0, "0 0 1 2", ""},
      {'s', 0, "0 0 1 2 3", ""},
      {'s', 0, "0 0 1 2 3 4", ""},
      {'s', 0, "0 0 5", "1 2 3 4"},
      {'s', 0, "0 0 5 6", ""},
      {'s', 0, "0 0 5 6 7", ""},
      {'s', 0, "0 0 5 6 7 8", ""},
      {'s', 0, "0 0 9", "5 6 7 8"}}},
    {"five steps and a sample over are cleared; a step begun is told dropped with the rest",
     false,
     {{'s', 0, "0 0 1", ""},
      {'s', 0, "0 0 1 2", ""},
      {'s', 0, "0 0 1 2 3", ""},
      {'s', 0, "0 0 1 2 3 4", ""},
      {'p', one - 1, "0. 0 1 2 3 4", ""},
      {'s', 0, "0 0 5", "1 2 3 4"},
      {'p', 2 * one + 100, "5.", ""},
      {'s', 0, "5. 6", ""},
      {'s', 0, "5. 6 7", ""},
      {'s', 0, "5. 6 7 8", ""},
      {'s', 0, "5. 6 7 8 9", ""},
      {'s', 0, "5. 6 7 8 9 10", ""},
      {'s', 0, "0 0 11", "5 6 7 8 9 10"}}},
    {"a device that counts a begun step whole (as waveOut) is held the same",
     true,
     {{'s', 0, "0 0 1", ""},
      {'s', 0, "0 0 1 2", ""},
      {'s', 0, "0 0 1 2 3", ""},
      {'p', one / 2, "0. 0 1 2 3", ""},
      {'s', 0, "0. 0 1 2 3 4", ""},
      {'s', 0, "0 0 5", "1 2 3 4"},
      {'p', 3 * one - 1, "5.", ""},
      {'s', 0, "5. 6", ""}}},
    {"a deeper device has its own steps of silence put ahead after a run-dry",
     false,
     {{'s', 0, "0 0 0 0 0 0 1", ""},
      {'p', 5 * one, "0 1", ""},
      {'s', 0, "0 1 2", ""},
      {'p', 3 * one, "", ""},
      {'s', 0, "0 0 0 0 0 0 3", ""}},
     true},
    {"a deeper device holds up to its own most steps, past them the steps held dropped",
     false,
     {{'s', 0, "0 0 0 0 0 0 1", ""},
      {'s', 0, "0 0 0 0 0 0 1 2", ""},
      {'s', 0, "0 0 0 0 0 0 1 2 3", ""},
      {'s', 0, "0 0 0 0 0 0 1 2 3 4", ""},
      {'s', 0, "0 0 0 0 0 0 1 2 3 4 5", ""},
      {'p', one - 1, "0. 0 0 0 0 0 1 2 3 4 5", ""},
      {'s', 0, "0 0 0 0 0 0 6", "1 2 3 4 5"},
      {'c', 0, "0 0 0 0 0 0 6", "6"}},
     true},
    {"a close tells the steps held, oldest first, a begun one among them",
     false,
     {{'s', 0, "0 0 1", ""}, {'s', 0, "0 0 1 2", ""}, {'p', 2 * one + 5, "1. 2", ""}, {'c', 0, "1. 2", "1 2"}}},
    {"a close tells only the steps still held, and nothing once all played",
     false,
     {{'s', 0, "0 0 1", ""},
      {'s', 0, "0 0 1 2", ""},
      {'p', 3 * one, "2", ""},
      {'c', 0, "2", "2"},
      {'p', one, "", ""},
      {'c', 0, "", ""}}},
};

TEST(SoundQueue, HeldAndDroppedAsTheDevicePlays)
{
    for (const queue_case& c : queue_cases) {
        SCOPED_TRACE(c.name);
        held.clear();
        counts_whole = c.counts_whole;
        faults.clear();
        dropped_steps.clear();
        long long next = 0;
        for (const queue_op& op : c.ops) {
            SCOPED_TRACE(std::string(1, op.kind) + " " + std::to_string(op.n) + " -> " + op.holding);
            if (op.kind == 's') {
                ++next;
                std::vector<int16_t> samples(sound_step_samples, static_cast<int16_t>(next));
                queue_sound_step(c.deep ? deep_fake : fake, samples.data(), next);
            } else if (op.kind == 'p') {
                play(op.n);
            } else {
                tell_sound_held(c.deep ? deep_fake : fake);
            }
            EXPECT_EQ(holding(), op.holding);
            EXPECT_EQ(listed(dropped_steps), op.dropped);
            dropped_steps.clear();
        }
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
}

// The mute key's presses since the last step (each note_mute_press) against
// whether that step is heard; the presses are taken at the step.
TEST(SoundQueue, MutePressesTakenAtTheStep)
{
    struct mute_case {
        int presses;
        bool heard;
    };
    const mute_case cases[] = {{0, true}, {1, false}, {0, false}, {2, false}, {1, true}, {3, false}, {1, true}};
    set_sound_volume(100);
    std::vector<int16_t> mixed(sound_step_samples, 1000), out(sound_step_samples);
    long long last = next_sound_step();
    for (const mute_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.presses) + " presses");
        for (int k = 0; k < c.presses; ++k)
            note_mute_press();
        const long long step = next_sound_step();
        EXPECT_EQ(step, last + 1) << "every step counted, one at a time";
        last = step;
        EXPECT_FALSE(take_mute_press()) << "the presses are all taken by the step";
        probed_steps.clear();
        probed_volumes.clear();
        heard_step_sound(step, mixed.data(), out.data());
        EXPECT_EQ(listed(probed_steps), std::to_string(step));
        EXPECT_EQ(listed(probed_volumes), c.heard ? "100" : "0");
        EXPECT_EQ(out[0], c.heard ? 1000 : 0);
    }
}

// The volume set at the open against the samples heard, and the probe told
// the step as mixed with the volume it is heard at; M silences any volume.
TEST(SoundQueue, VolumeScalesTheStepHeard)
{
    std::vector<int16_t> mixed(sound_step_samples), out(sound_step_samples), want(sound_step_samples);
    for (int k = 0; k < sound_step_samples; ++k)
        mixed[k] = static_cast<int16_t>(k * 37 - 30000);
    for (int volume : {100, 50, 1, 0}) {
        for (bool mute : {false, true}) {
            SCOPED_TRACE("volume " + std::to_string(volume) + (mute ? ", muted" : ""));
            set_sound_volume(volume);
            if (mute)
                toggle_mute();
            probed_volumes.clear();
            heard_step_sound(7, mixed.data(), out.data());
            if (mute)
                toggle_mute();
            const int heard_at = mute ? 0 : volume;
            scale_sound(mixed.data(), want.data(), sound_step_samples, heard_at);
            EXPECT_EQ(out, want);
            EXPECT_EQ(listed(probed_volumes), std::to_string(heard_at));
            EXPECT_EQ(probed_samples, mixed.data()) << "the probe is told the step as mixed, not as heard";
        }
    }
    set_sound_volume(100);
}

} // namespace
