// What the cave generator's files share: the design grid and its making,
// the stage and noise-layer numbers that pick each step's random numbers,
// and the small integer helpers.
#pragma once

#include "generator/cave.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int design_cell = 8; // cells per side of one design cell

// Stage numbers: each stage draws from its own generator.
enum : uint64_t { stage_fill = 1, stage_nodes, stage_worms, stage_vantors };
enum : uint32_t { layer_density = 1, layer_broad, layer_fine, layer_wobble, layer_region };

// The cave at design-cell size: ceil(w / 8) x ceil(h / 8) cells, row 0 first.
struct design {
    int cw, ch;
    std::vector<unsigned char> open;   // 1 open, 0 rock
    std::vector<unsigned char> carved; // chambers and tunnels: kept open by the smoothing
};

// a / b rounded toward minus infinity (b > 0).
inline int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

inline long long dist2(cell_pos a, cell_pos b)
{
    long long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The design for a w x h grid: natural caves, the tunnel network joining the
// sites and spread-out nodes, smoothed, rock along the edges, small pockets filled.
design design_cave(int w, int h, uint64_t seed, const cave_site* sites, int n_sites);

// Sets the outermost rows and columns of cells (w x h) to rock.
void rock_edges(unsigned char* cells, int w, int h);
