// The two ways the frame reaches the window: OpenGL's pixel rectangle and
// buffer swap, or the SDL window surface (no OpenGL), and how one is chosen.
#pragma once

#include <SDL.h>

// True once the window shows its frames through its SDL surface.
extern bool surface_path;


// The scale of the window's picture outside fullscreen (--scale), 1 to 8.
extern int window_scale;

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

// The 640 x 480 RGB frame (row 0 at the bottom) written into a surface of any
// size and any 2-, 3- or 4-byte RGB format at place, nearest-neighbour: what
// does not fit cut off, the rest of the surface untouched.
void write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame, frame_place place);
