// Drawing pieces shared by the ship, the vantors and the bases: the view test,
// the barrel line and the health bar. Positions are map floats; the camera is
// subtracted here.
#pragma once

// True when a screen position (map position minus camera) lies strictly
// inside the 640 x 480 view.
bool in_view(double sx, double sy);

// A line of length 10 from the screen position along the whole-degree heading
// of angle.
void draw_barrel(double sx, double sy, float angle, int red, int green, int blue);

// The bar 16 rows below (x, y), from x - half to x + half: red background,
// then the fill of hp * scale / hp_max cells in the given colour. hp_max 0 or
// a fill that is not finite draws no fill.
void draw_health_bar(float x, float y, float hp, float hp_max, int half, int scale, int red, int green, int blue);
