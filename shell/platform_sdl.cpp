// The platform seam on SDL2 and OpenGL: the keyboard of the game's own window,
// the window's clear, the blit of the frame and the waits.
#include "platform/platform.h"
#include "shell/window.h"

#include <GL/gl.h>

// The SDL scancode of each key the game polls, or SDL_SCANCODE_UNKNOWN.
static SDL_Scancode scancode_of(int vk)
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

// The state SDL keeps from the events of the focused game window: keys typed
// into other programs never show here.
int key_down(int vk)
{
    SDL_Scancode code = scancode_of(vk);
    if (code == SDL_SCANCODE_UNKNOWN)
        return 0;
    return SDL_GetKeyboardState(nullptr)[code] ? 1 : 0;
}

// OpenGL's part of a frame: the colour and depth buffers cleared, the
// model-view matrix reset.
void platform_begin_frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

// The raster position is never set, so the rectangle lands unscaled at the
// client area's bottom-left corner, row 0 at the bottom. Texturing is off
// around the blit; with show_now the buffers are swapped before it is back on.
static void draw_frame(const unsigned char* frame, bool show_now)
{
    glDisable(GL_TEXTURE_2D);
    glDrawPixels(640, 480, GL_RGB, GL_UNSIGNED_BYTE, frame);
    if (show_now)
        swap_buffers();
    glEnable(GL_TEXTURE_2D);
}

void platform_show_frame(const unsigned char* frame) { draw_frame(frame, false); }

void platform_show_now(const unsigned char* frame) { draw_frame(frame, true); }

void platform_wait(int ms)
{
    if (ms > 0)
        SDL_Delay(static_cast<Uint32>(ms));
}
