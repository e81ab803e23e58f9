// The OpenGL scene the two OpenGL front-ends (the desktop game and the
// Windows game) share: the viewport and projection of a client area, the
// fixed OpenGL state of the run, the frame drawn at its place, and the test
// of a software renderer.
#pragma once

#include "gl/frame_place.h"

// Fits the viewport and the projection to a client area of width x height.
void resize_scene(int width, int height);

// The fixed OpenGL state of the run. Always true.
bool init_gl();

// Draws the 640 x 480 RGB frame (row 0 at the bottom) at place in the client
// area. The raster position is never set, so it stays at the client area's
// bottom-left corner; a bitmap of no pixels moves it to the frame's place and
// back around the rectangle, drawn zoomed by the scale (each pixel a whole
// block). Texturing is off around the blit; swap (when given) is called after
// it, before texturing is back on.
void draw_frame_at(const unsigned char* frame, frame_place place, void (*swap)());

// True when an OpenGL renderer string names a software rasterizer (Mesa's,
// or the OpenGL 1.1 that Windows itself brings), on which a front-end's own
// copy to the window is the cheaper way to the screen.
bool software_renderer(const char* renderer);
