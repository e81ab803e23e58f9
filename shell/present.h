// The two ways the frame reaches the window: OpenGL's pixel rectangle and
// buffer swap, or the SDL window surface (no OpenGL), and how one is chosen.
#pragma once

#include <SDL.h>

// True once the window shows its frames through its SDL surface.
extern bool surface_path;

// True when an OpenGL renderer string names a software rasterizer, on which
// the surface is the cheaper way to the screen.
bool software_renderer(const char* renderer);

// The 640 x 480 RGB frame (row 0 at the bottom) written into a surface of any
// size and any 2-, 3- or 4-byte RGB format: its bottom-left pixel at the
// surface's bottom-left corner, what does not fit cut off, the rest untouched.
void write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame);
