// The fuzz target over the map loader: one input is the front of a map file,
// the file ending where the input does, loaded as a new game loads its map.
// Whatever the bytes, the grid holds them and nothing past them changes, the
// tables the file did not reach are the new game's, and the loading screen
// reports the short map. Only the grid's cells the input wrote go back to
// rock after it, so an input costs its own length, not the grid's.
#include "game/load_map.h"
#include "game/start.h"
#include "game/state.h"
#include "platform/headless.h"
#include "raster/frame.h"
#include "tests/robust/fuzz/fuzz_file.h"
#include "world/map.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The cells past the input checked to be untouched.
constexpr std::size_t checked_after = 65536;

static run_snapshot fresh_game, loaded;

static void fail(const char* what, std::size_t size)
{
    std::fprintf(stderr, "fuzz: %s (an input of %zu bytes)\n", what, size);
    std::abort();
}

// Once per process: the run buffers (the grid all rock) and the tables of a
// new game on an empty map file.
static void set_up_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    set_up_run();
    reset_run_clocks();
    set_map_file(input_as_file(nullptr, 0));
    begin_game();
    save_run(fresh_game);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    set_up_once();
    if (size >= map_cells)
        return -1; // the fuzzer's inputs stay in the grid
    set_map_file(input_as_file(data, size));
    headless_reset();
    begin_game();

    if (size > 0 && std::memcmp(map_data, data, size) != 0)
        fail("the grid does not hold the map's bytes", size);
    static unsigned char rock[checked_after];
    if (rock[0] != 1)
        std::memset(rock, 1, sizeof rock);
    if (std::memcmp(map_data + size, rock, std::min(checked_after, map_cells - size)) != 0)
        fail("a cell past the map's end changed", size);
    save_run(loaded);
    if (std::memcmp(&loaded, &fresh_game, sizeof loaded) != 0 && !same_run(loaded, fresh_game))
        fail("a map that ends in the grid changed the tables", size);
    if (headless.shown_now != 2 || headless.waits != 1 || headless.last_wait_ms != 3000)
        fail("the loading screen did not report a short map and wait", size);

    std::memset(map_data, 1, size);
    return 0;
}
