// The OpenGL scene the two OpenGL platforms (the SDL shell and the Windows
// game) share: the viewport and projection of a client area, and the fixed
// OpenGL state of the run.
#pragma once

// Fits the viewport and the projection to a client area of width x height.
void resize_scene(int width, int height);

// The fixed OpenGL state of the run. Always true.
bool init_gl();
