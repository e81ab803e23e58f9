// The four object tables, their counts, the resets that start a game and the
// count scans that the frame step runs once per frame.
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

void reset_vantors(); // all inactive, hp 10, spare8 2, spare9 1; spare5 kept
void reset_bullets(); // all zero but id
void reset_ships();   // all zero but id; ship 1 in play at (300, 300), hp 10
void reset_bases();   // all zero but id; the home base and the three enemy bases

void count_vantors();
void count_ships();
void count_bases();
void count_bullets();
