// The platform seam on SDL2: the window's clear, the frame shown scaled
// through OpenGL or the window surface, and the waits, which keep taking the
// window's events (its keys posted by desktop/keyboard.cpp).
#include "platform/platform.h"
#include "raster/frame.h"
#include "desktop/present.h"
#include "desktop/window.h"
#include "gl/gl_scene.h"

#include <GL/gl.h>
#include <algorithm>

// Set when a frame is in the surface and not yet sent to the screen: all of
// the surface, or only the band of rows that the frames since the last
// sending changed (none when they changed nothing).
static bool surface_frame_pending = false;
static bool surface_sent_whole = true;
static SDL_Rect surface_changed = {0, 0, 0, 0};

// The frame the surface holds, whose unchanged rows the next frame leaves alone.
static shown_frame surface_frame;

// On OpenGL, the colour and depth buffers cleared and the model-view matrix
// reset; the surface needs nothing, as each frame overwrites its rectangle.
void platform_begin_frame()
{
    if (surface_path)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

// The frame's place in a client area of width x height: fullscreen fills it,
// a window has the picture at --scale in its bottom-left corner.
static frame_place place_in(int width, int height)
{
    const bool fill = (SDL_GetWindowFlags(window_handle) & SDL_WINDOW_FULLSCREEN) != 0;
    return place_frame(width, height, window_scale, fill);
}

// The frame written into the window surface (of its size now), the area
// beside it black; false when the window has no surface at the moment.
static bool put_in_surface(const unsigned char* frame)
{
    static frame_place last = {1, 0, 0};
    SDL_Surface* surface = SDL_GetWindowSurface(window_handle);
    if (!surface)
        return false;
    const frame_place place = place_in(surface->w, surface->h);
    if (surface_needs_clear || place.scale != last.scale || place.x != last.x || place.y != last.y) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        surface_needs_clear = false;
        surface_frame.valid = false;
        surface_sent_whole = true;
        last = place;
    }
    const SDL_Rect band = write_frame_to_surface(surface, frame, place, &surface_frame);
    if (!surface_frame_pending)
        surface_changed = band;
    else if (band.h > 0)
        SDL_UnionRect(&surface_changed, &band, &surface_changed);
    return true;
}

// OpenGL: the frame's pixel rectangle at its place (gl/gl_scene.h), with
// show_now the buffers swapped before texturing is back on. The surface: the
// same placement, shown at the next swap or at once.
static void draw_frame(const unsigned char* frame, bool show_now)
{
    if (surface_path) {
        surface_frame_pending = put_in_surface(frame);
        if (show_now)
            present_tick();
        return;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_handle, &width, &height);
    draw_frame_at(frame, place_in(width, height), show_now ? present_tick : nullptr);
}

void platform_show_frame(const unsigned char* frame) { draw_frame(frame, false); }

void platform_show_now(const unsigned char* frame) { draw_frame(frame, true); }

// OpenGL swaps on every tick, as the game always has; the surface is sent only
// when a new frame is in it (a paused game's ticks send nothing).
void present_tick()
{
    if (!surface_path) {
        SDL_GL_SwapWindow(window_handle);
        return;
    }
    if (surface_frame_pending && surface_sent_whole)
        SDL_UpdateWindowSurface(window_handle);
    else if (surface_frame_pending && surface_changed.h > 0)
        SDL_UpdateWindowSurfaceRects(window_handle, &surface_changed, 1);
    surface_sent_whole = false;
    surface_frame_pending = false;
}

bool platform_end_asked()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle_event(event);
    return quit_requested != 0;
}

// The window's events are handled as they come during the wait: presses are
// latched for the polls after it, a close request ends the game after it. A
// signal (SIGTERM, Ctrl-C, ...) ends the wait itself within a slice of it,
// however the event wait takes the signal.
void platform_wait(int ms)
{
    if (ms <= 0)
        return;
    constexpr Uint64 slice_ms = 20;
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
    for (Uint64 now = SDL_GetTicks64(); now < end && !quit_signalled; now = SDL_GetTicks64()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min(end - now, slice_ms))))
            handle_event(event);
    }
}
