// A level's map made in memory: the generator run on the recipe's rectangle
// alone, with chambers at the ship's start, the home base and the level's
// bases, every one of them joined to the start, the vantors on its reachable
// walls; the rectangle then written into the full grid at its place, rock
// everywhere else. The same bytes for any number of threads.
//
// Vantors keep more than vantor_keep_away (400) cells from the home base, as
// on a generated map, unless the rectangle then leaves room for fewer than
// the recipe asks (a small first level): then they keep out of the home
// base's chamber only (base_room, 96 cells). Both are tried in that order on
// every machine, so a level is the same everywhere.
#include "levels/levels.h"

#include "generator/cave.h"
#include "generator/map_file.h"
#include "generator/parallel.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstring>
#include <string>
#include <vector>

// The chambers of a level, in the rectangle's own cells: the start first
// (reach is counted from there), the home base, then the enemy bases.
static int level_sites(const level_recipe& r, cave_site* sites)
{
    int n = 0;
    sites[n++] = cave_site{start_x - r.x0, start_y - r.y0, base_room};
    sites[n++] = cave_site{home_x - r.x0, home_y - r.y0, base_room};
    for (int b = 0; b < r.base_count; ++b)
        sites[n++] = cave_site{r.bases[b].x - r.x0, r.bases[b].y - r.y0, base_room};
    return n;
}

bool check_recipe(const level_recipe& r, std::string& error)
{
    const std::string name = r.name ? r.name : "";
    if (name.empty() || name.size() > 24) {
        error = "a level's name has 1 to 24 characters, not " + std::to_string(name.size());
        return false;
    }
    for (char c : name)
        if (c < 32 || c > 126 || c == '"') {
            error = "level \"" + name + "\": its name holds a character other than printable ASCII or a quote";
            return false;
        }
    const std::string of = "level \"" + name + "\": ";
    if (r.w < 1 || r.h < 1 || r.x0 < 0 || r.y0 < 0 || r.w > map_size - r.x0 || r.h > map_size - r.y0) {
        error = of + "its rectangle (" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ") " +
                std::to_string(r.w) + " x " + std::to_string(r.h) + " is not inside the grid";
        return false;
    }
    if (r.vantors < 0 || r.vantors > max_map_vantors) {
        error = of + std::to_string(r.vantors) + " vantors, not 0 to " + std::to_string(max_map_vantors);
        return false;
    }
    if (r.base_count < 0 || r.base_count > level_base_limit) {
        error = of + std::to_string(r.base_count) + " bases, not 0 to " + std::to_string(level_base_limit);
        return false;
    }
    for (int b = 0; b < r.base_count; ++b)
        if (r.bases[b].hp < 1 || r.bases[b].hp > 1000000) {
            error = of + "base " + std::to_string(b + 2) + " has " + std::to_string(r.bases[b].hp) +
                    " hit points, not 1 to 1000000";
            return false;
        }
    // Each chamber and the ship's clearance around it inside the rectangle's
    // inner cells (its outermost ones are rock).
    cave_site sites[2 + level_base_limit];
    const int n = level_sites(r, sites);
    const int margin = base_room + ship_clearance + 1;
    for (int s = 0; s < n; ++s)
        if (sites[s].x < margin || sites[s].y < margin || sites[s].x >= r.w - margin || sites[s].y >= r.h - margin) {
            error = of + "the chamber at (" + std::to_string(sites[s].x + r.x0) + ", " +
                    std::to_string(sites[s].y + r.y0) + ") does not lie inside its rectangle";
            return false;
        }
    return true;
}

bool make_level_map(int n, unsigned char* grid, int threads, void (*stage)(const char* name), std::string& error)
{
    const level_recipe* found = find_level(n);
    if (!found) {
        error = no_such_level(n);
        return false;
    }
    const level_recipe& r = *found;
    if (!check_recipe(r, error))
        return false;
    if (threads <= 0)
        threads = usable_threads();
    const int w = r.w, h = r.h;
    std::vector<unsigned char> cells(static_cast<std::size_t>(w) * h);

    stage("caves");
    cave_site sites[2 + level_base_limit];
    const int n_sites = level_sites(r, sites);
    build_cave(cells.data(), w, h, r.seed, sites, n_sites, threads);

    stage("passages");
    reach_map reach;
    const int sx = start_x - r.x0, sy = start_y - r.y0;
    find_reach(cells.data(), w, h, sx, sy, reach, threads);
    reach_target targets[2 + level_base_limit];
    for (int s = 0; s < n_sites; ++s)
        targets[s] = reach_target{sites[s].x, sites[s].y, 0};
    carve_passages(cells.data(), w, h, sx, sy, targets, n_sites, reach, threads);
    for (int s = 0; s < n_sites; ++s)
        if (!reaches(reach, targets[s].x, targets[s].y, targets[s].near)) {
            error = "level " + std::to_string(n) + ": cannot connect (" + std::to_string(targets[s].x + r.x0) + ", " +
                    std::to_string(targets[s].y + r.y0) + ") to the start";
            return false;
        }

    stage("vantors");
    cell_pos spots[max_map_vantors];
    const int hx = home_x - r.x0, hy = home_y - r.y0;
    int placed = place_vantors(cells.data(), w, h, reach, r.seed, r.vantors, hx, hy, vantor_keep_away, spots);
    if (placed < r.vantors)
        placed = place_vantors(cells.data(), w, h, reach, r.seed, r.vantors, hx, hy, base_room, spots);
    if (placed < r.vantors) {
        error = "level " + std::to_string(n) + ": room for only " + std::to_string(placed) + " of " +
                std::to_string(r.vantors) + " vantors";
        return false;
    }

    std::memset(grid, 1, map_cells);
    for (int y = 0; y < h; ++y)
        std::memcpy(grid + static_cast<std::size_t>(y + r.y0) * map_size + r.x0,
                    cells.data() + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w));
    vantor_place places[max_map_vantors];
    for (int i = 0; i < placed; ++i)
        places[i] = vantor_place{static_cast<float>(spots[i].x + r.x0) + 0.5f, static_cast<float>(spots[i].y + r.y0) + 0.5f};
    set_new_map_tables(places, placed);
    return true;
}
