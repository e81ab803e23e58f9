// The bases: base 1 is the home base, which repairs the ship; bases 2 and up
// are enemy bases, which fire at it and wear it down.
#pragma once

// Body, ring and barrel when the centre is in view; the health bar always.
void draw_base(int i);

// Turn toward ship 1 and, for an enemy base, maybe fire (both only while ship
// 1 and the base are in play); then the effect on ship 1's hp when it lies
// within 40 cells, counted in whole-cell differences.
void steer_base(int i);
