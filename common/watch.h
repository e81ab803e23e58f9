// --play: a recording watched in real time. Its keys, not the player's, press
// the game keys of each step; the player's quit key still ends the game, and
// the pause holds it. After its last step the game idles, saying so. The
// front-end's platform answers key_down from the script's keys
// (platform/script_keys.h) while watching() is true, Esc from the player.
#pragma once

#include "common/key_script.h"
#include "game/tick.h"

#include <string>

// Reads the recording at path: its keys, its steps (its "# N steps" line, or
// else its last held step) and the map its first line names, unless map is
// given already. False with a one-line reason when it cannot be read, names
// no map, or its map is not a regular file. A recording of a level
// (watched_level) names no map, and is refused with one, named by the
// option that gave it (map_option: --map or --data-map).
bool watch_open(const char* path, std::string& map, std::string& error, const char* map_option = "--map");

// The level the recording watch_open took names, 0 for none, and the
// digest it gives for it.
int watched_level(std::string& digest);

// The steps a recording watched runs: those of its last line when that is
// "# N steps" (N from 0 to key_last_step), else its last held step; last its
// last line that is not empty (key_script_ends), keys its script (the page's
// watched recordings count the same way).
long long recording_steps(const std::string& last, const key_script& keys);

// True once watch_open has taken a recording.
bool watching();

// One tick of the watched run: the recording's next step while active, none
// after its last; then the player's quit key is polled, as run_tick does.
// Past the last step the last frame is shown with "End of the recording".
tick_result watch_tick(bool active);
