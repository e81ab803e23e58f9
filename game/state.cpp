// The frame clock, and the save, restore and compare of the whole run state
// for the benchmarks' scenes, the fuzz target and the tests that run a frame
// twice from one state.
#include "game/state.h"

#include <cmath>
#include <cstring>

// Keeps the frame counter, copies the run's globals into and out of a run_snapshot, and compares
// two snapshots. save_run and restore_run mirror each other field by field, so a new field belongs
// in both, in the struct and in the size sum below. same_run relies on the four tables leading the
// struct.
int frame_count;

int frame_mod(int n)
{
    // The remainder takes the sign of frame_count: with n = 60, -1 gives -1, lifted to 59. n must
    // be positive.
    int r = frame_count % n;
    return r < 0 ? r + n : r;
}

// Signed overflow is undefined, so the sum is made unsigned: 2147483647 becomes -2147483648.
void advance_frame_count() { frame_count = static_cast<int>(static_cast<unsigned>(frame_count) + 1u); }

// The first four ints are the counts, the other four the camera pair, frame_count and fire_stamp.
static_assert(sizeof(run_snapshot) == sizeof vantors + sizeof bullets + sizeof ships + sizeof bases +
                                          4 * sizeof(int) + 4 * sizeof(int) + sizeof(uint32_t) + sizeof vantor_awake,
              "a snapshot has no padding, so same_run may compare its bytes");

void save_run(run_snapshot& s)
{
    // sizeof takes the whole array, so slots beyond the counts are copied too.
    std::memcpy(s.vantors, vantors, sizeof vantors);
    std::memcpy(s.bullets, bullets, sizeof bullets);
    std::memcpy(s.ships, ships, sizeof ships);
    std::memcpy(s.bases, bases, sizeof bases);
    s.vantor_count = vantor_count;
    s.bullet_count = bullet_count;
    s.ship_count = ship_count;
    s.base_count = base_count;
    s.map_sx = map_sx;
    s.map_sy = map_sy;
    s.frame_count = frame_count;
    s.fire_stamp = fire_stamp;
    s.random_state = random_state;
    std::memcpy(s.vantor_awake, vantor_awake, sizeof vantor_awake);
}

void restore_run(const run_snapshot& s)
{
    std::memcpy(vantors, s.vantors, sizeof vantors);
    std::memcpy(bullets, s.bullets, sizeof bullets);
    std::memcpy(ships, s.ships, sizeof ships);
    std::memcpy(bases, s.bases, sizeof bases);
    vantor_count = s.vantor_count;
    bullet_count = s.bullet_count;
    ship_count = s.ship_count;
    base_count = s.base_count;
    map_sx = s.map_sx;
    map_sy = s.map_sy;
    frame_count = s.frame_count;
    fire_stamp = s.fire_stamp;
    random_state = s.random_state;
    std::memcpy(vantor_awake, s.vantor_awake, sizeof vantor_awake);
}

// n records of two tables of T, word by word: the words in int_words (a bit
// per word) bit for bit, the float words by bits or as two NaNs.
template <typename T> static bool same_records(const T* a, const T* b, int n, unsigned int_words)
{
    static_assert(sizeof(T) == 10 * sizeof(uint32_t), "ten words a record");
    for (int i = 0; i < n; ++i) {
        // Compared as raw words, because a float comparison would call 0.0 and -0.0 equal.
        uint32_t x[10], y[10];
        std::memcpy(x, &a[i], sizeof x);
        std::memcpy(y, &b[i], sizeof y);
        for (int w = 0; w < 10; ++w) {
            if (x[w] == y[w])
                continue;
            float fx, fy;
            std::memcpy(&fx, &x[w], sizeof fx);
            std::memcpy(&fy, &y[w], sizeof fy);
            // A differing int word fails even when both patterns would read as NaN.
            if ((int_words >> w & 1u) || !(std::isnan(fx) && std::isnan(fy)))
                return false;
        }
    }
    return true;
}

bool same_run(const run_snapshot& a, const run_snapshot& b)
{
    // Bits 0 and 1 mark the first two words; bullets add words 8 and 9, making 0x303.
    constexpr unsigned active_and_id = 0x3, bullet_ints = 0x3 | 1u << 8 | 1u << 9; // owner, from_player
    // Everything past this offset is integer data, so a plain byte comparison is exact there.
    const std::size_t tables = sizeof a.vantors + sizeof a.bullets + sizeof a.ships + sizeof a.bases;
    return same_records(a.vantors, b.vantors, vantor_slots, active_and_id) &&
           same_records(a.bullets, b.bullets, bullet_slots, bullet_ints) &&
           same_records(a.ships, b.ships, ship_slots, active_and_id) &&
           same_records(a.bases, b.bases, base_slots, active_and_id) &&
           std::memcmp(reinterpret_cast<const char*>(&a) + tables, reinterpret_cast<const char*>(&b) + tables,
                       sizeof a - tables) == 0;
}

void reset_run_clocks()
{
    frame_count = 0;
    fire_stamp = 0;
    random_state = 1;
    map_sx = map_sy = 0;
    std::memset(vantor_awake, 0, sizeof vantor_awake);
}
