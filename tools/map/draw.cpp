// `vantor-map draw`: a map from a picture. Dark pixels are open, light ones
// rock, pure red ones vantor sites; the picture is scaled up by the largest
// whole factor that fits and centred in rock. Reports (and with --carve
// opens) the bases, the start and the vantors that the ship could not reach,
// and an edge of the grid left open.
#include "generator/cave.h"
#include "tools/map/commands.h"
#include "generator/map_file.h"
#include "generator/parallel.h"
#include "system/output_file.h"
#include "tools/common/png_file.h"

#include "world/map.h"
#include "world/tables.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool pure_red(const unsigned char* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; }

// Dark by luma (0.299 R + 0.587 G + 0.114 B below one half), in whole numbers.
bool dark(const unsigned char* p) { return 299 * p[0] + 587 * p[1] + 114 * p[2] < 127500; }

int rock_within(const unsigned char* grid, int cx, int cy, int r)
{
    int rock = 0;
    for (int y = std::max(0, cy - r); y <= std::min(map_size - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(map_size - 1, cx + r); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                rock += grid[static_cast<std::size_t>(y) * map_size + x] == 1;
    return rock;
}

// Prints what the ship cannot reach or what sits in rock; returns how many.
int report_problems(const unsigned char* grid, const cave_site* sites, int n_sites, const std::vector<vantor_place>& v,
                    const reach_map& reach)
{
    int problems = 0;
    for (int s = 0; s < n_sites; ++s) {
        const char* what = s == 0 ? "the ship's start" : s == 1 ? "the home base" : "base";
        int rock = rock_within(grid, sites[s].x, sites[s].y, s == 0 ? ship_clearance : base_ring);
        if (rock > 0) {
            std::printf("  %s %s(%d, %d): %d rock cells within %d cells\n", what, s >= 2 ? "" : "at ", sites[s].x,
                        sites[s].y, rock, s == 0 ? ship_clearance : base_ring);
            ++problems;
        }
        if (s > 0 && !reaches(reach, sites[s].x, sites[s].y, 0)) {
            std::printf("  %s %s(%d, %d): out of the ship's reach\n", what, s >= 2 ? "" : "at ", sites[s].x, sites[s].y);
            ++problems;
        }
    }
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!reaches(reach, static_cast<int>(v[i].x), static_cast<int>(v[i].y), vantor_reach)) {
            std::printf("  vantor %zu at (%.1f, %.1f): out of the ship's reach\n", i + 1, v[i].x, v[i].y);
            ++problems;
        }
    return problems;
}

// How many cells of the grid's outermost rows and columns are not rock.
long long open_edge_cells(const unsigned char* grid)
{
    long long open = 0;
    for (int i = 0; i < map_size; ++i) {
        open += grid[i] != 1;                                                    // row 0
        open += grid[static_cast<std::size_t>(map_size - 1) * map_size + i] != 1; // the top row
        if (i > 0 && i < map_size - 1) {
            open += grid[static_cast<std::size_t>(i) * map_size] != 1;                // column 0
            open += grid[static_cast<std::size_t>(i) * map_size + map_size - 1] != 1; // the last column
        }
    }
    return open;
}

} // namespace

int draw_command(const char* png, const char* out, bool carve)
{
    const std::string target = out ? out : "map/0.map";
    note_input(png);
    const std::string refusal = refuse_outputs({target}, make_missing_folders);
    if (!refusal.empty()) {
        std::fprintf(stderr, "vantor-map: %s\n", refusal.c_str());
        return 1;
    }
    int iw = 0, ih = 0;
    std::vector<unsigned char> rgb;
    std::string error;
    if (!read_png(png, iw, ih, rgb, error)) {
        std::fprintf(stderr, "vantor-map: %s\n", error.c_str());
        return 1;
    }
    const int f = std::min(map_size / iw, map_size / ih);
    const int ox = (map_size - iw * f) / 2, oy = (map_size - ih * f) / 2;
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    std::fill(grid.get(), grid.get() + map_cells, static_cast<unsigned char>(1));
    std::vector<vantor_place> sites; // the first max_map_vantors + 1 at most, however many there are
    std::size_t reds = 0;
    // Bottom row of the picture first, each row left to right: the vantors' order.
    for (int r = ih - 1; r >= 0; --r) {
        int y0 = oy + (ih - 1 - r) * f;
        for (int c = 0; c < iw; ++c) {
            const unsigned char* p = &rgb[(static_cast<std::size_t>(r) * iw + c) * 3];
            bool red = pure_red(p);
            unsigned char cell = (red || dark(p)) ? 0 : 1;
            for (int y = y0; y < y0 + f; ++y)
                std::fill_n(grid.get() + static_cast<std::size_t>(y) * map_size + ox + c * f, f, cell);
            if (red && ++reds <= static_cast<std::size_t>(max_map_vantors) + 1)
                sites.push_back(vantor_place{static_cast<float>(ox + c * f) + static_cast<float>(f) * 0.5f,
                                             static_cast<float>(y0) + static_cast<float>(f) * 0.5f});
        }
    }
    if (sites.size() > static_cast<std::size_t>(max_map_vantors)) {
        std::fprintf(stderr, "vantor-map: %s has %zu pure red pixels; the game uses at most 99 vantors\n", png, reds);
        return 1;
    }
    if (sites.empty()) {
        std::fprintf(stderr, "vantor-map: %s has no pure red pixel; a map needs 1 to 99 vantors, as generate makes\n",
                     png);
        return 1;
    }
    std::printf("%s: %d x %d pixels, each %d x %d cells, from (%d, %d); %zu vantors\n", png, iw, ih, f, f, ox, oy,
                sites.size());

    const int threads = usable_threads();
    cave_site places[game_site_count];
    int n_places = game_sites(places);
    reach_map reach;
    if (carve) {
        open_chambers(grid.get(), map_size, map_size, places, n_places);
        find_reach(grid.get(), map_size, map_size, start_x, start_y, reach, threads);
        std::vector<reach_target> targets;
        for (int s = 1; s < n_places; ++s)
            targets.push_back(reach_target{places[s].x, places[s].y, 0});
        for (const vantor_place& v : sites)
            targets.push_back(reach_target{static_cast<int>(v.x), static_cast<int>(v.y), vantor_reach});
        int carved = carve_passages(grid.get(), map_size, map_size, start_x, start_y, targets.data(),
                                    static_cast<int>(targets.size()), reach, threads);
        std::printf("carved: chambers at the start and the bases, %d passage%s\n", carved, carved == 1 ? "" : "s");
    } else {
        find_reach(grid.get(), map_size, map_size, start_x, start_y, reach, threads);
    }
    std::printf("unreachable or in rock:\n");
    int problems = report_problems(grid.get(), places, n_places, sites, reach);
    if (const long long open = open_edge_cells(grid.get())) {
        std::printf("  the grid's edge: %lld open cells, no rock border: the ship can fly off the map there\n", open);
        ++problems;
    }
    if (problems == 0)
        std::printf("  nothing: every base and vantor can be reached\n");

    set_new_map_tables(sites.data(), static_cast<int>(sites.size()));
    if (!write_map_file(target.c_str(), grid.get(), error)) {
        std::fprintf(stderr, "vantor-map: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", target.c_str());
    return problems == 0 ? 0 : 3;
}
