// --record: the keys each frame step read, written as the game goes as a key
// script of vantor-replay to a temporary file beside the target, which is
// renamed to the target when the game ends.
#pragma once

#include "game/tick.h"

#include <string>

// Starts the recording of a game on map (as given, for the script's first
// lines): refuses a target that exists and is not a regular file, or that is
// the map or the best times' store (store, empty for none) by any name,
// creates the temporary file beside it. False with a one-line reason in error.
// With level above 0 the game is that level's (map unused, "" will do) and
// its first lines wait for record_level_head.
bool record_open(const char* target, const char* map, const std::string& store, std::string& error, int level = 0);

// The first two lines of a level's recording (levels/levels.h
// level_recording_head), once its level is made and its digest known.
void record_level_head(const std::string& digest);

// The keys frame step number step (1, 2, ...) read, as bits of game_keys.
// A change of the keys writes the line of the keys before it and flushes.
void record_step(long long step, unsigned keys);

// The game is over: the last line and the number of steps written, the file
// synced, closed and renamed to the target. False with a one-line reason when
// anything of the recording could not be written (the temporary file stays).
bool record_close(std::string& error);

// One tick of a game that records (run_tick, game/tick.h): the keys of a
// step that ran go to the recording as the next step's, numbered from 1 at
// record_open. Without a recording, just the tick.
tick_result recorded_tick(bool active);

// The game did not start: the temporary file removed, the target untouched.
void record_abandon();

// The recording as a whole key script: of the game being recorded, as far as
// it has come (its last line the steps so far), or else the file the last
// recording finished; empty when there is none.
std::string record_so_far();
