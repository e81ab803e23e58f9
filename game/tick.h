// One tick of the game: the loop body every front-end calls on its 60 Hz beat
// (the desktop game, the Windows game, the page, the replay). The front-end
// keeps its event pump, its pace and its way of showing the frame.
#pragma once

struct tick_result {
    bool stepped; // a frame step ran (the game was active)
    bool quit;    // Esc was down after it: the game ends
    unsigned keys; // the keys the step read and the Esc poll saw, as bits of game_keys (game/keys.h)
};

// Runs one tick: while active, the step's keys are taken from the platform
// (each game key once) and the frame step runs on them; then Esc is polled,
// active or not (a minimised game can still be ended).
tick_result run_tick(bool active);
