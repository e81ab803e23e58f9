// The player's ship: fire rhythm, turns, drag and gravity, thrust, the camera
// band and the drawing of ships at the view's edges.
#include "game_fixture.h"

#include "game/bullets.h"

#include <climits>
#include <cmath>
#include <vector>

namespace {

using ShipTest = GameTest;

TEST_F(ShipTest, HeldFireShootsEvery21FramesFromItsFirstShot)
{
    struct {
        int start;                 // frame_count of the first held frame
        std::vector<int> shots;    // offsets from start of the frames that fire
    } cases[] = {
        {100, {0, 21, 42}},
        // A shot in frame 0 leaves fire_stamp 0, "ready": the next frame fires too.
        {0, {0, 1, 22, 43}},
        // frame_count wraps to INT_MIN at offset 26; the frames since the
        // stamp are counted across it, so the rhythm goes on.
        {INT_MAX - 25, {0, 21, 42}},
    };
    for (const auto& c : cases) {
        SetUp();
        frame_count = c.start;
        set_script_key(VK_X, true);
        std::vector<int> fired;
        for (int k = 0; k < 50; ++k) {
            int before = active_bullets();
            control_ship();
            if (active_bullets() > before)
                fired.push_back(k);
            advance_frame_count();
        }
        EXPECT_EQ(fired, c.shots) << "start " << c.start;
    }
}

TEST_F(ShipTest, TurnKeysWrapAtZeroAnd360)
{
    struct {
        float angle;
        bool comma, period;
        float expect;
    } cases[] = {
        {355, true, false, 0},   {360, true, false, 0},  {5, false, true, 360},  {0, false, true, 360},
        {90, true, false, 95},   {0, true, true, 360},   {355, true, true, 360}, {360, true, true, 360},
        {100, true, true, 100},  {2.5f, false, true, 360},
    };
    for (const auto& c : cases) {
        SetUp();
        ships[1].angle = c.angle;
        set_script_key(VK_OEM_COMMA, c.comma);
        set_script_key(VK_OEM_PERIOD, c.period);
        control_ship();
        EXPECT_EQ(ships[1].angle, c.expect) << c.angle << (c.comma ? " comma" : "") << (c.period ? " period" : "");
    }
}

TEST_F(ShipTest, ThrustTakesTheAngleBeforeTheTurnAndTheShotTheAngleAfter)
{
    ships[1].angle = 85.9f; // counts as whole degree 85
    set_script_key(VK_Z, true);
    set_script_key(VK_OEM_COMMA, true);
    set_script_key(VK_X, true);
    frame_count = 7;
    control_ship();
    EXPECT_EQ(ships[1].vx, static_cast<float>(sin_table[85] * 0.12));
    EXPECT_EQ(ships[1].vy, static_cast<float>(cos_table[85] * -0.12));
    EXPECT_EQ(fire_stamp, 7);
    const bullet_entity& b = bullets[999];
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.angle, 90.9f);
    EXPECT_EQ(b.vx, 0.52f); // whole degree 90
}

TEST_F(ShipTest, DragAndGravitySettleAndThrustOutrunsThem)
{
    struct {
        float vx, vy, angle;
        bool thrust;
        int frames;
        float expect_vx, expect_vy;
    } cases[] = {
        {1.0f, -0.5f, 0, false, 30, 0.1f, -0.5f},   // still above 0.1 after 30
        {1.0f, -0.5f, 0, false, 31, 0.07f, -0.5f},  // then it stays
        {1.0f, -0.5f, 0, false, 200, 0.07f, -0.5f},
        {-1.0f, -0.5f, 0, false, 200, -0.07f, -0.5f},
        {0.1f, -0.5f, 0, false, 50, 0.1f, -0.5f},   // 0.1 itself is never slowed
        {0, 0, 0, false, 11, 0, -0.495f},
        {0, 0, 0, false, 12, 0, -0.54f},
        {0, 0, 0, false, 200, 0, -0.54f},
        {0, 0, 180, true, 10, 0, 0.75f},            // straight up: +0.075 a frame
    };
    for (const auto& c : cases) {
        SetUp();
        ships[1].vx = c.vx;
        ships[1].vy = c.vy;
        ships[1].angle = c.angle;
        for (int k = 0; k < c.frames; ++k) {
            if (c.thrust)
                thrust_ship(1);
            ship_physics();
        }
        EXPECT_NEAR(ships[1].vx, c.expect_vx, 2e-5) << c.vx << " " << c.frames;
        EXPECT_NEAR(ships[1].vy, c.expect_vy, 2e-5) << c.vy << " " << c.frames;
        if (c.frames == 30) {
            EXPECT_GT(ships[1].vx, 0.1f);
        }
    }
}

TEST_F(ShipTest, InactiveShipIgnoresThrustAndShotsButStillFallsAndTurns)
{
    ships[1].active = 0;
    set_script_key(VK_Z, true);
    set_script_key(VK_OEM_COMMA, true);
    set_script_key(VK_X, true);
    frame_count = 50;
    control_ship();
    ship_physics();
    EXPECT_EQ(ships[1].vx, 0.0f);
    EXPECT_EQ(ships[1].vy, -0.045f);
    EXPECT_EQ(ships[1].angle, 5.0f);
    EXPECT_EQ(fire_stamp, 50);
    EXPECT_EQ(active_bullets(), 0);
}

TEST_F(ShipTest, CameraHoldsTheShipInItsBandTwoCellsAFrame)
{
    struct {
        int sx, sy;
        float x, y;
        int expect_sx, expect_sy;
    } cases[] = {
        {0, 0, 440, 280, 0, 0},          // on the band's far edges: no move
        {0, 0, 200, 200, 0, 0},          // on its near edges
        {0, 0, 440.5f, 280.5f, 2, 2},
        {0, 0, 199.5f, 199.5f, -2, -2},  // no clamp here
        {9360, 9520, 9999, 9999, 9362, 9522},
        {100, 100, 5000, 150, 102, 98},
    };
    for (const auto& c : cases) {
        map_sx = c.sx;
        map_sy = c.sy;
        ships[1].x = c.x;
        ships[1].y = c.y;
        follow_camera();
        EXPECT_EQ(map_sx, c.expect_sx) << c.x;
        EXPECT_EQ(map_sy, c.expect_sy) << c.y;
    }
}

TEST_F(ShipTest, ShipAtTheViewEdgeDrawsOnlyItsBar)
{
    struct {
        float x, y;
        bool body;
    } cases[] = {{320, 240, true}, {0, 240, false}, {640, 240, false}, {320, 0, false}, {320, 480, false},
                 {0.5f, 240, true}};
    for (const auto& c : cases) {
        SetUp();
        ships[1].x = c.x;
        ships[1].y = c.y;
        draw_ship(1);
        // The body's lowest pixel is 8 below the centre; the bar is 16 below.
        int cx = trunc_int(c.x), cy = trunc_int(c.y);
        EXPECT_EQ(cx < 640 && cy - 8 >= 0 && lit(cx, cy - 8), c.body) << c.x << "," << c.y;
        if (cy - 16 >= 0) {
            EXPECT_TRUE(lit(cx + 10 < 640 ? cx + 10 : 639, cy - 16));
        }
    }
}

TEST_F(ShipTest, HealthBarFillFollowsHpAndHpMaxZeroDrawsNoFill)
{
    struct {
        float hp, hp_max;
        int green; // fill pixels from the bar's left end, column 310
        int red;   // background pixels not covered
    } cases[] = {
        {10, 10, 21, 0}, {5, 10, 11, 10}, {0, 10, 1, 20}, {20, 10, 41, 0}, {10, 0, 0, 21},
        {1e30f, 1e-30f, 51, 0}, // finite only in double: the fill runs off to the right
    };
    for (const auto& c : cases) {
        SetUp();
        ships[1].x = 320;
        ships[1].y = 240;
        ships[1].hp = c.hp;
        ships[1].hp_max = c.hp_max;
        draw_ship(1);
        int green = 0, red = 0;
        for (int x = 300; x <= 360; ++x) {
            const unsigned char* p = pixel(x, 224);
            green += p[0] == 0 && p[1] == 255 && p[2] == 0;
            red += p[0] == 255 && p[1] == 0 && p[2] == 0;
        }
        EXPECT_EQ(green, c.green) << c.hp << "/" << c.hp_max;
        EXPECT_EQ(red, c.red) << c.hp << "/" << c.hp_max;
    }
}

TEST_F(ShipTest, ShipFarOffTheMapMovesAndDrawsWithoutHarm)
{
    const float far[] = {1e30f, -1e30f, 3e9f, INFINITY, -INFINITY, NAN};
    for (float v : far) {
        SetUp();
        ships[1].x = v;
        ships[1].y = v;
        ships[1].vx = v;
        ships[1].vy = -v;
        ships[1].angle = -725.5f;
        draw_ship(1);
        move_ship(1);
        follow_camera();
        thrust_ship(1);
        EXPECT_TRUE(lit_pixels().size() <= 1u) << v; // at most the clipped bar end of a NaN
    }
}

} // namespace
