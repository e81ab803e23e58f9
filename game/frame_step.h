// One frame of the game: the whole simulation step and its picture.
#pragma once

extern int map_sx, map_sy;      // camera: map position of the view's bottom-left pixel
extern int screen_w, screen_h;  // the view size, 640 x 480
extern int frame_count;         // raised once per frame step, never reset (wraps)

// frame_count mod n in 0..n-1, also once frame_count has wrapped negative, so
// the rhythms of the vantors and the bases go on through the wrap.
int frame_mod(int n);

// Clears, draws the map under the camera, runs the player's controls and every
// object pass, writes the text lines, starts a new game on F2, presents.
void frame_step();

// The vantor, base and ship passes (the bullet pass lives with the
// bullets): each visits its table up to the frame's count, in index order,
// the records in play (the vantors also awake).
void vantor_pass();
void base_pass();
void ship_pass();

// Keeps the 640 x 480 view inside the map: the camera into 0..9360 x 0..9520.
void clamp_camera();

// The three text lines over the frame, and the win text when no vantor and
// only the home base are counted.
void draw_frame_text();

// The map under the clamped camera over the whole frame: white for rock,
// black for every other cell value. Every byte of the frame is written, so it
// leaves what clear_frame and then a per-pixel plot of rock and open cells
// leave, whatever the frame held before.
void draw_map_view();
