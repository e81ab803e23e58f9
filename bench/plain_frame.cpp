// The frame step rebuilt from the game's public operations, in the game's
// order, differing only in the bullet pass: the test tree's reference pass,
// which sweeps every bullet against every target in every call. The scenes
// never hold F2, so the new-game step is left out.
#include "bench/plain_frame.h"

#include "game/frame_step.h"
#include "game/ship.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "tests/game/reference_rules.h"
#include "world/map.h"
#include "world/tables.h"

void plain_frame_step()
{
    platform_clear_window();
    clear_frame();
    platform_reset_view();
    if (map_sx < 0)
        map_sx = 0;
    if (map_sy < 0)
        map_sy = 0;
    if (map_sx > map_size - 640)
        map_sx = map_size - 640;
    if (map_sy > map_size - 480)
        map_sy = map_size - 480;
    draw_map_view();

    control_ship();
    ship_physics();
    follow_camera();
    frame_count = static_cast<int>(static_cast<unsigned>(frame_count) + 1u);

    object_passes(false);

    print_text(100, 465, 0, 0, 255, "%s", product_banner);
    print_text(100, 450, 0, 0, 255, "Press F2 for new game");
    print_text(100, 435, 0, 0, 255, "Z,X for reactor and fire, Greater,Lesser for axing.");
    if (vantor_count == 0 && base_count == 1) {
        print_text(100, 405, 0, 0, 255, "Congratulations");
        print_text(100, 390, 0, 0, 255, "all vantors and bases");
        print_text(100, 375, 0, 0, 255, "have been destroyed!");
    }
    present_frame();
}
