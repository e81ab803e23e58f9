// The frame's place in a client area (gl/frame_place.h).
#include "gl/frame_place.h"

frame_place place_frame(int width, int height, int scale, bool fill)
{
    if (!fill)
        return {scale, 0, 0};
    int fit = width / 640 < height / 480 ? width / 640 : height / 480;
    if (fit < 1)
        fit = 1;
    if (fit > max_scale) // the largest --scale, and what the surface's row buffers hold
        fit = max_scale;
    const int x = (width - 640 * fit) / 2, y = (height - 480 * fit) / 2;
    return {fit, x > 0 ? x : 0, y > 0 ? y : 0};
}
