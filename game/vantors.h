// The vantors: fixed gun emplacements that wake near the ship, turn their
// barrels toward it and fire now and then.
#pragma once

// For vantors 0 to 99, active or not: awake while (x - ship x) + y - ship y < 1000.
void wake_vantors();

// Body, barrel and bar, all only when the centre is in view.
void draw_vantor(int i);

// While ship 1 and vantor i are in play: one barrel turn, then, when aimed
// within 15 degrees, one random draw and a shot if frame_count mod 60 equals
// the draw mod 30.
void steer_vantor(int i);
