// Aiming at the player's ship: the aim angle and the barrel turn that the
// vantors and the bases share.
#pragma once

// 360 - bearing_to(ship 1, the shooter): the heading from the shooter toward
// ship 1, in 0..360 (360 with the ship straight below or on the same point).
float aim_angle(float x, float y);

// One turn step of a barrel toward aim t: down 5 while the gap is over 5
// (below 1 becomes 360), up 5 while it is under 5 (above 359 becomes 0), and
// no turn at a gap of exactly 5.
void turn_barrel(float& angle, float t);

// True when the barrel is within 15 degrees of aim t.
bool barrel_aimed(float angle, float t);
