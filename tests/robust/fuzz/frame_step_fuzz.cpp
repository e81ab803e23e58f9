// The fuzz target: one input is the three stored tables of a map file (ships,
// vantors, bullets with their counts, in file order, 80,812 bytes) and then one
// byte of keys per frame step, played through the real frame step over a small
// fixed cave around the start. A short input replaces only the front of the
// tables, as a short map file does. Before each step the object passes also
// run twice from the same state, with the fast bullet pass and with the
// straightforward one, and must leave the same bytes.
#include "game/frame_step.h"
#include "game/random.h"
#include "game/ship.h"
#include "game/start.h"
#include "game/vantors.h"
#include "math/trig.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "tests/game/reference_rules.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Frame steps per input; Esc in the key script ends a run early.
constexpr int fuzz_steps = 250;

// The straightforward sweeps test every bullet against every target in every
// call; states that would cost more pair tests than this skip the comparison.
constexpr long long reference_pair_budget = 200000;

// Key byte bits, one byte per frame step after the tables.
constexpr int key_bits[5] = {VK_Z, VK_OEM_COMMA, VK_OEM_PERIOD, VK_X, VK_F2};
constexpr unsigned char esc_bit = 0x20;

struct table_part {
    void* at;
    std::size_t size;
};
static const table_part table_parts[6] = {
    {ships, sizeof ships},     {&ship_count, sizeof ship_count},     {vantors, sizeof vantors},
    {&vantor_count, sizeof vantor_count}, {bullets, sizeof bullets}, {&bullet_count, sizeof bullet_count},
};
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
    if (const char* failed = allocate_run_buffers()) {
        std::fprintf(stderr, "fuzz: cannot allocate the %s\n", failed);
        std::abort();
    }
    build_trig_tables();
    carve_cave();
    // A new game in the middle of an input finds no map file: the tables go
    // back to their reset state and the cave stays.
    set_map_file("/nonexistent/vantor-fuzz.map");
}

// Everything the object passes can change but the picture, which each run
// draws on a cleared frame (the frame step clears it anyway).
struct pass_state {
    vantor_entity v[vantor_slots];
    bullet_entity b[bullet_slots];
    ship_entity s[ship_slots];
    base_entity a[base_slots];
    int counts[4];
    int awake[vantor_awake_slots];
    uint32_t random;
};
static pass_state before, fast_after, reference_after;
static unsigned char fast_frame[frame_bytes];

static void save(pass_state& p)
{
    std::memcpy(p.v, vantors, sizeof vantors);
    std::memcpy(p.b, bullets, sizeof bullets);
    std::memcpy(p.s, ships, sizeof ships);
    std::memcpy(p.a, bases, sizeof bases);
    const int counts[4] = {vantor_count, bullet_count, ship_count, base_count};
    std::memcpy(p.counts, counts, sizeof counts);
    std::memcpy(p.awake, vantor_awake, sizeof vantor_awake);
    p.random = random_state;
}

static void restore(const pass_state& p)
{
    std::memcpy(vantors, p.v, sizeof vantors);
    std::memcpy(bullets, p.b, sizeof bullets);
    std::memcpy(ships, p.s, sizeof ships);
    std::memcpy(bases, p.a, sizeof bases);
    vantor_count = p.counts[0];
    bullet_count = p.counts[1];
    ship_count = p.counts[2];
    base_count = p.counts[3];
    std::memcpy(vantor_awake, p.awake, sizeof vantor_awake);
    random_state = p.random;
}

// Runs the object passes from the current state with each bullet pass and
// aborts (a finding) if they part; the state is left as it was.
static void compare_bullet_passes()
{
    count_vantors();
    count_ships();
    count_bases();
    count_bullets();
    long long in_play = 0;
    for (int i = 1; i <= bullet_count; ++i)
        in_play += bullets[i].active == 1;
    if (in_play * bullet_count * (vantor_count + base_count + ship_count + 1) > reference_pair_budget)
        return;
    save(before);
    clear_frame();
    object_passes(true);
    save(fast_after);
    std::memcpy(fast_frame, frame_buffer, frame_bytes);
    restore(before);
    clear_frame();
    object_passes(false);
    save(reference_after);
    restore(before);
    if (std::memcmp(&fast_after, &reference_after, sizeof fast_after) != 0 ||
        std::memcmp(fast_frame, frame_buffer, frame_bytes) != 0) {
        std::fprintf(stderr, "fuzz: the fast bullet pass left other bytes than the straightforward one\n");
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    set_up_once();

    // Every input starts as a run does.
    frame_count = 0;
    fire_stamp = 0;
    random_state = 1;
    map_sx = map_sy = 0;
    headless_reset();
    headless_release_keys();

    reset_vantors();
    reset_bullets();
    reset_bases();
    reset_ships();
    std::size_t used = 0;
    for (const table_part& p : table_parts) {
        std::size_t n = size - used < p.size ? size - used : p.size;
        std::memcpy(p.at, data + used, n);
        used += n;
    }
    ship_entity& s = ships[1];
    s.active = 1;
    s.hp = 10.0f;
    s.x = 510.0f;
    s.y = 510.0f;

    for (int step = 0; step < fuzz_steps; ++step) {
        std::size_t at = tables_bytes + static_cast<std::size_t>(step);
        unsigned char keys = at < size ? data[at] : 0;
        for (int k = 0; k < 5; ++k)
            headless_set_key(key_bits[k], keys & (1u << k));
        compare_bullet_passes();
        frame_step();
        if (keys & esc_bit)
            break;
    }
    return 0;
}
