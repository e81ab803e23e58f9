// The two ways the frame reaches the window: OpenGL's pixel rectangle and
// buffer swap, or the SDL window surface (no OpenGL), and how one is chosen.
#pragma once

#include "gl/frame_place.h" // frame_place, place_frame

#include <SDL.h>

// True once the window shows its frames through its SDL surface.
extern bool surface_path;


// The scale of the window's picture outside fullscreen (--scale), 1 to 8.
extern int window_scale;

// The 640 x 480 RGB frame (row 0 at the bottom) written into a surface of any
// size and any 2-, 3- or 4-byte RGB format at place, nearest-neighbour: what
// does not fit cut off, the rest of the surface untouched.
void write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame, frame_place place);
