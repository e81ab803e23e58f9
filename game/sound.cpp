// The mixer and the game's effects. Every effect is one voice of the same
// kind: two oscillators (square, triangle or saw) with a pitch sweep and an
// arpeggio, and low-passed noise with a closing filter, under an envelope of a
// short attack, an exponential decay and a fade at the end. The thrust has a
// voice of its own that sounds while the ship thrusts. A limiter on the sum
// keeps the peaks at or below -1 dBFS; clamping to 16 bits only backs it up.
#include "game/sound.h"

#include "game/state.h"
#include "math/convert.h"

#include <algorithm>

namespace {

constexpr int block = sound_block; // envelopes, pitch and filter move once a block
constexpr int end_fade = 256;      // samples of the linear fade ending a voice
static_assert(sound_step_frames % block == 0, "a step is whole blocks");

// One effect's recipe. Multipliers are Q16 (65536 = 1) and apply once a block.
struct effect {
    sound_wave wave1, wave2;
    int freq;             // Hz of the first oscillator
    int ratio2;           // the second oscillator's frequency over the first's, Q16
    int mix1, mix2, mix_noise; // parts of 256
    int noise_lp;         // the noise's one-pole low-pass at the start, of 65536 (65536: open)
    int lp_close;         // the low-pass's multiplier
    int sweep;            // the pitch's multiplier
    int attack;           // samples from silence to the peak
    int decay;            // the envelope's multiplier after the attack
    int length;           // samples in all, whole blocks
    int level;            // peak amplitude before the place's gain
    int note_length;      // samples a note of the arpeggio, 0 for one note
    signed char notes[8]; // semitones above freq, one a note
};

// The recipes, in sound_cue order (the thrust's place holds no recipe).
// Sweeps and decays are worked out from the effect's length: a shot falls
// from 1500 Hz to 420 Hz and by 30 dB over its 110 ms, and so on.
const effect effects[sound_cue_count] = {
    // ship's shot: a bright falling zap of two squares slightly apart
    {wave_square, wave_square, 1500, 65995, 150, 106, 0, 0, 65536, 65032, 64, 64178, 5280, 9000, 0, {0}},
    // vantor's shot: a lower zap, a triangle an octave under it
    {wave_square, wave_triangle, 720, 32768, 160, 96, 0, 0, 65536, 65240, 64, 64538, 7200, 7000, 0, {0}},
    // base's shot: a heavy falling saw with a dark noise under it
    {wave_saw, wave_square, 320, 32768, 120, 80, 56, 40 * 256, 65536, 65305, 64, 64910, 11520, 9000, 0, {0}},
    // hit on the ship: a crunch of bright noise over a low buzz
    {wave_square, wave_square, 190, 92406, 70, 50, 136, 200 * 256, 65274, 65417, 32, 64637, 9600, 11000, 0, {0}},
    // hit on a vantor: a short metallic clink of two squares far from harmonic
    {wave_square, wave_square, 1250, 93913, 128, 96, 32, 256 * 256, 65536, 65506, 32, 63338, 4320, 6000, 0, {0}},
    // hit on a base: a lower clank with some noise
    {wave_square, wave_square, 520, 93625, 100, 80, 76, 120 * 256, 65536, 65507, 32, 64414, 7680, 7500, 0, {0}},
    // vantor destroyed: an explosion of closing noise over a falling thump
    {wave_triangle, wave_none, 150, 0, 80, 0, 176, 150 * 256, 65364, 65446, 64, 65222, 30720, 14000, 0, {0}},
    // base destroyed: a longer, deeper explosion
    {wave_triangle, wave_none, 90, 0, 80, 0, 176, 110 * 256, 65451, 65498, 96, 65386, 64320, 16000, 0, {0}},
    // ship destroyed: an explosion with a long falling wail
    {wave_square, wave_none, 420, 0, 106, 0, 150, 190 * 256, 65419, 65455, 64, 65353, 52800, 15000, 0, {0}},
    // repair: a rising chime of three triangle notes
    {wave_triangle, wave_triangle, 880, 131072, 180, 76, 0, 0, 65536, 65536, 64, 63069, 5760, 5000, 1920, {0, 7, 12}},
    // thrust: its own voice below
    {wave_none, wave_none, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}},
    // new game: a rising arpeggio of four notes
    {wave_square, wave_triangle, 523, 32768, 140, 116, 0, 0, 65536, 65536, 64, 64538, 17280, 7000, 4320, {0, 4, 7, 12}},
    // congratulation: a fanfare of eight notes up two octaves
    {wave_square, wave_triangle, 523, 131072, 130, 126, 0, 0, 65536, 65536, 64, 64854, 42240, 8000, 5280,
     {0, 4, 7, 12, 7, 12, 16, 24}},
};

// 2^(k/12) in Q16 for k from 0 to 24.
const int semitones[25] = {65536,  69433,  73562,  77936,  82570,  87480,  92682,  98193,  104032,
                           110218, 116772, 123715, 131072, 138866, 147123, 155872, 165140, 174960,
                           185364, 196386, 208064, 220436, 233544, 247431, 262144};

struct voice {
    const effect* fx; // null when the voice is free
    int age;          // samples played
    int note, in_note; // the arpeggio's note and the samples played of it
    uint32_t base_step; // the first oscillator's phase step before the arpeggio
    uint32_t phase1, phase2, step1, step2;
    int lp_coef;      // the noise low-pass, of 65536
    int lp;           // the low-pass's state
    int noise_at;     // the voice's place in the noise table
    int decay_env;    // the decay since the note's start, Q16
    int amp;          // the amplitude now
    int gain_l, gain_r; // the place's gain of each side, of 256
};

// The thrust's voice: its level moves toward on or off a little each sample,
// and its pan glides over a step, so it never jumps between steps.
struct thrust_voice {
    int amp;
    int gain_l, gain_r; // of 65536 times 256, gliding
    int lp1, lp2, lp3;  // the filters' states
    int last;           // the last point drawn
    int noise_at;       // the voice's place in the noise table
};

constexpr int thrust_level = 7000;
constexpr int thrust_ramp = 480; // samples from silence to the full level (10 ms)

constexpr int cue_slots = 256;
struct cue_note {
    sound_cue cue;
    bool placed;
    int x, y; // map place, whole cells
};

struct sound_state {
    voice voices[sound_voices];
    thrust_voice thrust;
    uint32_t noise;
    int limit_gain; // the limiter's gain, Q16
    int noise_at;   // where the next voice starts reading the noise table
    bool congratulated; // the last step cued the congratulation
    int cue_count;
    cue_note cues[cue_slots];
};

// The state a program starts with: silence, the noise generator seeded.
sound_state fresh_state()
{
    sound_state s = {};
    s.noise = 0x2545F491u;
    s.limit_gain = 65536;
    return s;
}

sound_state state = fresh_state();

// The next value of the noise generator (xorshift32), as -4096..4095.
int next_noise()
{
    uint32_t x = state.noise;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state.noise = x;
    return static_cast<int>(x >> 19) - 4096;
}

// White noise for the effects, read by each voice from a place of its own:
// 65,536 values of the generator, made once (1.4 s before it repeats).
constexpr int noise_table_size = 65536;
static_assert((noise_table_size & (noise_table_size - 1)) == 0, "a power of two, which the thrust reads round");
int16_t noise_table[noise_table_size];

// The noise table from the generator's start; made once, the first time a
// voice needs it.
const int16_t* effect_noise()
{
    static bool made = false;
    if (!made) {
        const uint32_t kept = state.noise;
        state.noise = 0x9E3779B9u;
        for (int16_t& v : noise_table)
            v = static_cast<int16_t>(next_noise());
        state.noise = kept;
        made = true;
    }
    return noise_table;
}

constexpr int limit_peak = 29000; // just under -1 dBFS (29,204)

// The oscillator's value at phase, -sound_wave_peak..sound_wave_peak, without
// a branch.
template <sound_wave shape> inline int wave(uint32_t phase)
{
    if (shape == wave_square)
        return sound_wave_peak - static_cast<int>(phase >> 31 << 16);
    if (shape == wave_triangle) {
        const int t = static_cast<int>(phase >> 18) - 8192; // -8192..8191
        return sound_wave_peak - 8 * (t < 0 ? -t : t);
    }
    if (shape == wave_saw)
        return static_cast<int>(phase >> 19 << 3) - sound_wave_peak;
    return 0;
}

// block samples of shape from phase on, in a loop the compiler vectorises.
template <sound_wave shape> inline void oscillate(uint32_t phase, uint32_t step, int32_t* out)
{
    for (int s = 0; s < block; ++s)
        out[s] = wave<shape>(phase + static_cast<uint32_t>(s) * step);
}

// The phase step of a frequency in Hz times a Q16 ratio.
uint32_t phase_step(int hz, int ratio)
{
    const uint64_t milli = static_cast<uint64_t>(hz) * static_cast<uint64_t>(ratio) * 1000u >> 16;
    return static_cast<uint32_t>((milli << 32) / (static_cast<uint64_t>(sound_rate) * 1000u));
}

uint32_t times_q16(uint32_t v, int k) { return static_cast<uint32_t>(static_cast<uint64_t>(v) * static_cast<uint32_t>(k) >> 16); }

// Whether a cue is the ship's own (heard at full level wherever the camera
// trails it).
bool ships_own(sound_cue cue)
{
    return cue == cue_ship_shot || cue == cue_ship_hit || cue == cue_ship_destroyed || cue == cue_repair ||
           cue == cue_thrust;
}

// The gain of each side, of 256, for a cue at map (x, y): full over the view,
// from 5/8 at its edge down to nothing 960 cells beyond it (the ship's own
// cues always full); panned by the place's column, never more than 60% away
// from the far side.
void place_gain(const cue_note& c, int& left, int& right)
{
    left = right = 256;
    if (!c.placed)
        return;
    const long long col = static_cast<long long>(c.x) - map_sx, row = static_cast<long long>(c.y) - map_sy;
    const long long off_x = col < 0 ? -col : col > 640 ? col - 640 : 0;
    const long long off_y = row < 0 ? -row : row > 480 ? row - 480 : 0;
    const long long off = off_x > off_y ? off_x : off_y;
    constexpr long long reach = 960;
    long long g = 256;
    if (off > 0 && !ships_own(c.cue))
        g = off >= reach ? 0 : 160 * (reach - off) / reach;
    const long long pan = (col < 0 ? 0 : col > 640 ? 640 : col) - 320; // -320..320
    left = static_cast<int>(g * (320 * 256 - 154 * (pan > 0 ? pan : 0)) / (320 * 256));
    right = static_cast<int>(g * (320 * 256 - 154 * (pan < 0 ? -pan : 0)) / (320 * 256));
}

// How loud a voice is now, for choosing which gives way.
int loudness(const voice& v) { return v.amp * (v.gain_l > v.gain_r ? v.gain_l : v.gain_r); }

// Starts effect fx with the given gains in a free voice, or in place of the
// quietest voice (the oldest of equals) when that one is quieter than fx's
// peak; otherwise the cue is not heard.
void start_voice(const effect& fx, int left, int right)
{
    int pick = -1;
    for (int i = 0; i < sound_voices && pick < 0; ++i)
        if (!state.voices[i].fx)
            pick = i;
    if (pick < 0) {
        for (int i = 0; i < sound_voices; ++i) {
            const voice& v = state.voices[i];
            if (pick < 0 || loudness(v) < loudness(state.voices[pick]) ||
                (loudness(v) == loudness(state.voices[pick]) && v.age > state.voices[pick].age))
                pick = i;
        }
        if (loudness(state.voices[pick]) >= fx.level * (left > right ? left : right))
            return;
    }
    voice& v = state.voices[pick];
    v.fx = &fx;
    v.age = 0;
    v.note = v.in_note = 0;
    v.base_step = phase_step(fx.freq, 65536);
    v.phase1 = v.phase2 = 0;
    v.lp_coef = fx.noise_lp;
    v.lp = 0;
    v.noise_at = state.noise_at;
    state.noise_at = (state.noise_at + 385 * block) % noise_table_size; // whole blocks
    v.decay_env = 65536;
    v.amp = 0;
    v.gain_l = left;
    v.gain_r = right;
}

// The amplitude voice v aims at by the end of the block starting at its age,
// and its oscillators' steps for that block.
int block_target(voice& v)
{
    const effect& fx = *v.fx;
    const int note = v.note, in_note = v.in_note;
    if (in_note == 0)
        v.decay_env = 65536;
    uint32_t step = v.base_step;
    if (fx.note_length > 0 && note < 8)
        step = times_q16(step, semitones[fx.notes[note] < 0 ? 0 : fx.notes[note] > 24 ? 24 : fx.notes[note]]);
    v.step1 = step;
    v.step2 = times_q16(step, fx.ratio2);
    v.base_step = times_q16(v.base_step, fx.sweep);
    v.lp_coef = static_cast<int>(static_cast<int64_t>(v.lp_coef) * fx.lp_close >> 16);
    if (v.lp_coef < 256)
        v.lp_coef = 256;
    const int end = in_note + block;
    int env;
    if (end <= fx.attack) {
        env = static_cast<int>(static_cast<int64_t>(end) * 65536 / fx.attack);
    } else {
        v.decay_env = static_cast<int>(static_cast<int64_t>(v.decay_env) * fx.decay >> 16);
        env = v.decay_env;
    }
    const int left = fx.length - (v.age + block);
    if (left < end_fade)
        env = static_cast<int>(static_cast<int64_t>(env) * (left < 0 ? 0 : left) / end_fade);
    v.in_note = in_note + block;
    if (fx.note_length > 0 && v.in_note >= fx.note_length) {
        v.in_note = 0;
        ++v.note;
    }
    return static_cast<int>(static_cast<int64_t>(fx.level) * env >> 16);
}

// Adds block samples of voice v, its amplitude going from amp by amp_step a
// sample, into mix (32 bits; the left samples, the right ones a step's
// frames further on), with its noise or not.
template <bool noisy> inline __attribute__((always_inline)) void render_block(voice& v, int amp, int amp_step, int32_t* mix)
{
    const effect& fx = *v.fx;
    const int m1 = fx.mix1, m2 = fx.mix2;
    int32_t o1[block], o2[block], w[block];
    oscillator_routine(fx.wave1, v.phase1 + v.step1, v.step1, o1);
    oscillator_routine(fx.wave2, v.phase2 + v.step2, v.step2, o2);
    for (int s = 0; s < block; ++s)
        w[s] = (o1[s] * m1 + o2[s] * m2) >> 11;
    if (noisy) {
        const int mn = fx.mix_noise, coef = v.lp_coef >> 8;
        const int16_t* noise = effect_noise() + v.noise_at;
        int lp = v.lp;
        for (int s = 0; s < block; ++s) {
            lp += (noise[s] - lp) * coef >> 8;
            w[s] += lp * mn >> 8;
        }
        v.lp = lp;
        v.noise_at = (v.noise_at + block) % noise_table_size;
    }
    // Each side's amplitude, the place's gain taken in, ramps over the block.
    const int left = amp * v.gain_l >> 8, left_step = amp_step * v.gain_l >> 8;
    const int right = amp * v.gain_r >> 8, right_step = amp_step * v.gain_r >> 8;
    for (int s = 0; s < block; ++s) {
        mix[s] += w[s] * (left + (s + 1) * left_step) >> 12;
        mix[sound_step_frames + s] += w[s] * (right + (s + 1) * right_step) >> 12;
    }
    v.phase1 += static_cast<uint32_t>(block) * v.step1;
    v.phase2 += static_cast<uint32_t>(block) * v.step2;
}

// Adds block samples of voice v into mix and moves it on a block. This, the
// thrust and the limiter are built for the wider vector instruction sets
// too, the best picked when the program loads (as the map view's rows are).
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void play_voice_block(voice& v, int32_t* mix)
{
    const effect& fx = *v.fx;
    const int target = block_target(v);
    const int amp_step = (target - v.amp) / block;
    if (fx.mix_noise != 0)
        render_block<true>(v, v.amp, amp_step, mix);
    else
        render_block<false>(v, v.amp, amp_step, mix);
    v.amp = target;
    v.age += block;
    if (v.age >= fx.length)
        v.fx = nullptr;
}

// Adds the thrust's step into mix: on (with the gains of the ship's place)
// or off, reached a little each sample from where the last step left it.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void play_thrust(bool on, int left, int right, int32_t* mix)
{
    thrust_voice& t = state.thrust;
    if (!on && t.amp == 0)
        return;
    // A deep roar: noise through two low-passes, with a hiss of a third
    // brighter one above it, filtered at a quarter of the rate (all of it
    // lies far below that rate's limit) and drawn between those points.
    constexpr int quarter = sound_step_frames / 4;
    const int16_t* noise = effect_noise();
    int points[quarter + 1];
    points[0] = t.last;
    for (int q = 0; q < quarter; ++q) {
        const int n = noise[(t.noise_at + q) & (noise_table_size - 1)];
        t.lp1 += (n - t.lp1) * 71 >> 8;
        t.lp2 += (t.lp1 - t.lp2) * 71 >> 8;
        t.lp3 += (n - t.lp3) * 211 >> 8;
        const int w = t.lp2 * 2 + (t.lp3 - t.lp1) / 3;
        points[q + 1] = w > 4096 ? 4096 : w < -4096 ? -4096 : w;
    }
    t.last = points[quarter];
    t.noise_at = (t.noise_at + quarter) % noise_table_size;
    const int target_l = on ? left * 65536 : t.gain_l, target_r = on ? right * 65536 : t.gain_r;
    const int glide_l = (target_l - t.gain_l) / sound_step_frames, glide_r = (target_r - t.gain_r) / sound_step_frames;
    const int ramp = (on ? 1 : -1) * (thrust_level / thrust_ramp);
    const int amp0 = t.amp, gain_l0 = t.gain_l, gain_r0 = t.gain_r;
    for (int s = 0; s < sound_step_frames; ++s) {
        const int a = amp0 + (s + 1) * ramp;
        const int amp = a < 0 ? 0 : a > thrust_level ? thrust_level : a;
        const int q = s >> 2, k = (s & 3) + 1;
        const int w = points[q] + ((points[q + 1] - points[q]) * k >> 2);
        const int out = w * amp >> 12;
        mix[s] += out * ((gain_l0 + (s + 1) * glide_l) >> 8) >> 16;
        mix[sound_step_frames + s] += out * ((gain_r0 + (s + 1) * glide_r) >> 8) >> 16;
    }
    const int a = amp0 + sound_step_frames * ramp;
    t.amp = a < 0 ? 0 : a > thrust_level ? thrust_level : a;
    t.gain_l = on ? target_l : gain_l0 + sound_step_frames * glide_l;
    t.gain_r = on ? target_r : gain_r0 + sound_step_frames * glide_r;
}

// The limiter over mix (left, then right) into out (interleaved), a block at
// a time: each block's gain is the one that keeps its peak at limit_peak, or
// the last block's a little nearer to 1 (back to 1 over about 40 ms),
// whichever is less.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void limit(const int32_t* mix, int16_t* out)
{
    const int32_t* right = mix + sound_step_frames;
    for (int b = 0; b < sound_step_frames; b += block) {
        int peak = 0;
        for (int k = b; k < b + block; ++k)
            peak = std::max(peak, std::max(mix[k] < 0 ? -mix[k] : mix[k], right[k] < 0 ? -right[k] : right[k]));
        int gain = state.limit_gain + ((65536 - state.limit_gain + 63) >> 6);
        if (static_cast<int64_t>(peak) * gain > static_cast<int64_t>(limit_peak) * 65536)
            gain = static_cast<int>(static_cast<int64_t>(limit_peak) * 65536 / peak);
        state.limit_gain = gain;
        if (gain == 65536) {
            for (int k = b; k < b + block; ++k) {
                out[2 * k] = static_cast<int16_t>(mix[k]);
                out[2 * k + 1] = static_cast<int16_t>(right[k]);
            }
            continue;
        }
        for (int k = b; k < b + block; ++k)
            for (int c = 0; c < 2; ++c) {
                int64_t v = static_cast<int64_t>(c == 0 ? mix[k] : right[k]) * gain >> 16;
                v = v > 32767 ? 32767 : v < -32767 ? -32767 : v;
                out[2 * k + c] = static_cast<int16_t>(v);
            }
    }
}

} // namespace

void cue_sound(sound_cue cue, float x, float y)
{
    if (state.cue_count < cue_slots)
        state.cues[state.cue_count++] = cue_note{cue, true, trunc_int(x), trunc_int(y)};
}

void cue_sound(sound_cue cue)
{
    if (state.cue_count < cue_slots)
        state.cues[state.cue_count++] = cue_note{cue, false, 0, 0};
}

void clear_sound_cues() { state.cue_count = 0; }

void mix_step_sound(int16_t* out)
{
    // Cues of one kind in a step sound once, as loud on each side as the
    // loudest of them there.
    int left[sound_cue_count] = {}, right[sound_cue_count] = {};
    bool cued[sound_cue_count] = {};
    for (int k = 0; k < state.cue_count; ++k) {
        const cue_note& c = state.cues[k];
        int l = 0, r = 0;
        place_gain(c, l, r);
        cued[c.cue] = true;
        left[c.cue] = l > left[c.cue] ? l : left[c.cue];
        right[c.cue] = r > right[c.cue] ? r : right[c.cue];
    }
    state.cue_count = 0;
    // The congratulation sounds when it appears, not while it stays.
    const bool congratulate = cued[cue_congratulation] && !state.congratulated;
    state.congratulated = cued[cue_congratulation];
    cued[cue_congratulation] = congratulate;
    for (int c = 0; c < sound_cue_count; ++c)
        if (cued[c] && c != cue_thrust && (left[c] > 0 || right[c] > 0))
            start_voice(effects[c], left[c], right[c]);

    static int32_t mix[sound_step_samples];
    for (int32_t& m : mix)
        m = 0;
    bool any = false;
    for (int b = 0; b < sound_step_frames / block; ++b)
        for (voice& v : state.voices)
            if (v.fx) {
                play_voice_block(v, mix + block * b);
                any = true;
            }
    if (cued[cue_thrust] || state.thrust.amp != 0) {
        play_thrust(cued[cue_thrust], left[cue_thrust], right[cue_thrust], mix);
        any = true;
    }
    if (!any) {
        for (int s = 0; s < sound_step_samples; ++s)
            out[s] = 0;
        state.limit_gain = 65536;
        return;
    }
    limit(mix, out);
}

void reset_sound() { state = fresh_state(); }

#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void game_oscillator(sound_wave shape, uint32_t phase, uint32_t step, int32_t* out)
{
    switch (shape) {
    case wave_square:
        oscillate<wave_square>(phase, step, out);
        break;
    case wave_triangle:
        oscillate<wave_triangle>(phase, step, out);
        break;
    case wave_saw:
        oscillate<wave_saw>(phase, step, out);
        break;
    default:
        oscillate<wave_none>(phase, step, out);
        break;
    }
}

void (*oscillator_routine)(sound_wave shape, uint32_t phase, uint32_t step, int32_t* out) = game_oscillator;

int render_cue_alone(sound_cue cue, bool placed, float x, float y, int times, int every, int16_t* out, int most)
{
    reset_sound();
    int written = 0;
    const int last_cued = times > 0 ? (times - 1) * (every > 0 ? every : 1) : -1;
    for (int k = 0; k < most; ++k) {
        clear_sound_cues();
        if (k <= last_cued && k % (every > 0 ? every : 1) == 0) {
            if (placed)
                cue_sound(cue, x, y);
            else
                cue_sound(cue);
        }
        int16_t* step = out + static_cast<long>(k) * sound_step_samples;
        mix_step_sound(step);
        ++written;
        bool quiet = true;
        for (int s = 0; s < sound_step_samples && quiet; ++s)
            quiet = step[s] == 0;
        if (k > last_cued && quiet)
            break;
    }
    reset_sound();
    return written;
}

void scale_sound(const int16_t* in, int16_t* out, int n, int volume)
{
    const int v = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    const int gain = v * v; // of 10,000
    for (int k = 0; k < n; ++k)
        out[k] = static_cast<int16_t>(in[k] * gain / 10000);
}
