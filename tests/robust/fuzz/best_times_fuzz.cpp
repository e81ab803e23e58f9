// The fuzz target over the best-times store: one input is the store's text,
// read as the game reads it at start for a small map that it then loads,
// then a win whose time the input's first byte gives. Whatever the text, the
// game starts with a best time that is a whole number of steps or none; a
// win that the store keeps is read back from it as the better of the two.
#include "common/best_times.h"
#include "game/load_map.h"
#include "tests/robust/fuzz/fuzz_file.h"
#include "world/tables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The map: a small file of its own beside the input's, written once and
// removed with the input's folder (its digest, 8d0b7e886a066fa8, is the one
// the seeds' lines name).
static std::string map_path;

static void set_up_once(const char* input_path)
{
    if (!map_path.empty())
        return;
    map_path = std::string(input_path) + ".map";
    FILE* f = std::fopen(map_path.c_str(), "wb");
    if (!f || std::fputs("the front of a map\n", f) < 0 || std::fclose(f) != 0) {
        std::perror("fuzz: cannot write the map");
        std::abort();
    }
    set_up_run();
    set_map_file(map_path.c_str());
}

// The store opened and the map loaded, as the game starts.
static void start_game(const char* store)
{
    best_times_open(store, map_path);
    load_map(0);
}

static void fail(const char* what, long long value)
{
    std::fprintf(stderr, "fuzz: %s: %lld\n", what, value);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const char* store = input_as_file(data, size);
    set_up_once(store);
    start_game(store);
    const long long best = best_steps();
    if (best == 0 || best < -1)
        fail("the store gave the best time", best);
    if (game_steps() != 0 || game_won())
        fail("a game starts with its clock at", game_steps());

    // A win after 1 to 8 steps: the vantors gone and only the home base left.
    const long long won_at = size > 0 ? 1 + data[0] % 8 : 1;
    vantor_count = 1;
    base_count = 1;
    std::string error;
    bool kept = true;
    for (long long step = 1; step <= won_at; ++step) {
        if (step == won_at)
            vantor_count = 0;
        kept = best_after_step(0, true, error) && kept;
    }
    if (!game_won() || game_steps() != won_at)
        fail("a win after steps was not seen", won_at);
    if (!kept)
        return 0; // a store the game would not write; what it said is its own check
    start_game(store);
    const long long expected = best == -1 || won_at < best ? won_at : best;
    if (best_steps() != expected)
        fail("the store read back after a win gives the best time", best_steps());
    return 0;
}
