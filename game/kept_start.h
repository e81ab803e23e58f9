// A start kept in memory for a game that makes its map itself (levels mode):
// the ships, vantors and bullets tables and counts the made map holds, and
// the bases of its game. While one is kept, every new game is a fresh start
// from it, as a program start has it: no map read, no wait.
#pragma once

#include "world/tables.h"

// Keeps the global ships, vantors and bullets tables and their counts as they
// are now, and level_bases (base_slots records) as the bases of every start.
void keep_start(const base_entity* level_bases);

// True while a start is kept.
bool start_kept();

// No start kept any more: a new game reads its map again (game/start.h begin_game).
void forget_start();

// The kept start: the ships, vantors, bullets and bases tables and the three
// counts copied back, base_count 0, ship 1 placed (game/start.h), the rule
// clocks as a program start has them (reset_run_clocks) and the sound reset.
void fresh_start();

// A new game asked during a frame step while a start is kept: the fresh
// start is made once the step is over and its sound mixed (run_tick), so the
// next step's sound begins as a program's first does.
void ask_fresh_start();

// Makes the fresh start asked for during the step, if one was; true then.
bool take_asked_fresh_start();
