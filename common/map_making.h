// The loading screen of the default map's making, the same in every game
// that makes it.
#pragma once

#include <string>

// Shown at once: the banner, what is made where (folder as the player should
// read it), the stages so far, a failure's reason and the map tool's last
// words, each line only when given.
void show_map_making(const std::string& folder, const std::string& stages, const std::string& failure,
                     const std::string& tool_said = "");

// The same screen for a level made in memory: the banner, "Making level N,
// NAME ...", the stages so far and a failure's reason, each only when given.
void show_level_making(int level, const char* name, const std::string& stages, const std::string& failure);
