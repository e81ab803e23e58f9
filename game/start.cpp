// Run start-up: buffers, tables, first map.
#include "game/start.h"

#include "math/trig.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "game/load_map.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstdlib>
#include <cstring>

// Obtains the run's heap blocks, releases them, and sets up the world a new game begins from. Each
// allocation is tried only while failed is still null, so the first failure skips the rest and
// frees what was already had. start_run needs those buffers in place, and builds the whole-degree
// tables before begin_game.
const char* allocate_run_buffers()
{
    const char* failed = nullptr;
    // Black until the first picture: a level's start draws none before its
    // first step, and the heap's leftovers are not the same on every platform.
    frame_buffer = static_cast<unsigned char*>(std::calloc(frame_bytes, 1));
    if (!frame_buffer)
        failed = "frame buffer (921,600 bytes)";
    if (!failed) {
        build_fine_trig_tables();
        // The builder's outcome is read from this pointer: null counts as failure.
        if (!fine_sin_table)
            failed = "angle tables (2 x 14,400,000 bytes)";
    }
    if (!failed) {
        map_data = static_cast<unsigned char*>(std::malloc(map_cells));
        if (map_data)
            std::memset(map_data, 1, map_cells);
        else
            failed = "map grid (100,000,000 bytes)";
    }
    if (!failed) {
        text_line = static_cast<char*>(std::calloc(text_line_size, 1));
        if (!text_line)
            failed = "text line (1,000 bytes)";
    }
    if (failed)
        free_run_buffers();
    return failed;
}

std::string allocation_message(const char* failed) { return std::string("Can't Allocate The ") + failed + "."; }

void begin_game()
{
    reset_tables();
    load_map(0);
    // Placed after reset_tables, which would otherwise wipe the ship's record.
    place_player_ship();
}

void place_player_ship()
{
    ship_entity& s = ships[1];
    s.active = 1;
    s.hp = 10.0f;
    s.x = ship_start_x;
    s.y = ship_start_y;
}

void start_run()
{
    build_trig_tables();
    begin_game();
}

void free_run_buffers()
{
    std::free(frame_buffer);
    free_fine_trig_tables();
    std::free(map_data);
    std::free(text_line);
    // Nulled so that a repeated call passes null to free, which ignores it.
    frame_buffer = nullptr;
    map_data = nullptr;
    text_line = nullptr;
}
