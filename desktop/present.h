// The two ways the frame reaches the window: OpenGL's pixel rectangle and
// buffer swap, or the SDL window surface (no OpenGL), and how one is chosen.
#pragma once

#include "gl/frame_place.h" // frame_place, place_frame

#include <SDL.h>

// True once the window shows its frames through its SDL surface.
extern bool surface_path;


// The scale of the window's picture outside fullscreen (--scale), 1 to 8.
extern int window_scale;

// The frame a surface was last given and where, so that the next frame's
// rows that are the same as its are left as the surface holds them.
struct shown_frame {
    bool valid;            // false: the surface holds anything; the next frame goes in whole
    frame_place place;     // where the frame went
    const void* pixels;    // the surface it went into: pixels, size, pitch and format
    int w, h, pitch;
    Uint32 format;
    unsigned char frame[frame_bytes];
};

// The 640 x 480 RGB frame (row 0 at the bottom) written into a surface of any
// size and any 2-, 3- or 4-byte RGB format at place, nearest-neighbour: what
// does not fit cut off, the rest of the surface untouched. With shown (valid,
// and of the same surface and place) only the frame rows that differ from the
// frame it holds are written; shown then holds this frame. Returns the band of
// surface rows written, the picture's width wide (h 0 when none was).
SDL_Rect write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame, frame_place place,
                                shown_frame* shown = nullptr);
