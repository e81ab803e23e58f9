// The game's sound: the cues the rules leave during a frame step, and the
// step's samples mixed from them (48,000 Hz, stereo int16, 800 frames a step).
// Integer arithmetic only, with its own noise generator, so the same steps
// give the same samples on every platform; nothing here touches the rules.
#pragma once

#include <cstdint>

constexpr int sound_rate = 48000;
constexpr int sound_step_frames = 800;                     // one 60 Hz step
constexpr int sound_step_samples = 2 * sound_step_frames; // left, right interleaved
constexpr int sound_voices = 12;                           // effects at once, thrust aside
constexpr int sound_block = 32;                            // samples an envelope, pitch and filter hold

// What a step can make heard.
enum sound_cue : unsigned char {
    cue_ship_shot,
    cue_vantor_shot,
    cue_base_shot,
    cue_ship_hit,
    cue_vantor_hit,
    cue_base_hit,
    cue_vantor_destroyed,
    cue_base_destroyed,
    cue_ship_destroyed,
    cue_repair,
    cue_thrust,
    cue_new_game,
    cue_congratulation,
    sound_cue_count
};

// Notes a cue of the step being run at map place (x, y); heard by where that
// place lies from the camera when the step's sound is mixed.
void cue_sound(sound_cue cue, float x, float y);

// Notes a cue heard the same from anywhere (a new game, the congratulation).
void cue_sound(sound_cue cue);

// Forgets the cues noted so far (a tick does this before its frame step).
void clear_sound_cues();

// Mixes the next step's samples into out[sound_step_samples] from the voices
// still sounding and the cues noted since the last mix, heard from the
// camera (map_sx, map_sy), and forgets the cues. A step with nothing sounding
// is all zeros (from a few steps after the last sound, once the slow filter
// that keeps the sum free of an offset has settled).
void mix_step_sound(int16_t* out);

// Every voice silent, the cues forgotten, the generators (the thrust's noise,
// the effects' variation) and the offset's filter at their start: the sound
// as a program starts it.
void reset_sound();

// in[0..n) at an output volume of 0 to 100 (0 silent, 100 as mixed; the level
// goes with the square of the volume, as the ear hears it) into out.
void scale_sound(const int16_t* in, int16_t* out, int n, int volume);

// The oscillators' shapes, each swinging between -sound_wave_peak and
// +sound_wave_peak over a cycle of 2^32 of phase: the square high for the
// first half of the cycle and low for the second; the triangle at its low at
// phase 0 and its high at half a cycle; the saw rising from its low at phase 0
// to its high at the cycle's end.
enum sound_wave : unsigned char { wave_none, wave_square, wave_triangle, wave_saw };
constexpr int sound_wave_peak = 32768;

// The routine every voice's oscillators are made by: out[0..sound_block) gets
// wave shape at the phases phase, phase + step, phase + 2 step, ... (counted
// round 2^32), silence for wave_none. The game's own oscillators unless a
// stand-in is plugged in, as a measuring tool's ideal ones are.
extern void (*oscillator_routine)(sound_wave shape, uint32_t phase, uint32_t step, int32_t* out);
void game_oscillator(sound_wave shape, uint32_t phase, uint32_t step, int32_t* out);

// One cue alone through the game's own mixer, from the sound as a program
// starts it: cued `times` times, in every `every`-th step from the first
// (the thrust held: every 1), at map (x, y) heard from the camera (map_sx,
// map_sy), or heard from anywhere when placed is false; then the steps after
// the last cue until a step is silent. out gets at most `most` steps of
// samples (most * sound_step_samples); returns the steps written, the silent
// one ending them included. The sound is reset again after.
int render_cue_alone(sound_cue cue, bool placed, float x, float y, int times, int every, int16_t* out, int most);
