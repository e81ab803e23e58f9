// Every shot of the game: the three spawns, the update of one bullet with its
// hit sweeps, and the bullet pass of the frame step.
#pragma once

// Spawn a bullet from ships[i], vantors[i] or bases[i] along the whole-degree
// heading of the shooter's angle, 0.52 a frame, starting 14 velocities ahead,
// in the highest free slot of 1..999. Nothing when the shooter's active is 0
// or no slot is free. The ship's shots have from_player 1, owner 0; the
// others owner i, from_player 0.
void ship_fire(int i);
void vantor_fire(int i);
void base_fire(int i);

// Draws bullet n at its position, moves it, and when it is inside the map
// stops it at rock and resolves the hits of every bullet: the player's against
// vantors, then bases, the enemy's against ships.
void update_bullet(int n);

// update_bullet for every bullet 1 to bullet_count in play, in index order.
// Within the pass only bullets move and active flags only fall, so after the
// first sweep only bullets moved since the previous sweep can newly hit; the
// later sweeps test just those, with the same hits in the same order.
void bullet_pass();
