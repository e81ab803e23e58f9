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
// is all zeros.
void mix_step_sound(int16_t* out);

// Every voice silent, the cues forgotten, the noise generator at its start:
// the sound as a program starts it.
void reset_sound();

// in[0..n) at an output volume of 0 to 100 (0 silent, 100 as mixed; the level
// goes with the square of the volume, as the ear hears it) into out.
void scale_sound(const int16_t* in, int16_t* out, int n, int volume);
