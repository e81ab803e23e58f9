// `vantor-map generate`: a cave over the whole grid with chambers at the
// bases and the start, every base connected to the start, vantors on the
// reachable walls, written atomically.
#include "platform/output_file.h"
#include "generator/cave.h"
#include "tools/map/commands.h"
#include "generator/generate.h"
#include "generator/map_file.h"
#include "generator/parallel.h"

#include "world/map.h"
#include "world/tables.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

// The caller's array must hold game_site_count entries, since the start and fixed_bases bases are
// written unchecked. Each site gets the same open radius, base_room = 80 + 16 = 96 cells.
int game_sites(cave_site* sites)
{
    sites[0] = cave_site{start_x, start_y, base_room};
    for (int b = 0; b < fixed_bases; ++b)
        sites[b + 1] = cave_site{static_cast<int>(base_places[b].x), static_cast<int>(base_places[b].y), base_room};
    return fixed_bases + 1;
}

// The stages run in a fixed order: the reach search reads the drawn cave, and vantors are placed
// from the reach left after carving. opt.vantors must be at most max_map_vantors, the size of the
// two arrays below. On false, grid is already overwritten.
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
    // A near of 0 asks for the site's own block: with 4-cell blocks, a site at (10, 21) needs
    // block (2, 5) reached, not just a neighbour.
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
    // Too few places is a failure, not a smaller map: 57 found for 60 asked returns false.
    if (placed < opt.vantors) {
        error = "room for only " + std::to_string(placed) + " of " + std::to_string(opt.vantors) + " vantors";
        return false;
    }
    vantor_place places[max_map_vantors];
    // Adding a half moves a vantor from the cell's corner to its centre, so cell 12 becomes 12.5.
    for (int i = 0; i < placed; ++i)
        places[i] = vantor_place{static_cast<float>(spots[i].x) + 0.5f, static_cast<float>(spots[i].y) + 0.5f};
    // Comes last, so the failures above return before the new tables are set; write_map_file later
    // takes them from the globals.
    set_new_map_tables(places, placed);
    return true;
}

// Kept outside print_stage because the stage callback is a plain function pointer and can't carry
// state.
static bool first_stage;

// The stages on stderr after the command's first words: "caves, passages, ...".
static void print_stage(const char* name)
{
    std::fprintf(stderr, "%s%s", first_stage ? "" : ", ", name);
    first_stage = false;
}

int generate_command(const generate_options& opt)
{
    // Refused before the work rather than after it; the folders to make are
    // made only when the map is written.
    const std::string refusal = refuse_outputs({opt.out}, make_missing_folders);
    if (!refusal.empty()) {
        std::fprintf(stderr, "vantor-map: %s\n", refusal.c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    const int threads = opt.threads > 0 ? opt.threads : usable_threads();
    std::fprintf(stderr, "vantor-map: %s (seed %llu, %d vantors): ", opt.out.c_str(),
                 static_cast<unsigned long long>(opt.seed), opt.vantors);
    // Left uninitialised, as build_cave writes every cell before anything reads one.
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    first_stage = true;
    int carved = 0;
    std::string error;
    if (!generate_map(opt, threads, grid.get(), print_stage, carved, error)) {
        // The leading newline ends the progress line, which is still open.
        std::fprintf(stderr, "\nvantor-map: %s\n", error.c_str());
        return 1;
    }

    print_stage("writing");
    if (!write_map_file(opt.out.c_str(), grid.get(), error)) {
        std::fprintf(stderr, "\nvantor-map: %s\n", error.c_str());
        return 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, ": done in %.2f s (%d threads, %d passage%s carved)\n", secs, threads, carved,
                 carved == 1 ? "" : "s");
    return 0;
}
