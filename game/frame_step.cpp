// The frame step: the order of everything that happens in one frame.
#include "game/frame_step.h"

#include "game/start.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "world/map.h"
#include "world/tables.h"

int map_sx, map_sy;
int screen_w = 640, screen_h = 480;
int frame_count;

static void clamp_camera()
{
    if (map_sx < 0)
        map_sx = 0;
    if (map_sy < 0)
        map_sy = 0;
    if (map_sx > map_size - 640)
        map_sx = map_size - 640;
    if (map_sy > map_size - 480)
        map_sy = map_size - 480;
}

void draw_map_view_reference()
{
    for (int i = 0; i < screen_h; ++i)
        for (int j = 0; j < screen_w; ++j) {
            unsigned char cell = map_data[(j + map_sx) + static_cast<std::size_t>(i + map_sy) * map_size];
            if (cell == 1)
                plot_pixel(j, i, 255, 255, 255);
            else if (cell == 0)
                plot_pixel(j, i, 0, 0, 0);
        }
}

void frame_step()
{
    platform_clear_window();
    clear_frame();
    platform_reset_view();
    clamp_camera();
    draw_map_view_reference();

    frame_count = static_cast<int>(static_cast<unsigned>(frame_count) + 1u);

    count_vantors();
    count_ships();
    count_bases();
    count_bullets();

    print_text(100, 465, 0, 0, 255, "%s", product_banner);
    print_text(100, 450, 0, 0, 255, "Press F2 for new game");
    print_text(100, 435, 0, 0, 255, "Z,X for reactor and fire, Greater,Lesser for axing.");
    if (vantor_count == 0 && base_count == 1) {
        print_text(100, 405, 0, 0, 255, "Congratulations");
        print_text(100, 390, 0, 0, 255, "all vantors and bases");
        print_text(100, 375, 0, 0, 255, "have been destroyed!");
    }

    if (key_down(VK_F2)) {
        begin_game();
        map_sx = 200;
        map_sy = 200;
        platform_sleep(800);
    }

    present_frame();
}
