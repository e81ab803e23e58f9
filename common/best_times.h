// The current game's clock and the player's best times: from a new game (the
// first after start as much as one begun with F2) to the congratulation, in
// frame steps, kept per map by the map file's content in a file of lines
// "DIGEST STEPS", written whole beside itself and renamed over it.
#pragma once

#include "game/tick.h"

#include <string>

// The 16 hex digits of a 64-bit digest of the file at path, or "" when it
// cannot be read.
std::string map_digest(const char* path);

// Starts the clock of the first game on the map at map_path, with the best
// times kept at store_path (none kept when it is empty or cannot be read).
void best_times_open(const std::string& store_path, const std::string& map_path);

// A frame step ran with these keys (bits of game_keys): the game's clock goes
// on, a win stops it and, when counts is true and the time beats the map's
// best, it becomes the best and the store is written (its problem, if any, in
// error); F2 starts the next game's clock. False when the store could not be
// written.
bool best_after_step(unsigned keys, bool counts, std::string& error);

// The current game's steps so far (its time at the win once won), whether it
// is won, and the best steps for the map now played (-1 for none).
long long game_steps();
bool game_won();
long long best_steps();

// What is left to destroy: the active vantors and enemy bases.
int vantors_left();
int bases_left();

// Steps shown as minutes and seconds at 60 steps a second: "m:ss".
std::string shown_time(long long steps);
