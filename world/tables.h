// The four object tables, their counts, the fixed places of every game, the
// resets that start a game and the count scans that the frame step runs once
// per frame.
#pragma once

#include "world/entity.h"

constexpr int vantor_slots = 1000;
constexpr int bullet_slots = 1000;
constexpr int ship_slots = 20;
constexpr int base_slots = 20;

extern vantor_entity vantors[vantor_slots];
extern bullet_entity bullets[bullet_slots];
extern ship_entity ships[ship_slots];   // ship 1 is the player's
extern base_entity bases[base_slots];   // base 1 is the home base

// Highest active index of each table's scan range (0 when none). Vantors
// are scanned from 99, ships and bases from 19, bullets from 999, down to 1.
extern int vantor_count;
extern int bullet_count;
extern int ship_count;
extern int base_count;

// Where the bases of every game stand: bases 1 to 4 in this order, base 1 the
// home base, each with its hit points.
struct base_place {
    float x, y, hp;
};
constexpr int fixed_bases = 4;
constexpr base_place base_places[fixed_bases] = {
    {500.0f, 500.0f, 10.0f}, // home
    {4118.0f, 1736.0f, 100.0f},
    {5848.0f, 2976.0f, 500.0f},
    {8498.0f, 2270.0f, 400.0f},
};

// Where ship 1 is put at the start of every game, after the map is loaded.
constexpr float ship_start_x = 510.0f, ship_start_y = 510.0f;

void reset_vantors(); // all inactive, hp 10, spare8 2, spare9 1; spare5 kept
void reset_bullets(); // all zero but id
void reset_ships();   // all zero but id; ship 1 in play at (300, 300), hp 10
void reset_bases();   // all zero but id; bases 1 to 4 in play at base_places

// The resets a new game starts with, in this order: vantors, bullets, bases, ships.
void reset_tables();

void count_vantors();
void count_ships();
void count_bases();
void count_bullets();
