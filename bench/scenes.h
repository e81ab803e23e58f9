// The scenes the frame-step figures run on: the generated map with objects
// placed around the player's ship, kept as a snapshot that every measured
// frame starts from.
#pragma once

#include "game/state.h"

struct scene {
    run_snapshot run;
    int awake;    // vantors the wake rule will find awake
    int flying;   // active bullets
};

// The game as the map left it, ship 1 at the start with about 20 vantors
// awake around it, the 4 bases and about 60 bullets in flight.
scene typical_scene();

// Every slot of the bullet table in flight over the view, 99 awake vantors
// and the 4 bases on screen, all around the ship.
scene worst_scene();

// Puts the run state back as the scene holds it, so that every frame
// measured from it does the same work.
void restore_scene(const scene& s);
