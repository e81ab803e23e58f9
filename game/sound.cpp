// The mixer and the game's effects. Every effect is one voice of the same
// kind: two band-limited oscillators (square, triangle or saw) with a pitch
// sweep and an arpeggio, and low-passed noise with a closing filter, under an
// envelope of a short attack, an exponential decay and a fade at the end; a
// repeated effect varies a little in pitch and level each time it starts, and
// a voice taken for a new effect fades out over a block. The thrust has a voice
// of its own, from a noise generator that does not come round, that sounds
// while the ship thrusts. A slow high-pass takes any offset off the sum, and a
// limiter keeps its peaks at or below -1 dBFS; clamping to 16 bits only backs
// it up.
#include "game/sound.h"

#include "game/sound_corners.h"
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
    {wave_square, wave_triangle, 720, 32768, 160, 96, 0, 0, 65536, 65240, 64, 64538, 7200, 7600, 0, {0}},
    // base's shot: a heavy falling saw with a dark noise under it
    {wave_saw, wave_square, 320, 32768, 120, 80, 56, 40 * 256, 65536, 65305, 64, 64910, 11520, 10000, 0, {0}},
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
    // repair: a rising chime of three triangle notes of 100 ms
    {wave_triangle, wave_triangle, 880, 131072, 180, 76, 0, 0, 65536, 65536, 64, 64042, 14400, 11000, 4800, {0, 7, 12}},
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
    int level;        // the peak amplitude of this start of the effect
    int amp;          // the amplitude now
    int gain_l, gain_r; // the place's gain of each side, Q16
};

// The thrust's voice: its level moves toward on or off a little each sample,
// and its pan glides over a step, so it never jumps between steps.
struct thrust_voice {
    int amp;
    int gain_l, gain_r; // Q16 times 256, gliding
    int lp1, lp2, lp3;  // the filters' states
    int last;           // the last point drawn
    uint32_t noise;     // its own noise generator's state
};

constexpr int thrust_level = 3200;
constexpr int thrust_ramp = 480; // samples from silence to the full level (10 ms)

constexpr int cue_slots = 256;
struct cue_note {
    sound_cue cue;
    bool placed;
    int x, y; // map place, whole cells
};

struct sound_state {
    voice voices[sound_voices];
    voice fading[sound_voices]; // voices taken for a new effect, fading out over this step's first block
    int fading_count;
    thrust_voice thrust;
    uint32_t vary;  // the generator of each start's pitch and level
    int last_pitch[sound_cue_count]; // the last start's pitch of each effect, of 65536 off its own
    int offset_l, offset_r; // the high-pass's measure of the sum's offset, Q8
    int limit_gain; // the limiter's gain, Q16
    int noise_at;   // where the next voice starts reading the noise table
    bool congratulated; // the last step cued the congratulation
    int cue_count;
    cue_note cues[cue_slots];
};

// The state a program starts with: silence, the generators seeded.
sound_state fresh_state()
{
    sound_state s = {};
    s.thrust.noise = 0x2545F491u;
    s.vary = 0x6C8E9CF5u;
    s.limit_gain = 65536;
    return s;
}

sound_state state = fresh_state();

// The next state of a xorshift32 generator.
uint32_t next_xorshift(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// The next value of a noise generator, as -4096..4095.
int next_noise(uint32_t& x) { return static_cast<int>(next_xorshift(x) >> 19) - 4096; }

// White noise for the effects, read by each voice from a place of its own:
// 65,536 values of a generator, made once (1.4 s before it repeats), less
// their mean, so that the table's values add up to nothing.
constexpr int noise_table_size = 65536;
int16_t noise_table[noise_table_size];

// The noise table; made once, the first time a voice needs it.
const int16_t* effect_noise()
{
    static bool made = false;
    if (!made) {
        uint32_t x = 0x9E3779B9u;
        int sum = 0;
        for (int16_t& v : noise_table) {
            v = static_cast<int16_t>(next_noise(x));
            sum += v;
        }
        // sum = mean * size + rest: the mean off every value, and one more
        // off the first rest of them.
        const int mean = sum >= 0 ? sum / noise_table_size : -((-sum + noise_table_size - 1) / noise_table_size);
        const int rest = sum - mean * noise_table_size;
        for (int k = 0; k < noise_table_size; ++k)
            noise_table[k] = static_cast<int16_t>(noise_table[k] - mean - (k < rest ? 1 : 0));
        made = true;
    }
    return noise_table;
}

constexpr int limit_peak = 29000; // just under -1 dBFS (29,204)

// The naive oscillator's value at phase, -sound_wave_peak..sound_wave_peak,
// without a branch: its corners are sharp.
template <sound_wave shape> inline int wave(uint32_t phase)
{
    if (shape == wave_square)
        return sound_wave_peak - static_cast<int>(phase >> 31 << 16);
    if (shape == wave_triangle) {
        const int t = static_cast<int>(phase >> 15) - 65536;
        return sound_wave_peak - (t < 0 ? -t : t);
    }
    if (shape == wave_saw)
        return static_cast<int>(phase >> 16) - sound_wave_peak;
    return 0;
}

// Adds to out[0..block) the rounding of every corner of shape within
// corner_half samples of the block's samples at phase, phase + step, ...:
// the square jumps by 2 peaks at phase 0 and by -2 at half a cycle, the saw
// by -2 at phase 0; the triangle bends by twice its slope at phase 0 and by
// minus that at half a cycle. A corner's time is reckoned from this block's
// step, the one the block's samples are made with.
template <sound_wave shape>
inline __attribute__((always_inline)) void round_corners(uint32_t phase, uint32_t step, int32_t* out)
{
    constexpr int spacing = shape == wave_saw ? 32 : 31; // log2 of the phase between corners
    constexpr int64_t apart = int64_t{1} << spacing;
    constexpr int taps = 2 * corner_half;
    const int64_t s = step, p0 = phase;
    const int64_t from = p0 - corner_half * s, to = p0 + (block - 1 + corner_half) * s;
    int64_t m = (from >> spacing) + 1;
    if (m * apart >= to)
        return;
    // Q16 samples of phase: a corner lies fewer than block + taps samples
    // after from, so its time times this fits in 63 bits.
    const int64_t per_phase = (int64_t{1} << 48) / s;
    const int bend = static_cast<int>(s >> 16); // twice the triangle's slope a sample is step / 16384
    for (; m * apart < to; ++m) {
        // The corner's time in Q16 samples from sample 0, the first sample at
        // or after it, and how far after it that sample lies.
        const int64_t at = ((m * apart - from) * per_phase >> 32) - corner_half * int64_t{65536};
        const int n = static_cast<int>((at + 65535) >> 16);
        const int frac = static_cast<int>(n * int64_t{65536} - at);
        const int point = frac >> 11, between = frac & 2047;
        const int32_t(&table)[corner_points + 1][taps] = shape == wave_triangle ? corner_bend : corner_jump;
        const int32_t *a = table[point], *b = table[point + 1];
        int r[taps];
        for (int i = 0; i < taps; ++i)
            r[i] = a[i] + ((b[i] - a[i]) * between >> 11);
        if (shape == wave_triangle)
            for (int i = 0; i < taps; ++i)
                r[i] = r[i] * bend >> 14;
        if ((m & 1) != 0 || shape == wave_saw)
            for (int i = 0; i < taps; ++i)
                r[i] = -r[i];
        // The samples it touches, those of the block.
        int32_t* at_sample = out + n - corner_half;
        if (n - corner_half >= 0 && n + corner_half <= block) {
            for (int i = 0; i < taps; ++i)
                at_sample[i] += r[i];
        } else {
            const int first = n - corner_half < 0 ? corner_half - n : 0;
            const int last = n + corner_half > block ? block - n + corner_half : taps;
            for (int i = first; i < last; ++i)
                at_sample[i] += r[i];
        }
    }
}

// A triangle's harmonics fall as the square of their number: below 1,500 Hz
// (a step of 2^27) what folds back lies 50 dB under it, and its bends are
// left sharp.
constexpr uint32_t least_bent_step = uint32_t{1} << 27;

// block samples of shape from phase on: the naive wave in a loop the
// compiler vectorises, then its corners rounded.
template <sound_wave shape>
inline __attribute__((always_inline)) void oscillate(uint32_t phase, uint32_t step, int32_t* out)
{
    for (int s = 0; s < block; ++s)
        out[s] = wave<shape>(phase + static_cast<uint32_t>(s) * step);
    if (shape != wave_none && step != 0 && (shape != wave_triangle || step >= least_bent_step))
        round_corners<shape>(phase, step, out);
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

// Sine, cosine and exponential by their series, for the tables below, which
// the compiler works out (so they are the same wherever the game is built).
constexpr double series_sin(double x)
{
    double term = x, sum = x;
    for (int k = 1; k < 16; ++k) {
        term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}
constexpr double series_cos(double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 16; ++k) {
        term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
        sum += term;
    }
    return sum;
}
constexpr double series_exp(double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 24; ++k) {
        term *= x / k;
        sum += term;
    }
    return sum;
}

// The pan: the left side's gain (Q16) for each column of the view, the right
// side's being the left's of the mirrored column. The sum of the sides'
// powers is the same everywhere: cos(a) -+ sin(a) each side, a from -0.3 at
// the left edge to 0.3 at the right, so that the far side is never less than
// about half the near one, and the centre is full on both.
constexpr int view_columns = 640, view_rows = 480;
struct pan_table {
    int left[view_columns + 1];
};
constexpr pan_table make_pan()
{
    pan_table t{};
    for (int c = 0; c <= view_columns; ++c) {
        const double a = 0.3 * (c - view_columns / 2) / (view_columns / 2);
        t.left[c] = static_cast<int>((series_cos(a) - series_sin(a)) * 65536.0 + 0.5);
    }
    return t;
}
constexpr pan_table pan = make_pan();

// The fall-off beyond the view: the gain halves every fall_half cells
// (Q16, 2^(-k / fall_half) for the cells k past a whole number of halvings),
// so that it falls by 6 dB each fall_half cells without a step; from
// fall_reach cells (-60 dB) nothing is heard.
constexpr int fall_half = 160, fall_reach = 10 * fall_half;
struct fall_table {
    int gain[fall_half];
};
constexpr fall_table make_fall()
{
    fall_table t{};
    for (int k = 0; k < fall_half; ++k)
        t.gain[k] = static_cast<int>(series_exp(-0.6931471805599453 * k / fall_half) * 65536.0 + 0.5);
    return t;
}
constexpr fall_table fall = make_fall();

// The gain of each side, Q16, for a cue at map (x, y): full over the view
// and falling off smoothly beyond it (the ship's own cues always full);
// panned by the place's column at a constant power.
void place_gain(const cue_note& c, int& left, int& right)
{
    left = right = 65536;
    if (!c.placed)
        return;
    const long long col = static_cast<long long>(c.x) - map_sx, row = static_cast<long long>(c.y) - map_sy;
    const long long off_x = col < 0 ? -col : col > view_columns ? col - view_columns : 0;
    const long long off_y = row < 0 ? -row : row > view_rows ? row - view_rows : 0;
    const long long off = off_x > off_y ? off_x : off_y;
    int g = 65536;
    if (off > 0 && !ships_own(c.cue))
        g = off >= fall_reach ? 0 : fall.gain[off % fall_half] >> (off / fall_half);
    const int column = static_cast<int>(col < 0 ? 0 : col > view_columns ? view_columns : col);
    left = static_cast<int>(static_cast<int64_t>(g) * pan.left[column] >> 16);
    right = static_cast<int>(static_cast<int64_t>(g) * pan.left[view_columns - column] >> 16);
}

// How loud a voice is now, for choosing which gives way.
int64_t loudness(const voice& v) { return static_cast<int64_t>(v.amp) * (v.gain_l > v.gain_r ? v.gain_l : v.gain_r); }

// Each start of a repeated effect moves its pitch 1.5 to 3.5 % from the
// last start's, within 2 % of its own, and takes a level within 0.6 dB of its
// own, from the sound's own generator. The new game's arpeggio and the fanfare
// are the same each time.
constexpr int pitch_least = 1000, pitch_most = 2300, pitch_room = 1300; // of 65536
constexpr int level_low = 61166, level_high = 70221;                    // Q16: -0.6 dB and +0.6 dB
bool varies(sound_cue cue) { return cue != cue_new_game && cue != cue_congratulation; }

// Starts the effect of cue with the given gains in a free voice, or in place
// of the quietest voice (the oldest of equals) when that one is quieter than
// the effect's peak, the voice given way fading out over the next block;
// otherwise the cue is not heard.
void start_voice(sound_cue cue, int left, int right)
{
    const effect& fx = effects[cue];
    int pitch = 0, level = fx.level;
    if (varies(cue)) {
        const uint32_t r = next_xorshift(state.vary);
        const int last = state.last_pitch[cue];
        const int room = last >= 0 ? last + pitch_room : pitch_room - last;
        int move = pitch_least + static_cast<int>((r >> 8) % (pitch_most - pitch_least + 1));
        move = move < room ? move : room;
        pitch = last >= 0 ? last - move : last + move;
        level = static_cast<int>(static_cast<int64_t>(fx.level) *
                                     (level_low + static_cast<int>(r & 255) * (level_high - level_low) / 255) >>
                                 16);
    }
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
        if (loudness(state.voices[pick]) >= static_cast<int64_t>(level) * (left > right ? left : right))
            return;
        if (state.voices[pick].amp > 0 && state.fading_count < sound_voices)
            state.fading[state.fading_count++] = state.voices[pick];
    }
    if (varies(cue))
        state.last_pitch[cue] = pitch;
    voice& v = state.voices[pick];
    v.fx = &fx;
    v.age = 0;
    v.note = v.in_note = 0;
    v.base_step = phase_step(fx.freq, 65536 + pitch);
    v.phase1 = v.phase2 = 0;
    v.lp_coef = fx.noise_lp;
    v.lp = 0;
    v.noise_at = state.noise_at;
    state.noise_at = (state.noise_at + 385 * block) % noise_table_size; // whole blocks
    v.decay_env = 65536;
    v.level = level;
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
    return static_cast<int>(static_cast<int64_t>(v.level) * env >> 16);
}

// Block samples of voice v's sound before its envelope and place into w,
// with its noise or not; its oscillators and noise move on a block.
template <bool noisy> inline __attribute__((always_inline)) void voice_wave(voice& v, int32_t* w)
{
    const effect& fx = *v.fx;
    const int m1 = fx.mix1, m2 = fx.mix2;
    int32_t o1[block], o2[block];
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
    v.phase1 += static_cast<uint32_t>(block) * v.step1;
    v.phase2 += static_cast<uint32_t>(block) * v.step2;
}

// Adds block samples of voice v into mix (32 bits; the left samples, the
// right ones a step's frames further on), its amplitude going from amp by
// amp_step a sample, the place's gain taken in.
template <bool noisy> inline __attribute__((always_inline)) void render_block(voice& v, int amp, int amp_step, int32_t* mix)
{
    int32_t w[block];
    voice_wave<noisy>(v, w);
    // The ramp first, then each side's gain, so that a far voice keeps its
    // envelope's shape.
    const int gain_l = v.gain_l, gain_r = v.gain_r;
    for (int s = 0; s < block; ++s) {
        const int a = amp + (s + 1) * amp_step;
        mix[s] += w[s] * (a * gain_l >> 16) >> 12;
        mix[sound_step_frames + s] += w[s] * (a * gain_r >> 16) >> 12;
    }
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

// Adds the last block of a voice given way into mix: its sound going on,
// faded from where it was to nothing at the block's last sample.
void fade_voice_block(voice& v, int32_t* mix)
{
    int32_t w[block];
    if (v.fx->mix_noise != 0)
        voice_wave<true>(v, w);
    else
        voice_wave<false>(v, w);
    const int left = static_cast<int>(static_cast<int64_t>(v.amp) * v.gain_l >> 16);
    const int right = static_cast<int>(static_cast<int64_t>(v.amp) * v.gain_r >> 16);
    for (int s = 0; s < block; ++s) {
        const int rest = block - 1 - s;
        mix[s] += w[s] * (left * rest / block) >> 12;
        mix[sound_step_frames + s] += w[s] * (right * rest / block) >> 12;
    }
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
    // A deep roar: noise of its own generator (which comes round only after
    // days) through two low-passes, with a hiss of a third brighter one above
    // it, filtered at a quarter of the rate (all of it lies far below that
    // rate's limit) and drawn between those points.
    constexpr int quarter = sound_step_frames / 4;
    int points[quarter + 1];
    points[0] = t.last;
    uint32_t noise = t.noise;
    for (int q = 0; q < quarter; ++q) {
        const int n = next_noise(noise);
        t.lp1 += (n - t.lp1) * 71 >> 8;
        t.lp2 += (t.lp1 - t.lp2) * 71 >> 8;
        t.lp3 += (n - t.lp3) * 211 >> 8;
        const int w = t.lp2 * 2 + (t.lp3 - t.lp1) / 3;
        points[q + 1] = w > 4096 ? 4096 : w < -4096 ? -4096 : w;
    }
    t.last = points[quarter];
    t.noise = noise;
    const int target_l = on ? left * 256 : t.gain_l, target_r = on ? right * 256 : t.gain_r;
    const int glide_l = (target_l - t.gain_l) / sound_step_frames, glide_r = (target_r - t.gain_r) / sound_step_frames;
    const int ramp = (on ? 1 : -1) * (thrust_level / thrust_ramp);
    const int amp0 = t.amp, gain_l0 = t.gain_l, gain_r0 = t.gain_r;
    int drawn[sound_step_frames];
    for (int q = 0; q < quarter; ++q)
        for (int k = 0; k < 4; ++k)
            drawn[4 * q + k] = points[q] + ((points[q + 1] - points[q]) * (k + 1) >> 2);
    for (int s = 0; s < sound_step_frames; ++s) {
        const int a = amp0 + (s + 1) * ramp;
        const int amp = a < 0 ? 0 : a > thrust_level ? thrust_level : a;
        const int out = drawn[s] * amp >> 12;
        mix[s] += out * ((gain_l0 + (s + 1) * glide_l) >> 8) >> 16;
        mix[sound_step_frames + s] += out * ((gain_r0 + (s + 1) * glide_r) >> 8) >> 16;
    }
    const int a = amp0 + sound_step_frames * ramp;
    t.amp = a < 0 ? 0 : a > thrust_level ? thrust_level : a;
    t.gain_l = on ? target_l : gain_l0 + sound_step_frames * glide_l;
    t.gain_r = on ? target_r : gain_r0 + sound_step_frames * glide_r;
}

// Takes the sum's offset off mix (left, then right): a one-pole high-pass at
// about 7.5 Hz, its measure of the offset (Q8) kept from step to step, moved
// once a block by the block's mean and taken off the block's samples on a
// line from where it was to where it goes.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void take_offset(int32_t* mix)
{
    for (int c = 0; c < 2; ++c) {
        int& offset = c == 0 ? state.offset_l : state.offset_r;
        for (int32_t* m = mix + c * sound_step_frames; m < mix + (c + 1) * sound_step_frames; m += block) {
            int sum = 0;
            for (int s = 0; s < block; ++s)
                sum += m[s];
            // The block's mean (Q8: the sum over 32, times 256) a 32nd of the way in.
            const int from = offset, to = from + ((sum * 8 - from) >> 5);
            static_assert(block == 32, "a block's line is drawn in 32ths");
            for (int s = 0; s < block; ++s)
                m[s] -= (from + ((to - from) * (s + 1) >> 5) + 128) >> 8;
            offset = to;
        }
    }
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
            start_voice(static_cast<sound_cue>(c), left[c], right[c]);

    static int32_t mix[sound_step_samples];
    for (int32_t& m : mix)
        m = 0;
    bool any = state.fading_count > 0;
    for (int k = 0; k < state.fading_count; ++k)
        fade_voice_block(state.fading[k], mix);
    state.fading_count = 0;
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
    // Silence once nothing sounds and the offset's measure has died away
    // below half a sample.
    const auto settled = [](int o) { return o > -128 && o < 128; };
    if (!any && settled(state.offset_l) && settled(state.offset_r)) {
        for (int s = 0; s < sound_step_samples; ++s)
            out[s] = 0;
        state.offset_l = state.offset_r = 0;
        state.limit_gain = 65536;
        return;
    }
    take_offset(mix);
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
    // Rounded to the nearest, halves away from nothing.
    for (int k = 0; k < n; ++k)
        out[k] = static_cast<int16_t>((in[k] * gain + (in[k] < 0 ? -5000 : 5000)) / 10000);
}
