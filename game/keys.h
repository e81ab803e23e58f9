// The game's keys: the six a tick reads, in the order a key script lists them,
// key_down, the game's one query of a key, and the tick's taking of a step's keys.
#pragma once

#include "platform/platform.h"

struct game_key {
    const char* name; // as a key script names it: z, comma, period, x, f2, esc
    int vk;           // virtual-key code
};
constexpr int game_key_count = 6;
extern const game_key game_keys[game_key_count];

// The bit of key vk in a set of game keys (bit k for game_keys[k]); 0 for a
// key that is not one of them.
unsigned game_key_bit(int vk);

// 1 while the key is down for the frame step being run, else 0: as the tick
// took the step's keys at its start (game/tick.h), so that every read of a
// step agrees with what the step is recorded with. Outside a tick (a test or
// a benchmark running frame_step by itself) it asks the platform at once.
int key_down(int vk);

// The tick's two calls around its frame step: the step's keys taken from the
// platform (each game key but Esc once), which key_down answers from until
// end_step_keys; their bits come back.
unsigned take_step_keys();
void end_step_keys();
