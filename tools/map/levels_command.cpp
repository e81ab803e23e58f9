// `vantor-map levels`, `level-run` and `generate --level`: the campaign's
// list, a level's proven run written to a file, a level's map written as a
// map file (its enemy bases are the level's and no part of the file).
#include "generator/map_file.h"
#include "generator/parallel.h"
#include "levels/levels.h"
#include "system/output_file.h"
#include "tools/map/commands.h"
#include "world/map.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Serves the campaign's levels from the tables built into the program: it lists them, copies a
// level's run to a file, or makes a level's map and writes it. Levels count from 1 and
// level_recipes from 0, hence the n - 1; generate_level_command does not check n, so its caller
// must pass a level that exists. Both writing commands return 1 with a message on stderr when a
// step fails.
int levels_command()
{
    for (int n = 1; n <= level_count; ++n) {
        const level_recipe& r = level_recipes[n - 1];
        // A negative par prints as a dash, so each line keeps its five fields.
        const long long par = level_par(n);
        std::printf("%d \"%s\" %s %d %d\n", n, r.name, par < 0 ? "-" : std::to_string(par).c_str(), r.vantors,
                    r.base_count);
    }
    return 0;
}

// The run is text ending in a zero byte, which strlen leaves out of the file. Once begin_output
// has succeeded, the output must be either finished or abandoned.
int level_run_command(int n, const char* out)
{
    const char* run = level_run(n);
    if (!run) {
        std::fprintf(stderr, "vantor-map: level %d has no proven run in this build\n", n);
        return 1;
    }
    output_file file;
    std::string error;
    if (!begin_output(out, file, error, make_missing_folders)) {
        std::fprintf(stderr, "vantor-map: %s\n", error.c_str());
        return 1;
    }
    const std::size_t size = std::strlen(run);
    if (std::fwrite(run, 1, size, file.stream) != size) {
        abandon_output(file);
        std::fprintf(stderr, "vantor-map: cannot write %s\n", out);
        return 1;
    }
    if (!finish_output(file, error)) {
        std::fprintf(stderr, "vantor-map: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "vantor-map: %s: level %d's run, %lld steps\n", out, n, level_par(n));
    return 0;
}

// Kept outside print_stage because that is passed as a plain callback; it must be set to true
// before each map's first stage.
static bool first_stage;

// Puts a comma before each name but the first.
static void print_stage(const char* name)
{
    std::fprintf(stderr, "%s%s", first_stage ? "" : ", ", name);
    first_stage = false;
}

int generate_level_command(int n, const char* out, int threads)
{
    const std::string refusal = refuse_outputs({out}, make_missing_folders);
    if (!refusal.empty()) {
        std::fprintf(stderr, "vantor-map: %s\n", refusal.c_str());
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    // Zero, which the command line passes when --threads is absent, means choose here.
    if (threads <= 0)
        threads = usable_threads();
    const level_recipe& r = level_recipes[n - 1];
    std::fprintf(stderr, "vantor-map: %s (level %d, \"%s\", %d vantors): ", out, n, r.name, r.vantors);
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    first_stage = true;
    std::string error;
    if (!make_level_map(n, grid.get(), threads, print_stage, error)) {
        std::fprintf(stderr, "\nvantor-map: %s\n", error.c_str());
        return 1;
    }
    print_stage("writing");
    if (!write_map_file(out, grid.get(), error)) {
        std::fprintf(stderr, "\nvantor-map: %s\n", error.c_str());
        return 1;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, ": done in %.2f s (%d threads); the level's %d enemy base%s %s not in the file, which holds "
                         "no bases: the game played on it has the three of every map\n",
                 secs, threads, r.base_count, r.base_count == 1 ? "" : "s", r.base_count == 1 ? "is" : "are");
    return 0;
}
