// The 10000 x 10000 cave grid and the map file, a raw image of the grid and
// three of the object tables, and the reading of such a file. Cell (x, y) is byte x + y * 10000, row 0 at the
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

// What read_map found: whether the file opened, why not (errno's value, or
// not_a_regular_file of system/system.h), and how much of it was read.
struct map_read {
    bool opened = false;        // opened, and not a folder
    bool folder = false;        // path names a folder
    int open_error = 0;         // why it did not open (0 when it did)
    int read_error = 0;         // errno of a failed read, 0 when the file simply ended
    long long file_size = -1;   // the size of a regular file, else -1
    std::size_t bytes_read = 0; // bytes read into the sections, at most map_file_bytes
    std::string digest;         // when asked for: map_digest of the bytes read, "" after a failed read
    bool stopped = false;       // given up on between two pieces, as stop asked
};

// read_map reads in pieces of this size, asking between two whether to go on.
constexpr std::size_t map_read_piece = std::size_t{16} << 20;

// Reads the map file at path into grid (map_cells bytes) and the ships,
// vantors and bullets tables, section after section, each until full, the
// file ends or a read fails; whatever the file does not supply keeps its
// contents. Never reads past the map's size, and never waits on a FIFO or a
// device: those are refused. With digest set, the digest of what it read is
// taken from the sections as they were filled (no second read of the file).
// When stop is given it is asked before each piece of at most
// map_read_piece bytes but the first, and the read ends there when it gives
// true (the game asked to end while a slow disk is read).
map_read read_map(const char* path, unsigned char* grid, bool digest = false, bool (*stop)() = nullptr);

// The best times' key for a map: 16 hex digits of a 64-bit FNV-1a over
// 8-byte little-endian words (the tail padded with zeros), each step folding
// the high bits down, then the length. The sections are taken in order as
// one run of bytes, the first size of them.
std::string map_digest(const map_sections& sections, std::size_t size);

// v in decimal with a comma between groups of three digits: 100080812 as "100,080,812".
std::string digits_grouped(long long v);

