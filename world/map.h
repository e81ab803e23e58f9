// The 10000 x 10000 cave grid and the map file, a raw image of the grid and
// three of the object tables. Cell (x, y) is byte x + y * 10000, row 0 at the
// bottom; 1 is rock, 0 open, anything else is drawn black and lets bullets by.
#pragma once

#include "world/tables.h"

#include <cstddef>
#include <string>

constexpr int map_size = 10000;
constexpr std::size_t map_cells = 100000000;

extern unsigned char* map_data; // allocated and filled with rock at start-up

// The file layout: these seven sections in this order, no header, little-endian.
// Section 0 is the grid, 1 to 6 are the tables.
enum map_section_index : int {
    section_grid,
    section_ships,        // 20 ship records
    section_ship_count,   // int32
    section_vantors,      // 1000 vantor records
    section_vantor_count, // int32
    section_bullets,      // 1000 bullet records
    section_bullet_count, // int32
    map_section_count
};

constexpr std::size_t map_section_bytes[map_section_count] = {
    map_cells, ship_slots * entity_bytes, 4, vantor_slots * entity_bytes, 4, bullet_slots * entity_bytes, 4,
};

// Where section k starts in the file; map_section_at(map_section_count) is the file's size.
constexpr std::size_t map_section_at(int k)
{
    std::size_t at = 0;
    for (int i = 0; i < k; ++i)
        at += map_section_bytes[i];
    return at;
}

constexpr std::size_t map_ships_at = map_section_at(section_ships);
constexpr std::size_t map_ship_count_at = map_section_at(section_ship_count);
constexpr std::size_t map_vantors_at = map_section_at(section_vantors);
constexpr std::size_t map_vantor_count_at = map_section_at(section_vantor_count);
constexpr std::size_t map_bullets_at = map_section_at(section_bullets);
constexpr std::size_t map_bullet_count_at = map_section_at(section_bullet_count);
constexpr std::size_t map_file_bytes = map_section_at(map_section_count);

// One section as it lies in memory.
struct map_section {
    void* at;
    std::size_t size;
};

// The seven sections in file order: the grid at grid, then the global tables and counts.
struct map_sections {
    map_section in_order[map_section_count];
};
map_sections map_file_sections(unsigned char* grid);

// Reads into dest until size bytes are in, the file ends or a read fails,
// retrying interrupted reads. Returns the bytes read; a failure's errno goes to error.
std::size_t read_full(int fd, void* dest, std::size_t size, int& error);

// The error open_for_reading gives, besides errno's values, for a file that
// is neither a regular file, a block device nor a folder: a FIFO, a socket,
// a terminal or another character device, whose reads may wait for ever.
constexpr int not_a_regular_file = -1;

// Opens path read-only without waiting for a writer, then keeps it (in
// blocking mode) only when it is a regular file, a block device or a folder
// (whose reads fail at once). The descriptor, or -1 with errno's value or
// not_a_regular_file in error.
int open_for_reading(const char* path, int& error);

// v in decimal with a comma between groups of three digits: 100080812 as "100,080,812".
std::string digits_grouped(long long v);

// Reads map file n ("map/<n>.map" under the current directory, or the file set
// with set_map_file) into the grid and the ships, vantors and bullets tables,
// behind the loading screen, then waits 3 seconds. The tables are not reset
// here. A missing, unreadable or short file is reported on stderr and on the
// loading screen, and so is a FIFO or device that is not a regular file;
// whatever it did not supply keeps its previous contents.
void load_map(int n);

// Makes load_map read this file whatever n is (the tools' --map); null undoes it.
void set_map_file(const char* path);
