// The cave generator's core, for a grid of any size: a cave designed on a
// coarse grid and drawn at full size with rounded walls, the reach check that
// tells where the ship fits and what it can get to, the passages carved where
// it can't, and the vantor sites on the reachable walls.
#pragma once

#include <cstdint>
#include <vector>

constexpr int ship_clearance = 12; // a ship centre wants no rock within 12 cells: passages of 24 and more
constexpr int reach_block = 4;     // the reach check works on blocks of 4 x 4 cells
constexpr int vantor_reach = 24;   // a vantor lies within 24 cells of a place the ship can reach
constexpr int wall_walk = 16;      // a vantor site is found at most 16 steps from a reachable block

// A chamber: every cell within radius of (x, y) is open.
struct cave_site {
    int x, y, radius;
};

struct cell_pos {
    int x, y;
};

// Something that must be reachable: a reached block within `near` cells of (x, y).
struct reach_target {
    int x, y, near;
};

// Per 4 x 4 block: clear when no rock cell lies within 12 cells of any of its
// cells (every place in it fits the ship), reached when clear and connected,
// block by block through clear blocks, to the block of the ship's start.
struct reach_map {
    int bw = 0, bh = 0;
    std::vector<unsigned char> clear;
    std::vector<unsigned char> reached;
};

// Fills cells (w x h, row 0 first; 1 rock, 0 open) with caves: rounded
// chambers at the sites and at spread-out nodes, winding tunnels joining them
// all, natural side caves around them, rock at the edges.
void build_cave(unsigned char* cells, int w, int h, uint64_t seed, const cave_site* sites, int n_sites, int threads);

// Opens every cell within each site's radius.
void open_chambers(unsigned char* cells, int w, int h, const cave_site* sites, int n_sites);

// Works out the clear and reached blocks for a ship starting at (sx, sy).
// Only cells holding 1 count as rock.
void find_reach(const unsigned char* cells, int w, int h, int sx, int sy, reach_map& reach, int threads);

// True when a reached block lies within `near` cells (per axis) of cell (x, y).
bool reaches(const reach_map& reach, int x, int y, int near);

// Carves a passage 56 cells wide from every target that is not reached to the
// nearest reached block, and works out the reach again, until all are reached
// or nothing more helps. Returns the number of passages carved.
int carve_passages(unsigned char* cells, int w, int h, int sx, int sy, const reach_target* targets, int n,
                   reach_map& reach, int threads);

// Picks up to k vantor sites: open cells with rock beside them, each within
// wall_walk steps of a reached block, more than keep_away cells from (hx, hy),
// spread as far apart as the candidates allow. Returns how many it found.
int place_vantors(const unsigned char* cells, int w, int h, const reach_map& reach, uint64_t seed, int k, int hx,
                  int hy, int keep_away, cell_pos* out);
