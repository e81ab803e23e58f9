// The platform seam on SDL2: the keyboard of the game's own window with its
// presses latched, and the gamepads, the window's clear, the frame shown
// scaled through OpenGL or the window surface, and the waits, which keep
// taking the window's events.
#include "platform/platform.h"
#include "raster/frame.h"
#include "desktop/gamepad.h"
#include "desktop/present.h"
#include "desktop/window.h"

#include <GL/gl.h>

SDL_Scancode scancode_of(int vk)
{
    switch (vk) {
    case VK_Z:
        return SDL_SCANCODE_Z;
    case VK_OEM_COMMA:
        return SDL_SCANCODE_COMMA;
    case VK_OEM_PERIOD:
        return SDL_SCANCODE_PERIOD;
    case VK_X:
        return SDL_SCANCODE_X;
    case VK_F2:
        return SDL_SCANCODE_F2;
    case VK_ESCAPE:
        return SDL_SCANCODE_ESCAPE;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

// Keys that went down since their last poll: a tap between two ticks counts.
static bool pressed_since_poll[SDL_NUM_SCANCODES];

void latch_key_press(SDL_Scancode code)
{
    if (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES)
        pressed_since_poll[code] = true;
}

// The state SDL keeps from the events of the focused game window (keys typed
// into other programs never show here), or a press latched since the last
// poll, or a gamepad holding the key's button or direction.
int platform_key_down(int vk)
{
    SDL_Scancode code = scancode_of(vk);
    if (code == SDL_SCANCODE_UNKNOWN)
        return 0;
    const bool latched = pressed_since_poll[code];
    pressed_since_poll[code] = false;
    return latched || SDL_GetKeyboardState(nullptr)[code] || gamepad_holds(vk) ? 1 : 0;
}

// Set when the surface must be black again before the frame goes in; set when
// a frame is in the surface and not yet sent to the screen.
static bool surface_needs_clear = false, surface_frame_pending = false;

void surface_resized() { surface_needs_clear = true; }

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
        last = place;
    }
    write_frame_to_surface(surface, frame, place);
    return true;
}

// OpenGL: the raster position is never set, so it stays at the client area's
// bottom-left corner; a bitmap of no pixels moves it to the frame's place and
// back around the rectangle, drawn zoomed by the scale, row 0 at the bottom.
// Texturing is off around the blit; with show_now the buffers are swapped
// before it is back on. The surface: the same placement, shown at the next
// swap or at once.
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
    const frame_place place = place_in(width, height);
    const auto zoom = static_cast<float>(place.scale);
    const auto dx = static_cast<float>(place.x), dy = static_cast<float>(place.y);
    glDisable(GL_TEXTURE_2D);
    glPixelZoom(zoom, zoom);
    const bool moved = place.x != 0 || place.y != 0;
    if (moved)
        glBitmap(0, 0, 0.0f, 0.0f, dx, dy, nullptr);
    glDrawPixels(frame_w, frame_h, GL_RGB, GL_UNSIGNED_BYTE, frame);
    if (moved)
        glBitmap(0, 0, 0.0f, 0.0f, -dx, -dy, nullptr);
    if (show_now)
        present_tick();
    glEnable(GL_TEXTURE_2D);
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
    if (surface_frame_pending)
        SDL_UpdateWindowSurface(window_handle);
    surface_frame_pending = false;
}

// The window's events are handled as they come during the wait: presses are
// latched for the polls after it, a close request ends the game after it.
void platform_wait(int ms)
{
    if (ms <= 0)
        return;
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
    for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now)))
            window_proc(event);
    }
}
