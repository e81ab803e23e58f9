// The camera: the map position of the view's bottom-left pixel (map_sx,
// map_sy, declared with the rest of the run state in game/state.h) and the
// clamp that keeps the view inside the map.
#pragma once

// Keeps the 640 x 480 view inside the map: the camera into 0..9360 x
// 0..9520. The follow may have pushed it up to 2 cells past an edge in the
// previous frame.
void clamp_camera();
