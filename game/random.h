// The game's only random source: a linear congruential generator that starts
// from state 1 at program start and is never reseeded; its state is
// random_state (game/state.h).
#pragma once

// Advances random_state (x 214013 + 2531011, mod 2^32) and returns bits 16 to
// 30 of the new state, 0 to 32767. The first draws of a run: 41, 18467, 6334.
int next_random();
