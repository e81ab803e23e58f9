// Start-up and take-down of a run, shared by the game binary and the tools.
#pragma once

#include <string>

// The buffers that live for the run, in start-up order: frame_buffer, the fine
// angle tables, map_data (filled with rock), text_line. Returns null, or the
// name of the first one that could not be had (the others are then freed).
const char* allocate_run_buffers();

// The text every front-end shows in its box when allocate_run_buffers gives
// failed: "Can't Allocate The <failed>."
std::string allocation_message(const char* failed);

// The rest of start-up, once the window exists: the whole-degree tables, the
// resets, map 0 with its loading screen, ship 1 placed at (510, 510).
void start_run();

// Resets the four tables, loads map 0 and places the player's ship, as every
// new game begins.
void begin_game();

// Ship 1 into play at (510, 510) with hp 10; its other words as they were.
void place_player_ship();

void free_run_buffers();
