// `vantor-map generate`: a cave over the whole grid with chambers at the
// bases and the start, every base connected to the start, vantors on the
// reachable walls, written atomically.
#include "tools/common/output_file.h"
#include "tools/map/cave.h"
#include "tools/map/commands.h"
#include "tools/map/map_file.h"
#include "tools/map/parallel.h"

#include "world/map.h"
#include "world/tables.h"

#include <chrono>
#include <cstdio>
#include <memory>

// Turns a seed and a vantor count into a finished map by running stages in a fixed order over one
// grid: caves, reach from the start, passages, vantors, tables, file. game_sites lists the places
// the caves are built with and the passages must join, the start at index 0 and the bases after it
// in table order. The reach map goes from find_reach through carve_passages to the connection
// check and to place_vantors, so these steps cannot be swapped. A stage that fails prints its
// reason and returns 1.
int game_sites(cave_site* sites)
{
    sites[0] = cave_site{start_x, start_y, base_room};
    // The casts drop any fraction: a base at 100.5 would get cell 100.
    for (int b = 0; b < fixed_bases; ++b)
        sites[b + 1] = cave_site{static_cast<int>(base_places[b].x), static_cast<int>(base_places[b].y), base_room};
    return fixed_bases + 1;
}

int generate_command(const generate_options& opt)
{
    // Refused before the work rather than after it.
    const std::string refusal = output_refusal(opt.out.c_str());
    if (!refusal.empty()) {
        std::fprintf(stderr, "vantor-map: cannot write %s: %s\n", opt.out.c_str(), refusal.c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    const int threads = opt.threads > 0 ? opt.threads : usable_threads();
    // The line stays open so that each stage can add its name; errors after this point therefore
    // begin with a newline.
    std::fprintf(stderr, "vantor-map: %s (seed %llu, %d vantors): caves", opt.out.c_str(),
                 static_cast<unsigned long long>(opt.seed), opt.vantors);
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    cave_site sites[game_site_count];
    int n_sites = game_sites(sites);
    build_cave(grid.get(), map_size, map_size, opt.seed, sites, n_sites, threads);

    std::fprintf(stderr, ", passages");
    reach_map reach;
    find_reach(grid.get(), map_size, map_size, start_x, start_y, reach, threads);
    reach_target targets[game_site_count];
    for (int s = 0; s < n_sites; ++s)
        targets[s] = reach_target{sites[s].x, sites[s].y, 0};
    int carved = carve_passages(grid.get(), map_size, map_size, start_x, start_y, targets, n_sites, reach, threads);
    // The count of passages proves nothing about a single target, so each one is looked up again
    // before any vantor is placed.
    for (const reach_target& t : targets)
        if (!reaches(reach, t.x, t.y, t.near)) {
            std::fprintf(stderr, "\nvantor-map: cannot connect (%d, %d) to the start\n", t.x, t.y);
            return 1;
        }

    std::fprintf(stderr, ", vantors");
    cell_pos spots[max_map_vantors];
    int placed = place_vantors(grid.get(), map_size, map_size, reach, opt.seed, opt.vantors, home_x, home_y,
                               vantor_keep_away, spots);
    // Fewer vantors than asked for is an error, not a smaller map.
    if (placed < opt.vantors) {
        std::fprintf(stderr, "\nvantor-map: room for only %d of %d vantors\n", placed, opt.vantors);
        return 1;
    }
    vantor_place places[max_map_vantors];
    // Half a cell is added to stand in the cell's middle: spot (12, 7) becomes (12.5, 7.5).
    for (int i = 0; i < placed; ++i)
        places[i] = vantor_place{static_cast<float>(spots[i].x) + 0.5f, static_cast<float>(spots[i].y) + 0.5f};
    // write_map_file is handed only the grid, so the vantors have to be in the world tables before
    // it runs.
    set_new_map_tables(places, placed);

    std::fprintf(stderr, ", writing");
    std::string error;
    if (!write_map_file(opt.out.c_str(), grid.get(), error)) {
        std::fprintf(stderr, "\nvantor-map: %s\n", error.c_str());
        return 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, ": done in %.2f s (%d threads, %d passage%s carved)\n", secs, threads, carved,
                 carved == 1 ? "" : "s");
    return 0;
}
