// The camera and the view size, and the clamp at the start of every frame.
// The follow toward the ship is the ship's rule (game/ship.cpp).
#include "game/camera.h"

#include "game/state.h"
#include "world/map.h"

int map_sx, map_sy;
int screen_w = 640, screen_h = 480;

void clamp_camera()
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
