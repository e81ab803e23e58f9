// The fast bullet pass against the straightforward one on randomised scenes:
// crowds of bullets of both kinds around targets with little hp, bullets
// beyond the map's edges, rock, records with active 2. Every frame runs twice
// from the same state, once with each pass, and everything must agree.
#include "game_fixture.h"

#include "tests/game/reference_rules.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

// Everything a frame can change.
struct world_state {
    vantor_entity v[vantor_slots];
    bullet_entity b[bullet_slots];
    ship_entity s[ship_slots];
    base_entity a[base_slots];
    int counts[4];
    int camera[2];
    int frames, stamp;
    uint32_t random;
    std::vector<unsigned char> frame;
};

void save(world_state& w)
{
    std::memcpy(w.v, vantors, sizeof vantors);
    std::memcpy(w.b, bullets, sizeof bullets);
    std::memcpy(w.s, ships, sizeof ships);
    std::memcpy(w.a, bases, sizeof bases);
    w.counts[0] = vantor_count;
    w.counts[1] = bullet_count;
    w.counts[2] = ship_count;
    w.counts[3] = base_count;
    w.camera[0] = map_sx;
    w.camera[1] = map_sy;
    w.frames = frame_count;
    w.stamp = fire_stamp;
    w.random = random_state;
    w.frame.assign(frame_buffer, frame_buffer + frame_bytes);
}

void restore(const world_state& w)
{
    std::memcpy(vantors, w.v, sizeof vantors);
    std::memcpy(bullets, w.b, sizeof bullets);
    std::memcpy(ships, w.s, sizeof ships);
    std::memcpy(bases, w.a, sizeof bases);
    vantor_count = w.counts[0];
    bullet_count = w.counts[1];
    ship_count = w.counts[2];
    base_count = w.counts[3];
    map_sx = w.camera[0];
    map_sy = w.camera[1];
    frame_count = w.frames;
    fire_stamp = w.stamp;
    random_state = w.random;
    std::memcpy(frame_buffer, w.frame.data(), frame_bytes);
}

// The object part of a frame step, with either bullet pass: the ship's keys,
// the counts and awake flags, then the four passes.
void scene_frame(bool fast, bool fire, bool thrust)
{
    clear_frame();
    headless_set_key(VK_X, fire);
    headless_set_key(VK_Z, thrust);
    headless_set_key(VK_OEM_COMMA, thrust);
    control_ship();
    ship_physics();
    follow_camera();
    frame_count = static_cast<int>(static_cast<unsigned>(frame_count) + 1u);
    object_passes(fast);
}

bool same(const world_state& x, const world_state& y)
{
    return std::memcmp(x.v, y.v, sizeof x.v) == 0 && std::memcmp(x.b, y.b, sizeof x.b) == 0 &&
           std::memcmp(x.s, y.s, sizeof x.s) == 0 && std::memcmp(x.a, y.a, sizeof x.a) == 0 &&
           std::memcmp(x.counts, y.counts, sizeof x.counts) == 0 && x.random == y.random && x.frame == y.frame;
}

struct scene_maker {
    std::mt19937 rng;
    explicit scene_maker(unsigned seed) : rng(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // A spot in one of three crowds: inside the map, across its left edge,
    // across its right edge. Now and then a value no crowd holds.
    void spot(float& x, float& y)
    {
        int area = pick(0, 9);
        double cx = area < 6 ? 260 : area < 8 ? -10 : 9995;
        x = static_cast<float>(cx + uniform(-30, 30));
        y = static_cast<float>(260 + uniform(-30, 30));
        if (chance(0.01))
            x = chance(0.5) ? NAN : 1e30f;
    }
    int32_t active_word(double in_play) { return chance(in_play) ? 1 : chance(0.7) ? 0 : 2; }
    float small_hp() { return chance(0.5) ? 2.0f : static_cast<float>(pick(1, 12)); }

    void make(int bullets_wanted)
    {
        for (int y = 200; y < 320; ++y)
            for (int x = 0; x < map_size; x += (x == 300 ? 9650 : 1))
                map_data[x + static_cast<std::size_t>(y) * map_size] = chance(0.04) ? 1 : chance(0.02) ? 2 : 0;
        int nv = pick(0, 99);
        for (int i = 1; i <= nv; ++i) {
            vantor_entity& v = vantors[pick(1, 99)];
            v.active = active_word(0.85);
            spot(v.x, v.y);
            v.hp = small_hp();
            v.angle = static_cast<float>(pick(0, 72) * 5);
        }
        for (int i = 1; i < base_slots; ++i)
            if (i <= 4 || chance(0.2)) {
                base_entity& b = bases[i];
                b.active = active_word(0.9);
                spot(b.x, b.y);
                b.hp = small_hp() * 2;
                b.hp_max = 20;
            }
        for (int i = 0; i < ship_slots; ++i)
            if (i == 1 || chance(0.2)) {
                ship_entity& s = ships[i];
                s.active = i == 1 ? 1 : active_word(0.8);
                spot(s.x, s.y);
                if (i == 1 && !std::isfinite(s.x))
                    s.x = 250;
                s.vx = static_cast<float>(uniform(-1.5, 1.5));
                s.vy = static_cast<float>(uniform(-1.5, 1.5));
                s.hp = small_hp() * 2;
                s.hp_max = 10;
                s.angle = static_cast<float>(pick(0, 359));
            }
        double p = bullets_wanted / 999.0;
        for (int i = 1; i < bullet_slots; ++i)
            if (i == 999 ? bullets_wanted == 999 : chance(p)) {
                bullet_entity& b = bullets[i];
                b.active = active_word(0.9);
                spot(b.x, b.y);
                b.vx = static_cast<float>(uniform(-3, 3));
                b.vy = static_cast<float>(uniform(-3, 3));
                b.damage = chance(0.9) ? 2.0f : static_cast<float>(uniform(-1, 6));
                int kind = pick(0, 9);
                b.from_player = kind < 5 || kind == 9;
                b.owner = kind >= 5 ? pick(1, 20) : 0;
            }
        map_sx = 0;
        map_sy = 60;
    }
};

using SweepDiffTest = GameTest;

TEST_F(SweepDiffTest, FastPassAgreesWithTheFullSweepsFrameByFrame)
{
    const int sizes[] = {3, 12, 40, 40, 120, 300, 999};
    long hits = 0, compared = 0;
    for (unsigned seed = 1; seed <= 70; ++seed) {
        SetUp();
        scene_maker scene(seed);
        scene.make(sizes[seed % 7]);
        world_state start, fast, slow;
        for (int f = 0; f < 6; ++f) {
            bool fire = scene.chance(0.5), thrust = scene.chance(0.3);
            save(start);
            scene_frame(true, fire, thrust);
            save(fast);
            restore(start);
            scene_frame(false, fire, thrust);
            save(slow);
            ASSERT_TRUE(same(fast, slow)) << "seed " << seed << " frame " << f;
            for (int i = 1; i < bullet_slots; ++i)
                hits += start.b[i].active == 1 && fast.b[i].active == 0;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 420);
    EXPECT_GT(hits, 2000) << "the scenes must be crowded enough to hit";
}

} // namespace
