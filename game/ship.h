// The player's ship (ship 1): keys, drag and gravity, the trailing camera, and
// the move and drawing of every ship in play.
#pragma once

// Z thrusts, comma turns +5, period turns -5 (both may run), the cooldown is
// released once |frame_count - fire_stamp| > 20, X fires when ready.
void control_ship();

// Drag on ship 1's vx while |vx| > 0.1, gravity on vy while vy > -0.5.
void ship_physics();

// Moves each camera axis by 2 toward ship 1 when it leaves the band of 200 to
// 440 columns and 200 to 280 rows. No clamp here.
void follow_camera();

// Adds 0.12 along the whole-degree heading to the velocity of ship i (if active).
void thrust_ship(int i);

// Adds the velocity of ship i (if active) to its position.
void move_ship(int i);

// Body and nose when the centre is in view; the health bar always (clipped).
void draw_ship(int i);
