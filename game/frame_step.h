// One frame of the game: the whole simulation step and its picture.
#pragma once

extern int map_sx, map_sy;      // camera: map position of the view's bottom-left pixel
extern int screen_w, screen_h;  // the view size, 640 x 480
extern int frame_count;         // raised once per frame step, never reset (wraps)

// Clears, draws the map under the camera, runs the player's controls and every
// object pass, writes the text lines, starts a new game on F2, presents.
void frame_step();

// The object passes of steps 10, 12 and 13 (the bullet pass lives with the
// bullets): each visits its table up to the frame's count, in index order,
// the records in play (the vantors also awake).
void vantor_pass();
void base_pass();
void ship_pass();

// The map under the clamped camera over the whole frame: white for rock,
// black for every other cell value (the frame step runs it on a cleared frame,
// where that is what a per-pixel plot of rock and open cells leaves).
void draw_map_view();
