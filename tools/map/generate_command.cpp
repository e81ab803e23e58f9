// `vantor-map generate`: the generator's map for a seed, its stages on
// stderr as they begin, written atomically.
#include "generator/generate.h"
#include "generator/map_file.h"
#include "generator/parallel.h"
#include "system/output_file.h"
#include "tools/map/commands.h"
#include "world/map.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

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
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    first_stage = true;
    int carved = 0;
    std::string error;
    if (!generate_map(opt, threads, grid.get(), print_stage, carved, error)) {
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
