// The far end of frame_count: a run that starts just below INT_MAX and goes
// through the wrap to INT_MIN, with the gun held down, one vantor and the
// bases aimed at a ship held still in the home base's range. The rhythms go
// on as before the wrap: the gun fires every 21 frames, the home base repairs
// in frames whose count mod 20 is 1, vantors and bases fire only in the first
// part of their cycles and keep firing. The mod is that of the wrapped value,
// taken in 0..n-1.
#include "game/frame_step.h"
#include "game/start.h"
#include "game/state.h"
#include "math/trig.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "world/map.h"
#include "world/tables.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

int mod(int v, int n)
{
    int r = v % n;
    return r < 0 ? r + n : r;
}

struct FarEnd : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_EQ(allocate_run_buffers(), nullptr);
        build_trig_tables();
        std::memset(map_data, 0, map_cells); // open everywhere: shots fly on
    }
    static void TearDownTestSuite() { free_run_buffers(); }

    void SetUp() override
    {
        reset_tables();
        // Far to the ship's left: awake, aimed at it, its shots still under way
        // when the test ends.
        vantors[1].active = 1;
        vantors[1].x = 10;
        vantors[1].y = 510;
        release_script_keys();
        set_script_key(VK_X, true);
        fire_stamp = 0;
        random_state = 1;
        map_sx = map_sy = 200;
    }
    void TearDown() override { release_script_keys(); }

    // The ship held at its start, at rest, with hp 5 of 10 before each step.
    static void hold_ship()
    {
        ship_entity& s = ships[1];
        s.active = 1;
        s.x = s.y = 510;
        s.vx = s.vy = 0;
        s.angle = 0;
        s.hp = 5;
    }
};

TEST_F(FarEnd, RhythmsGoOnThroughTheWrap)
{
    frame_count = INT_MAX - 150;
    std::vector<long> gun_steps;
    int vantor_shots_after = 0, base_shots_after = 0, repairs_after = 0;
    bool wrapped = false;
    for (long step = 0; step < 450; ++step) {
        int active_before[bullet_slots];
        for (int i = 0; i < bullet_slots; ++i)
            active_before[i] = bullets[i].active;
        hold_ship();
        int before = frame_count;
        frame_step();
        const int now = frame_count;
        ASSERT_EQ(now, before == INT_MAX ? INT_MIN : before + 1);
        wrapped = wrapped || now == INT_MIN;

        bool repaired = ships[1].hp == 6;
        EXPECT_EQ(repaired, mod(now, 20) == 1) << "frame_count " << now << " hp " << ships[1].hp;
        repairs_after += wrapped && repaired;

        for (int i = 1; i < bullet_slots; ++i) {
            const bullet_entity& b = bullets[i];
            if (active_before[i] == 1 || b.active != 1)
                continue;
            if (b.from_player) {
                gun_steps.push_back(step);
            } else if (b.owner == 1) {
                EXPECT_LT(mod(now, 60), 30) << "vantor shot at frame_count " << now;
                vantor_shots_after += wrapped;
            } else {
                EXPECT_LT(mod(now, 25), 15) << "base shot at frame_count " << now;
                base_shots_after += wrapped;
            }
        }
    }
    EXPECT_TRUE(wrapped);
    ASSERT_GE(gun_steps.size(), 21u);
    for (std::size_t k = 1; k < gun_steps.size(); ++k)
        EXPECT_EQ(gun_steps[k] - gun_steps[k - 1], 21) << "gun shots " << k - 1 << " and " << k;
    EXPECT_GE(repairs_after, 14);
    EXPECT_GE(vantor_shots_after, 1);
    EXPECT_GE(base_shots_after, 1);
}

} // namespace
