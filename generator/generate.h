// The generator without the file: what `vantor-map generate` computes, for
// the command and for the browser's page, which keeps the map in memory.
#pragma once

#include "tools/map/commands.h"

#include <string>

// Caves, passages and vantors for opt's seed into grid (map_cells bytes), and
// the new map's tables into the global tables; stage gets each stage's name
// ("caves", "passages", "vantors") as it begins. False with the reason in
// error; carved is the number of passages cut.
bool generate_map(const generate_options& opt, int threads, unsigned char* grid, void (*stage)(const char* name),
                  int& carved, std::string& error);
