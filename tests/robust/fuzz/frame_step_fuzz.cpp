// The fuzz target over the frame step: one input is the three stored tables of
// a map file (ships, vantors, bullets with their counts, in file order, 80,812
// bytes) and then one byte of keys per frame step, played through the real
// frame step over a small fixed cave around the start. A short input replaces
// only the front of the tables, as a short map file does. Where affordable,
// each step runs twice from the same state, with the straightforward bullet
// pass and with the game's own, and must leave the same bytes.
#include "game/bullets.h"
#include "game/frame_step.h"
#include "game/start.h"
#include "game/state.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "reference/reference_rules.h"
#include "tests/robust/fuzz/fuzz_file.h"
#include "game/load_map.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Frame steps per input; Esc in the key script ends a run early.
constexpr int fuzz_steps = 200;

// The straightforward sweeps test every bullet against every target in every
// call; states that would cost more pair tests than this skip the comparison.
constexpr long long reference_pair_budget = 200000;

// Key byte bits, one byte per frame step after the tables.
constexpr int key_bits[5] = {VK_Z, VK_OEM_COMMA, VK_OEM_PERIOD, VK_X, VK_F2};
constexpr unsigned char esc_bit = 0x20;

constexpr std::size_t tables_bytes = map_file_bytes - map_ships_at;

// Sets cells [x0, x1) x [y0, y1) to value.
static void fill_cells(int x0, int y0, int x1, int y1, unsigned char value)
{
    for (int y = y0; y < y1; ++y)
        std::memset(map_data + static_cast<std::size_t>(y) * map_size + x0, value, static_cast<std::size_t>(x1 - x0));
}

// The cave: rock everywhere but an open hall around the start and the home
// base, with rock pillars, a band of cells of value 2 and an open shaft to
// the top edge of the world, so bullets meet rock, pass and leave the map.
static void carve_cave()
{
    fill_cells(200, 200, 1100, 900, 0);
    for (int y = 230; y < 900; y += 90)
        for (int x = 230; x < 1100; x += 120)
            fill_cells(x, y, x + 12, y + 6, 1);
    fill_cells(200, 700, 1100, 708, 2);
    fill_cells(640, 900, 700, map_size, 0);
}

// Once per process: the run buffers, the angle tables and the cave.
static void set_up_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    set_up_run();
    carve_cave();
    // A new game in the middle of an input finds no map file: the tables go
    // back to their reset state and the cave stays.
    set_map_file("/nonexistent/vantor-fuzz.map");
}

// Whether the straightforward sweeps of the coming step stay within budget.
static bool reference_affordable()
{
    count_vantors();
    count_ships();
    count_bases();
    count_bullets();
    long long in_play = 0;
    for (int i = 1; i <= bullet_count; ++i)
        in_play += bullets[i].active == 1;
    return in_play * bullet_count * (vantor_count + base_count + ship_count + 1) <= reference_pair_budget;
}

static run_snapshot before, reference_after, fast_after;
// The straightforward step draws here, the game's own in frame_buffer: each
// step draws its frame afresh, so none is copied.
static unsigned char reference_frame[frame_bytes];

// One frame step. When affordable it runs first with the straightforward
// bullet pass, then again from the same state with the game's own; the two
// must leave the same state and picture (else abort: a finding).
static void checked_frame_step()
{
    if (!reference_affordable()) {
        frame_step();
        return;
    }
    save_run(before);
    unsigned char* const game_frame = frame_buffer;
    frame_buffer = reference_frame;
    bullet_pass_routine = reference_bullet_pass;
    frame_step();
    bullet_pass_routine = bullet_pass;
    frame_buffer = game_frame;
    save_run(reference_after);
    restore_run(before);
    frame_step();
    save_run(fast_after);
    // Bit for bit alike mostly; else alike as same_run compares (NaNs).
    const bool same = std::memcmp(&fast_after, &reference_after, sizeof fast_after) == 0 ||
                      same_run(fast_after, reference_after);
    if (!same || std::memcmp(reference_frame, frame_buffer, frame_bytes) != 0) {
        std::fprintf(stderr, "fuzz: the fast bullet pass left other bytes than the straightforward one\n");
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    set_up_once();

    // Every input starts as a run does.
    reset_run_clocks();
    headless_reset();
    release_script_keys();

    reset_tables();
    // The map file's sections after the grid, filled as a short file fills them.
    const map_sections sections = map_file_sections(map_data);
    std::size_t used = 0;
    for (int k = 1; k < map_section_count; ++k) {
        const map_section& p = sections.in_order[k];
        std::size_t n = size - used < p.size ? size - used : p.size;
        std::memcpy(p.at, data + used, n);
        used += n;
    }
    place_player_ship();

    for (int step = 0; step < fuzz_steps; ++step) {
        std::size_t at = tables_bytes + static_cast<std::size_t>(step);
        unsigned char keys = at < size ? data[at] : 0;
        for (int k = 0; k < 5; ++k)
            set_script_key(key_bits[k], keys & (1u << k));
        checked_frame_step();
        if (keys & esc_bit)
            break;
    }
    return 0;
}
