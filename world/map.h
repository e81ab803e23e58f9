// The 10000 x 10000 cave grid and the map file, a raw image of the grid and
// three of the object tables. Cell (x, y) is byte x + y * 10000, row 0 at the
// bottom; 1 is rock, 0 open, anything else is drawn black and lets bullets by.
#pragma once

#include <cstddef>

constexpr int map_size = 10000;
constexpr std::size_t map_cells = 100000000;

extern unsigned char* map_data; // allocated and filled with rock at start-up

// The file layout: each section in this order, no header, little-endian.
constexpr std::size_t map_ships_at = 100000000;       // 20 ship records
constexpr std::size_t map_ship_count_at = 100000800;  // int32
constexpr std::size_t map_vantors_at = 100000804;     // 1000 vantor records
constexpr std::size_t map_vantor_count_at = 100040804;
constexpr std::size_t map_bullets_at = 100040808;     // 1000 bullet records
constexpr std::size_t map_bullet_count_at = 100080808;
constexpr std::size_t map_file_bytes = 100080812;

// Reads map file n ("map/<n>.map" under the current directory, or the file set
// with set_map_file) into the grid and the ships, vantors and bullets tables,
// behind the loading screen, then waits 3 seconds. The tables are not reset
// here. A missing, unreadable or short file is reported on stderr and on the
// loading screen; whatever it did not supply keeps its previous contents.
void load_map(int n);

// Makes load_map read this file whatever n is (the tools' --map); null undoes it.
void set_map_file(const char* path);
