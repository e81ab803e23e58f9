// The current game's clock and the player's best times: from a new game (the
// first after start as much as one begun with F2) to the congratulation, in
// frame steps, kept per map by the digest of the map file's bytes the game
// read (per level by the level's digest), in a file of lines "DIGEST STEPS", re-read and written whole beside
// itself and renamed over it with a lock file beside it held from the re-read
// to the rename.
#pragma once

#include "game/tick.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The largest store the game reads; a larger one is never rewritten.
constexpr std::size_t best_times_limit = 1u << 20;

// A store's text as the game understands it: the best time of each map, by
// its digest in lower case, and every line that is not one (but the store's
// own heading), as it was, in order, so that a rewrite keeps them.
struct best_times_lines {
    std::map<std::string, long long> best;
    std::vector<std::string> others;
};

// The lines of text: a line of a time is exactly 16 hex digits (either case),
// one space and 1 to 18 decimal digits of a time above 0, then the line's end
// ("\n", "\r\n" or the end of the text); of two for one map the faster counts.
best_times_lines parse_best_times(const std::string& text);

// The store's text for lines: its heading, a line for each map's time in
// the order of the digests, then the other lines.
std::string best_times_text(const best_times_lines& lines);

// Starts the clock of the first game on the map at map_path, with the best
// times kept at store_path (none kept when it is empty). Reads the store and
// has load_map take each map's digest (game/load_map.h): call before the
// first load_map.
void best_times_open(const std::string& store_path, const std::string& map_path);

// The key of the game's best time from now on: digest (a level's,
// levels/levels.h level_digest) in place of the digest of the map load_map
// read; "" goes back to the map's. best_times_open goes back to it too.
void best_times_key(const std::string& digest);

// A frame step ran with these keys (bits of game_keys): the game's clock goes
// on, a win stops it and, when counts was true at every step of the game (no
// step of it a watched run's) and the time beats the map's best,
// keep_best_time keeps it (its problem, if any, in error); F2 starts the
// next game's clock. False when the time could not be kept.
bool best_after_step(unsigned keys, bool counts, std::string& error);

// Keeps steps as the best time of the map with this digest in the store that
// best_times_open named unless the store, re-read under its lock, has a time
// as fast. Never writes a store that could not be read whole (it stays as
// it is), nor one that is the map played (by any name) or a file the run
// reads (system/output_file.h's note_input). False with the reason.
bool keep_best_time(const std::string& digest, long long steps, std::string& error);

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
