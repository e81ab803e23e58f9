// The tables that band-limit the oscillators' corners (game/sound_corners.cpp,
// written by scripts/sound_corners.py): for a corner at a fraction f of a
// sample before sample n, sample n + i (i from -corner_half to corner_half - 1)
// takes column i + corner_half of the rows at point f * corner_points, read
// between the two rows either side of it.
#pragma once

#include <cstdint>

constexpr int corner_half = 4;    // samples each side of a corner that it touches
constexpr int corner_points = 32; // points a sample in each row, the row's end included

// A jump of 1 (Q16: 65536): the band-limited step minus the step.
extern const int32_t corner_jump[corner_points + 1][2 * corner_half];
// A bend of slope 1 a sample (Q16): the band-limited ramp minus the ramp.
extern const int32_t corner_bend[corner_points + 1][2 * corner_half];
