// The OpenGL scene the two OpenGL front-ends (the desktop game and the
// Windows game) share: the viewport and projection of a client area, the
// fixed OpenGL state of the run, and the test of a software renderer.
#pragma once

// Fits the viewport and the projection to a client area of width x height.
void resize_scene(int width, int height);

// The fixed OpenGL state of the run. Always true.
bool init_gl();

// True when an OpenGL renderer string names a software rasterizer (Mesa's,
// or the OpenGL 1.1 that Windows itself brings), on which a front-end's own
// copy to the window is the cheaper way to the screen.
bool software_renderer(const char* renderer);
