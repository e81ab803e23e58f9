// Where the 640 x 480 frame lands in a client area of any size, the same for
// every front-end that scales its window: each frame pixel a whole-numbered
// block, at the bottom-left corner in a window, centred when it fills the
// screen.
#pragma once

#include "raster/frame.h" // max_scale

// Where the frame lands in a client area: each frame pixel a scale x scale
// block, the picture's bottom-left corner x columns right of and y rows above
// the area's bottom-left corner.
struct frame_place {
    int scale, x, y;
};

// In a window: the given scale at the bottom-left corner. Filling the area
// (fullscreen): the largest whole scale that fits (1 when none does, at most
// max_scale), centred, never left of or below the corner.
frame_place place_frame(int width, int height, int scale, bool fill);
