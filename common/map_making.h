// The loading screen of the default map's making, the same in every game
// that makes it.
#pragma once

#include <string>

// Shown at once: the banner, what is made where (folder as the player should
// read it), the stages so far, a failure's reason and the map tool's last
// words, each line only when given.
void show_map_making(const std::string& folder, const std::string& stages, const std::string& failure,
                     const std::string& tool_said = "");
