// The fast bullet pass against the straightforward one on randomised scenes:
// crowds of bullets of both kinds around targets with little hp, bullets
// beyond the map's edges, rock, records with active 2. Every frame runs twice
// from the same state, once with each pass, and everything must agree.
#include "game_fixture.h"

#include "game/bullets.h"
#include "game/frame_step.h"
#include "game/state.h"
#include "reference/reference_rules.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

// Everything a frame can change: the run state and the picture.
struct world_state {
    run_snapshot run;
    std::vector<unsigned char> frame;
};

void save(world_state& w)
{
    save_run(w.run);
    w.frame.assign(frame_buffer, frame_buffer + frame_bytes);
}

// One whole frame step with the given bullet pass and keys.
void scene_frame(void (*pass)(), bool fire, bool thrust)
{
    set_script_key(VK_X, fire);
    set_script_key(VK_Z, thrust);
    set_script_key(VK_OEM_COMMA, thrust);
    bullet_pass_routine = pass;
    frame_step();
    bullet_pass_routine = bullet_pass;
}

bool same(const world_state& x, const world_state& y) { return same_run(x.run, y.run) && x.frame == y.frame; }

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
        static world_state start, fast, slow;
        for (int f = 0; f < 6; ++f) {
            bool fire = scene.chance(0.5), thrust = scene.chance(0.3);
            save(start);
            scene_frame(bullet_pass, fire, thrust);
            save(fast);
            restore_run(start.run);
            scene_frame(reference_bullet_pass, fire, thrust);
            save(slow);
            ASSERT_TRUE(same(fast, slow)) << "seed " << seed << " frame " << f;
            for (int i = 1; i < bullet_slots; ++i)
                hits += start.run.bullets[i].active == 1 && fast.run.bullets[i].active == 0;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 420);
    EXPECT_GT(hits, 2000) << "the scenes must be crowded enough to hit";
}

} // namespace
