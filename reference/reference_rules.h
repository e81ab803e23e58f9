// The straightforward versions of the two fast paths of the frame step,
// written as plainly as the rules read: the yardsticks the fast ones are held
// to, byte for byte. reference_bullet_pass plugs into bullet_pass_routine.
#pragma once

// update_bullet with all three hit sweeps over every bullet in every call
// that passes the bounds test.
void reference_update_bullet(int n);

// reference_update_bullet for each bullet 1 to bullet_count in play.
void reference_bullet_pass();

// The map view as a plot_pixel per cell: white for 1, black for 0, nothing
// for other values.
void reference_map_view();
