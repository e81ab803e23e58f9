// Vantors and bases: the random source, waking, the barrel turn, the fire
// rhythms and the bases' repair and drain of the ship.
#include "game_fixture.h"

#include "game/aim.h"
#include "game/bases.h"
#include "game/random.h"

#include <climits>
#include <cmath>
#include <vector>

namespace {

using VantorTest = GameTest;
using BaseTest = GameTest;

TEST_F(VantorTest, RandomSourceStartsWithTheKnownDraws)
{
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (int expect : first)
        EXPECT_EQ(next_random(), expect);
}

TEST_F(VantorTest, AwakeWhileTheSignedOffsetSumIsBelow1000)
{
    struct {
        float dx, dy;
        int awake;
    } cases[] = {
        {-5000, -4000, 1}, {600, 400, 0}, {1000, 0, 0}, {999, 0, 1}, {999.5f, 0, 1},
        {0, 1000, 0},      {2000, -1001, 1}, {-3000, 4000, 0},
    };
    ships[1].x = 5000;
    ships[1].y = 5000;
    int i = 0;
    for (const auto& c : cases) {
        vantors[i].x = 5000 + c.dx; // inactive records are flagged too
        vantors[i].y = 5000 + c.dy;
        i += 14; // spread over 0..98
    }
    wake_vantors();
    i = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(vantor_awake[i], c.awake) << c.dx << "," << c.dy;
        i += 14;
    }
}

// Puts ship 1 about 100 cells from vantor 1 along heading h (degrees), on
// whole cells so that the diagonals are exact.
void ship_along(double h)
{
    double r = h * 3.14159265358979323846 / 180;
    ships[1].x = static_cast<float>(vantors[1].x + std::round(100 * std::sin(r)));
    ships[1].y = static_cast<float>(vantors[1].y - std::round(100 * std::cos(r)));
}

TEST_F(VantorTest, BarrelTurnsDownUntilWithin5AndTheLongWayRound)
{
    struct {
        float angle;
        double heading; // of the ship seen from the vantor
        int frames;
        float expect;
    } cases[] = {
        {0, 0, 1, 5},      {0, 0, 10, 5},     // ship below: aim 360, rests at gap 5
        {100, 52, 9, 55},  {100, 52, 10, 60}, {100, 52, 11, 55},
        {100, 45, 10, 50}, {100, 45, 30, 50}, // aim exactly 45: rests at 50
        {35, 45, 7, 360},  {35, 45, 68, 55},  {35, 45, 69, 50}, {35, 45, 90, 50}, // the long way
        {3, 180, 1, 360},  {357, 0, 1, 0},    {354.5f, 356, 1, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        place_vantor(1, 5000, 5000);
        vantors[1].angle = c.angle;
        ship_along(c.heading);
        if (c.heading == 45) {
            ASSERT_EQ(aim_angle(vantors[1].x, vantors[1].y), 45.0f);
        }
        frame_count = 45; // second half of the minute: never fires
        for (int k = 0; k < c.frames; ++k)
            steer_vantor(1);
        EXPECT_EQ(vantors[1].angle, c.expect) << c.angle << " toward " << c.heading << " after " << c.frames;
    }
}

TEST_F(VantorTest, WithTheShipDestroyedVantorsFreezeAndDrawNothing)
{
    place_vantor(1, 5000, 5000);
    ship_along(0);
    vantors[1].angle = 5; // aimed
    ships[1].active = 0;
    for (frame_count = 0; frame_count < 60; ++frame_count)
        steer_vantor(1);
    EXPECT_EQ(vantors[1].angle, 5.0f);
    EXPECT_EQ(random_state, 1u);
    EXPECT_EQ(active_bullets(), 0);
}

// Steers one aimed shooter over frames first..first+count-1 and returns the
// frame_counts of its shots; every aimed frame must draw exactly once.
std::vector<int> shots_over(void (*steer)(int), int index, int first, int count)
{
    std::vector<int> shots;
    for (int k = 0; k < count; ++k) {
        frame_count = static_cast<int>(static_cast<unsigned>(first) + static_cast<unsigned>(k));
        uint32_t before = random_state;
        steer(index);
        EXPECT_EQ(random_state, before * 214013u + 2531011u) << "one draw per aimed frame";
        if (GameTest::active_bullets()) {
            shots.push_back(frame_count);
            reset_bullets();
        }
    }
    return shots;
}

TEST_F(VantorTest, ShotsOnlyInTheFirstHalfOfEachMinuteOfFrames)
{
    place_vantor(1, 5000, 5000);
    ship_along(0);
    vantors[1].angle = 5;
    std::vector<int> shots = shots_over(steer_vantor, 1, 1, 1200);
    EXPECT_GE(shots.size(), 5u);
    for (int f : shots)
        EXPECT_LT(f % 60, 30) << f;
    // Once frame_count has wrapped negative its mod is still taken in 0..59,
    // so the rhythm goes on.
    std::vector<int> wrapped = shots_over(steer_vantor, 1, INT_MIN, 1200);
    EXPECT_GE(wrapped.size(), 5u);
    for (int f : wrapped)
        EXPECT_LT(f % 60 + (f % 60 < 0 ? 60 : 0), 30) << f;
}

TEST_F(BaseTest, EnemyBasesFireInTheFirst15OfEvery25FramesTheHomeBaseNever)
{
    ships[1].x = bases[2].x;
    ships[1].y = bases[2].y - 100; // straight below: aim 360
    bases[2].angle = 5;
    std::vector<int> shots = shots_over(steer_base, 2, 1, 500);
    EXPECT_GE(shots.size(), 5u);
    for (int f : shots)
        EXPECT_LT(f % 25, 15) << f;

    SetUp();
    ships[1].x = bases[1].x;
    ships[1].y = bases[1].y - 100;
    for (frame_count = 1; frame_count <= 500; ++frame_count)
        steer_base(1);
    EXPECT_EQ(random_state, 1u);
    EXPECT_EQ(active_bullets(), 0);
    EXPECT_EQ(bases[1].angle, 5.0f); // its barrel still follows the ship
}

TEST_F(BaseTest, EffectRangeCountsWholeCellDifferences)
{
    struct {
        float dx, dy;
        bool in_range;
    } cases[] = {
        {28.9f, 28.9f, true}, {29, 29, false},      {40, 0, false},   {39.9f, 0, true},
        {-39.9f, 0, true},    {10, 10, true},       {-28.9f, -28.9f, true}, {0, -40.5f, false},
        {1e30f, 1e30f, false}, {-1e30f, -1e30f, false}, {INFINITY, 0, false},
    };
    for (const auto& c : cases) {
        SetUp();
        ships[1].x = bases[1].x + c.dx;
        ships[1].y = bases[1].y + c.dy;
        ships[1].hp = 5;
        frame_count = 21; // a repair frame
        steer_base(1);
        EXPECT_EQ(ships[1].hp, c.in_range ? 6.0f : 5.0f) << c.dx << "," << c.dy;
    }
}

TEST_F(BaseTest, HomeBaseRepairsEvery20FramesUpToHpMax)
{
    struct {
        float hp, hp_max;
        std::vector<int> changes; // frames whose step changed hp
        float final_hp;
    } cases[] = {
        {5, 10, {1, 21, 41, 61, 81}, 10},
        {10, 6, {1}, 6}, // cut down to hp_max at once, also without a repair
    };
    for (const auto& c : cases) {
        SetUp();
        ships[1].x = 510;
        ships[1].y = 510;
        ships[1].hp = c.hp;
        ships[1].hp_max = c.hp_max;
        std::vector<int> changes;
        for (frame_count = 1; frame_count <= 200; ++frame_count) {
            float before = ships[1].hp;
            steer_base(1);
            if (ships[1].hp != before)
                changes.push_back(frame_count);
        }
        EXPECT_EQ(changes, c.changes) << c.hp;
        EXPECT_EQ(ships[1].hp, c.final_hp);
    }
}

TEST_F(BaseTest, EnemyBaseDrainsToZeroWithoutDestroying)
{
    ships[1].x = bases[2].x + 20;
    ships[1].y = bases[2].y;
    ships[1].hp = 1.5f;
    for (frame_count = 1; frame_count <= 100; ++frame_count)
        steer_base(2);
    EXPECT_EQ(ships[1].hp, 0.0f);
    EXPECT_EQ(ships[1].active, 1);
}

TEST_F(BaseTest, VantorsDrawOnlyWithTheirCentreInViewBasesAlwaysDrawTheirBar)
{
    struct {
        bool base;
        float x;
        int bar_x;        // a column of the bar, on row 224
        bool bar, ring;   // drawn?
    } cases[] = {
        {false, 320, 330, true, false}, {false, -5, 3, false, false},
        {true, 320, 345, true, true},   {true, -5, 20, true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.base) {
            bases[2].x = c.x;
            bases[2].y = 240;
            draw_base(2);
        } else {
            place_vantor(1, c.x, 240);
            draw_vantor(1);
        }
        EXPECT_EQ(lit(c.bar_x, 224), c.bar) << c.base << " at " << c.x;
        EXPECT_EQ(lit(trunc_int(c.x) + 80, 240), c.ring) << c.base << " at " << c.x;
        if (c.x > 0) {
            const unsigned char* barrel = pixel(320, 235); // angle 0 points down
            EXPECT_EQ(barrel[0], c.base ? 0 : 255);
            EXPECT_EQ(barrel[2], c.base ? 255 : 0);
        }
    }
}

} // namespace
