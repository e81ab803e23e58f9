// One frame of the game: the whole simulation step and its picture, in one
// fixed order. The bullet pass is the one routine that may be swapped.
#pragma once

// Clears, draws the map under the camera, runs the player's controls and every
// object pass, writes the text lines, starts a new game on F2 (with a kept
// start, game/kept_start.h, asks for its fresh start instead), presents.
void frame_step();

// The bullet pass frame_step runs: bullet_pass (game/bullets.h) unless a
// stand-in that must leave the same bytes is plugged in, as the tests' and
// the benchmark's straightforward sweeps are.
extern void (*bullet_pass_routine)();

// The map under the camera over the whole frame: white for rock, black for
// every other cell value. Every byte of the frame is written, so it leaves
// what clear_frame and then a per-pixel plot of rock and open cells leave,
// whatever the frame held before. The camera must lie within the clamp.
void draw_map_view();
