// The generator without the file: what `vantor-map generate` computes, for
// the command and for the browser's page, which keeps the map in memory.
#pragma once

#include <cstdint>
#include <string>

struct generate_options {
    uint64_t seed = 1;
    int vantors = 60; // 1 to max_map_vantors
    std::string out = "map/0.map";
    int threads = 0; // 0: as many as the process may use, at most 8
};

// The game's map sites for a full-size grid: the ship's start first (reach is
// counted from there), then the four bases; game_site_count of them.
int game_sites(struct cave_site* sites);

// Caves, passages and vantors for opt's seed into grid (map_cells bytes), and
// the new map's tables into the global tables; stage gets each stage's name
// ("caves", "passages", "vantors") as it begins. False with the reason in
// error; carved is the number of passages cut.
bool generate_map(const generate_options& opt, int threads, unsigned char* grid, void (*stage)(const char* name),
                  int& carved, std::string& error);
