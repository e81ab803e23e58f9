// Levels mode: a campaign of short levels, each a recipe for the game's own
// generator (a rectangle of the grid, a seed, its vantors) and its enemy
// bases, made in memory when chosen; every start of a level is a fresh start
// as a program start has it; each level's proven run and its par.
#pragma once

#include <cstdint>
#include <string>

constexpr int level_base_limit = 8;          // enemy bases a level may have: bases 2 to 9 of the table
struct level_base { int x, y, hp; };          // an enemy base: its place (cells) and hit points (hp = hp_max)
struct level_recipe {
    const char* name;                        // printable ASCII, at most 24 characters, no quote
    uint64_t seed;                           // the generator's seed
    int x0, y0, w, h;                        // the cave's rectangle in the 10000 x 10000 grid; rock elsewhere.
                                             // It holds the ship's start (510, 510), the home base (500, 500)
                                             // and every enemy base, with their chambers.
    int vantors;                             // 0 to 99, on the cave's reachable walls, spread apart
    int base_count;                          // 0 to level_base_limit
    level_base bases[level_base_limit];
};
extern const level_recipe level_recipes[];   // levels/recipes.cpp: level n is level_recipes[n - 1]
extern const int level_count;

// Level n's map into grid (map_cells bytes, every cell written) and the global ships, vantors and
// bullets tables as a generated map file of it holds them; false with a one-line reason.
bool make_level_map(int n, unsigned char* grid, int threads, void (*stage)(const char* name), std::string& error);

int chosen_level();                          // the level the run plays; 0 for the game without options
// Level n chosen for the run (the run's buffers exist): its map made into map_data, its tables kept in
// memory for every later start of it, its digest taken, then start_level(). False with the reason.
bool choose_level(int n, int threads, void (*stage)(const char* name), std::string& error);
// A start of the chosen level from a fresh state, as a program start has it: the tables from the
// kept ones, the home base and the level's enemy bases (bases 2.. with hp = hp_max; the others out
// of play), ship 1 placed at (510, 510) with hp 10, frame_count 0, fire_stamp 0, random_state 1,
// camera (0, 0), no vantor awake, the sound reset. Opens no file and waits no wait. A new game (F2)
// in levels mode does exactly this.
void start_level();
// The chosen level's digest: 16 hex digits over its made map (grid and tables, world/map.h
// map_digest) and its enemy bases: the key of its best time, and what its recordings name.
const std::string& level_digest();
// Level n's proven run (a recording's whole text) and its par (the steps of that run: the first step
// whose frame shows the win text); null and -1 while the tree holds no run for it.
const char* level_run(int n);
long long level_par(int n);

// What the header above leaves to its users.

// The recipe of level n, or null when there is no level n.
const level_recipe* find_level(int n);

// "no level N: the levels are 1 to C", the one line for a level that does not exist.
std::string no_such_level(long long n);

// "a recording of level N with digest NAMED; level N is now NOW", the one
// line for a recording of level n made before the level changed.
std::string changed_level(int n, const std::string& named, const std::string& now);

// Whether a recipe can be made: its name, its rectangle inside the grid, the
// chambers of the start, the home base and every enemy base inside the
// rectangle, its counts and hit points in their ranges; false with the reason.
bool check_recipe(const level_recipe& recipe, std::string& error);

// The recording's first two lines for level n with digest (each ending in a
// newline); keys names the recording in the second.
std::string level_recording_head(int n, const std::string& digest, const std::string& keys);

// Level n chosen, as choose_level chooses it, with its map made already (by
// make_level_map elsewhere, as the page's generator worker makes it): the
// grid in map_data and the tables in the global tables. False with the
// reason (no level n).
bool choose_made_level(int n, std::string& error);

// The digest level n would have with its map in grid and the global tables,
// as make_level_map left them: level_digest's once chosen; "" for no level n.
std::string made_level_digest(int n, unsigned char* grid);

// No level chosen any more (chosen_level() 0, no digest) and no start kept:
// a new game reads its map again, as in the game without options.
void leave_level();

// The level a recording's first line names ("... a game on level N, digest D"):
// its number (0 when the line names none) and its digest.
int recording_level(const std::string& first_line, std::string& digest);
