// The scenes the frame-step figures run on: the generated map with objects
// placed around the player's ship, kept as a snapshot that every measured
// frame starts from.
#pragma once

#include "world/tables.h"

#include <cstdint>

struct scene {
    ship_entity ships[ship_slots];
    vantor_entity vantors[vantor_slots];
    bullet_entity bullets[bullet_slots];
    base_entity bases[base_slots];
    int map_sx, map_sy;
    int frame_count, fire_stamp;
    uint32_t random_state;
    int awake;    // vantors the wake rule will find awake
    int flying;   // active bullets
};

// The game as the map left it, ship 1 at the start with about 20 vantors
// awake around it, the 4 bases and about 60 bullets in flight.
scene typical_scene();

// Every slot of the bullet table in flight over the view, 99 awake vantors
// and the 4 bases on screen, all around the ship.
scene worst_scene();

// Puts the tables, the camera and the game's clocks back as the scene holds
// them, so that every frame measured from it does the same work.
void restore_scene(const scene& s);
