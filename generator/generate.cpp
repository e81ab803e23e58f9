// The generation of a map: a cave over the whole grid with chambers at the
// bases and the start, every base connected to the start, vantors on the
// reachable walls.
#include "generator/generate.h"

#include "generator/cave.h"
#include "generator/map_file.h"

#include "world/map.h"
#include "world/tables.h"

#include <string>

int game_sites(cave_site* sites)
{
    sites[0] = cave_site{start_x, start_y, base_room};
    for (int b = 0; b < fixed_bases; ++b)
        sites[b + 1] = cave_site{static_cast<int>(base_places[b].x), static_cast<int>(base_places[b].y), base_room};
    return fixed_bases + 1;
}

bool generate_map(const generate_options& opt, int threads, unsigned char* grid, void (*stage)(const char* name),
                  int& carved, std::string& error)
{
    stage("caves");
    cave_site sites[game_site_count];
    int n_sites = game_sites(sites);
    build_cave(grid, map_size, map_size, opt.seed, sites, n_sites, threads);

    stage("passages");
    reach_map reach;
    find_reach(grid, map_size, map_size, start_x, start_y, reach, threads);
    reach_target targets[game_site_count];
    for (int s = 0; s < n_sites; ++s)
        targets[s] = reach_target{sites[s].x, sites[s].y, 0};
    carved = carve_passages(grid, map_size, map_size, start_x, start_y, targets, n_sites, reach, threads);
    for (const reach_target& t : targets)
        if (!reaches(reach, t.x, t.y, t.near)) {
            error = "cannot connect (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") to the start";
            return false;
        }

    stage("vantors");
    cell_pos spots[max_map_vantors];
    int placed = place_vantors(grid, map_size, map_size, reach, opt.seed, opt.vantors, home_x, home_y,
                               vantor_keep_away, spots);
    if (placed < opt.vantors) {
        error = "room for only " + std::to_string(placed) + " of " + std::to_string(opt.vantors) + " vantors";
        return false;
    }
    vantor_place places[max_map_vantors];
    for (int i = 0; i < placed; ++i)
        places[i] = vantor_place{static_cast<float>(spots[i].x) + 0.5f, static_cast<float>(spots[i].y) + 0.5f};
    set_new_map_tables(places, placed);
    return true;
}
