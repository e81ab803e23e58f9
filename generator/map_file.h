// Map files as the tools write and read them: the tables a new map holds, the
// write through the tools' output rule, and a read that leaves grid and
// tables exactly as the game's loading would.
#pragma once

#include "world/map.h"
#include "world/tables.h"

#include <cstddef>
#include <string>

struct vantor_place {
    float x, y;
};

// The fixed places every game has, as cells: the home base and the ship's
// start (from the core's tables; the enemy bases are base_places[1] to [3]),
// and the room each base needs.
constexpr int home_x = static_cast<int>(base_places[0].x), home_y = static_cast<int>(base_places[0].y);
constexpr int start_x = static_cast<int>(ship_start_x), start_y = static_cast<int>(ship_start_y);
constexpr int game_site_count = 1 + fixed_bases; // the start and the bases
constexpr int base_ring = 80;          // the ring drawn around every base
constexpr int base_room = base_ring + 16; // open radius around every base
constexpr int vantor_keep_away = 400;  // no vantor this close to the home base
constexpr int max_map_vantors = 99;    // the game uses vantors 1 to 99

// Sets the global tables as a new map stores them: vantors reset with sites
// 1 to k in play (angle 0, hp 10), bullets reset, ships reset with ship 1 in
// play at the start pointing up, and the counts the count scans give.
void set_new_map_tables(const vantor_place* sites, int k);

// Writes grid (map_cells bytes) and the global tables to path as every output
// is written (system/output_file.h), its missing folders made first. On
// failure returns false with the reason in error; path is untouched and no
// folder made for it is left.
bool write_map_file(const char* path, const unsigned char* grid, std::string& error);

// A whole map file in memory (map_file_bytes at file, the grid already in its
// first map_cells bytes): the global tables and counts copied in after it, as
// write_map_file writes them.
void fill_map_file_tables(unsigned char* file);

// Reads path the way the game loads a map: grid filled with rock and tables
// reset first, then each section filled from the file as far as it reaches.
map_read read_map_as_game(const char* path, unsigned char* grid);

// What went wrong in a read, for messages ("is a folder", "not a regular
// file", the system's reason), or an empty string when nothing did.
std::string map_read_problem(const map_read& r);
