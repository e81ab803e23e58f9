// The frame step rebuilt from the game's public operations, in the game's
// order, differing only in the bullet pass: the test tree's reference pass,
// which sweeps every bullet against every target in every call. The scenes
// never hold F2, so the new-game step is left out.
#include "bench/plain_frame.h"

#include "game/frame_step.h"
#include "game/ship.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "tests/game/reference_rules.h"

void plain_frame_step()
{
    platform_clear_window();
    platform_reset_view();
    clamp_camera();
    draw_map_view();

    control_ship();
    ship_physics();
    follow_camera();
    frame_count = static_cast<int>(static_cast<unsigned>(frame_count) + 1u);

    object_passes(false);

    draw_frame_text();
    present_frame();
}
