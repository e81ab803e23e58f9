// The frame step as a whole: the map view, the camera clamp, the win text,
// the player's shot within its own frame and the new game on F2.
#include "game/load_map.h"
#include "game_fixture.h"

#include "reference/reference_rules.h"

#include <random>
#include <vector>

namespace {

using FrameStepTest = GameTest;

TEST_F(FrameStepTest, MapViewMatchesThePerPixelPlotOnRandomGridsAndCameras)
{
    std::mt19937 rng(7);
    std::vector<std::pair<int, int>> cameras = {{0, 0}, {9360, 9520}, {0, 9520}, {9360, 0}, {1, 9519}};
    for (int k = 0; k < 12; ++k)
        cameras.emplace_back(static_cast<int>(rng() % 9361), static_cast<int>(rng() % 9521));
    std::vector<unsigned char> fast(frame_bytes);
    for (auto [sx, sy] : cameras) {
        // Mostly rock and open cells, with some of every other value.
        for (int y = sy; y < sy + 480; ++y)
            for (int x = sx; x < sx + 640; ++x) {
                unsigned r = rng() % 16;
                map_data[x + static_cast<std::size_t>(y) * map_size] = static_cast<unsigned char>(r < 7 ? 0 : r < 14 ? 1 : rng());
            }
        map_sx = sx;
        map_sy = sy;
        // The frame step draws the view on the last frame's picture, not on a
        // cleared one: every byte must come from the view.
        std::memset(frame_buffer, 0xA5, frame_bytes);
        draw_map_view();
        std::memcpy(fast.data(), frame_buffer, frame_bytes);
        clear_frame();
        reference_map_view();
        EXPECT_EQ(std::memcmp(fast.data(), frame_buffer, frame_bytes), 0) << sx << "," << sy;
    }
}

TEST_F(FrameStepTest, CameraIsClampedBeforeTheMapIsDrawn)
{
    struct {
        int sx, sy;
        int cell_x, cell_y; // a rock cell
        int px, py;         // where it shows
        int gx, gy;         // where it would show from the unclamped camera
    } cases[] = {
        {-2, 0, 0, 0, 0, 0, 2, 0},
        {9362, 9522, 9999, 9999, 639, 479, 637, 477},
        {-2, 9522, 0, 9999, 0, 479, 2, 477},
    };
    for (const auto& c : cases) {
        SetUp();
        map_data[c.cell_x + static_cast<std::size_t>(c.cell_y) * map_size] = 1;
        ships[1].x = static_cast<float>(c.sx + 320); // inside the band: the follow leaves the camera
        ships[1].y = static_cast<float>(c.sy + 240);
        map_sx = c.sx;
        map_sy = c.sy;
        frame_step();
        const unsigned char* p = pixel(c.px, c.py);
        EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << c.sx << "," << c.sy;
        EXPECT_FALSE(lit(c.gx, c.gy)) << c.sx << "," << c.sy;
    }
}

// Blue pixels of the text in a box.
int blue_in(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const unsigned char* p = FrameTest::pixel(x, y);
            n += p[0] == 0 && p[1] == 0 && p[2] == 255;
        }
    return n;
}

TEST_F(FrameStepTest, WinTextOnlyWithNoVantorAndTheHomeBaseAlone)
{
    struct {
        int vantor;                // index of an active vantor, 0 for none
        bool home, enemies;        // bases alive
        bool shown;
    } cases[] = {
        {0, true, false, true},   {100, true, false, true}, // a vantor at 100 takes no part
        {5, true, false, false},  {0, true, true, false},
        {0, false, false, false}, {0, false, true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.vantor)
            place_vantor(c.vantor, 9000, 9000);
        bases[1].active = c.home;
        for (int i = 2; i <= 4; ++i)
            bases[i].active = c.enemies;
        frame_step();
        EXPECT_GT(blue_in(100, 440, 500, 465), 0) << "the help lines are always there";
        EXPECT_EQ(blue_in(100, 370, 300, 405) > 0, c.shown) << c.vantor << c.home << c.enemies;
    }
}

TEST_F(FrameStepTest, PlayersShotMovesInItsOwnFrame)
{
    ships[1].x = 300;
    ships[1].y = 300;
    map_sx = map_sy = 100; // inside the band: the camera stays
    set_script_key(VK_X, true);
    frame_step();
    const bullet_entity& b = bullets[999];
    ASSERT_EQ(b.active, 1);
    EXPECT_EQ(b.y, static_cast<float>(static_cast<double>(static_cast<float>(300 - 7.28)) - 0.52f));
    EXPECT_EQ(frame_count, 1);
    EXPECT_EQ(fire_stamp, 0) << "the frame-0 shot";
}

TEST_F(FrameStepTest, FrameCountWrapsAfter2To31StepsAndTheGunGoesOn)
{
    for (int i = 2; i <= 4; ++i)
        bases[i].active = 0; // only the ship's shots
    frame_count = 2147483647;
    fire_stamp = 2147483640;
    set_script_key(VK_X, true);
    frame_step();
    EXPECT_EQ(frame_count, -2147483647 - 1);
    EXPECT_EQ(active_bullets(), 0) << "7 frames after the last shot";
    for (int k = 0; k < 21; ++k)
        frame_step();
    EXPECT_EQ(active_bullets(), 1) << "the cooldown ends across the wrap";
}

TEST_F(FrameStepTest, F2StartsANewGameAfterTheFrame)
{
    frame_count = 1234;
    fire_stamp = 1230;
    map_sx = 700;
    ships[1].x = 9000;
    ships[1].hp = 3;
    bases[3].active = 0;
    set_script_key(VK_F2, true);
    set_map_file("/nonexistent/vantor.map");
    frame_step();
    set_map_file(nullptr);
    EXPECT_EQ(ships[1].x, 510.0f);
    EXPECT_EQ(ships[1].y, 510.0f);
    EXPECT_EQ(ships[1].hp, 10.0f);
    EXPECT_EQ(bases[3].active, 1);
    EXPECT_EQ(map_sx, 200);
    EXPECT_EQ(map_sy, 200);
    EXPECT_EQ(frame_count, 1235);
    EXPECT_EQ(fire_stamp, 1230);
    EXPECT_EQ(headless.waited_ms, 3800);
    EXPECT_EQ(headless.shown_now, 2) << "the loading screen and its note of the missing map";
    EXPECT_EQ(headless.frames_shown, 1) << "then the frame";
    // The frame shows the loading screen: only the two blue lines.
    EXPECT_EQ(blue_in(0, 0, 639, 479), static_cast<int>(lit_pixels().size()));
}

} // namespace
