// One tick of the game: the loop body every front-end calls on its 60 Hz beat
// (the desktop game, the Windows game, the page, the replay). The front-end
// keeps its event pump, its pace and its way of showing the frame.
#pragma once

#include <cstdint>

struct tick_result {
    bool stepped; // a frame step ran (the game was active)
    bool quit;    // Esc was down after it: the game ends
    unsigned keys; // the keys the step read and the Esc poll saw, as bits of game_keys (game/keys.h)
};

// Runs one tick: while active, the step's keys are taken from the platform
// (each game key once), the frame step runs on them and its sound is mixed
// (step_sound), and a fresh start the step asked for is made (game/kept_start.h);
// then Esc is polled, active or not (a minimised game can
// still be ended).
tick_result run_tick(bool active);

// The sound of the last step a tick ran: 800 stereo frames of 48,000 Hz int16,
// left and right interleaved (game/sound.h); zeros before the first step.
const int16_t* step_sound();
