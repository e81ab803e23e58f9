// The platform seam on SDL2: the keys of the game's own window known by their
// labels and posted to the input seam (common/input.h), the window's clear,
// the frame shown scaled through OpenGL or the window surface, and the waits,
// which keep taking the window's events.
#include "platform/platform.h"
#include "common/input.h"
#include "common/key_names.h"
#include "raster/frame.h"
#include "desktop/present.h"
#include "desktop/window.h"
#include "gl/gl_scene.h"

#include <GL/gl.h>
#include <algorithm>

// The SDL keycode (what the key's label gives, unshifted) and the scancode
// (its place on a US keyboard) of the key of virtual-key code vk; false for a
// key SDL has no code for.
static bool sdl_codes_of(int vk, SDL_Keycode& label, SDL_Scancode& place)
{
    if (vk >= 'A' && vk <= 'Z') {
        label = 'a' + (vk - 'A');
        place = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
        return true;
    }
    if (vk >= '1' && vk <= '9') {
        label = vk;
        place = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
        return true;
    }
    if (vk >= 0x70 && vk <= 0x7B) {
        place = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - 0x70));
        label = SDL_SCANCODE_TO_KEYCODE(place);
        return true;
    }
    static const struct {
        int vk;
        SDL_Scancode place;
        SDL_Keycode label; // 0: the scancode's own keycode
    } others[] = {
        {'0', SDL_SCANCODE_0, '0'},           {0xBC, SDL_SCANCODE_COMMA, ','},
        {0xBE, SDL_SCANCODE_PERIOD, '.'},     {0xBD, SDL_SCANCODE_MINUS, '-'},
        {0xBB, SDL_SCANCODE_EQUALS, '='},     {0xBA, SDL_SCANCODE_SEMICOLON, ';'},
        {0xBF, SDL_SCANCODE_SLASH, '/'},      {0xC0, SDL_SCANCODE_GRAVE, '`'},
        {0xDB, SDL_SCANCODE_LEFTBRACKET, '['}, {0xDC, SDL_SCANCODE_BACKSLASH, '\\'},
        {0xDD, SDL_SCANCODE_RIGHTBRACKET, ']'}, {0xDE, SDL_SCANCODE_APOSTROPHE, '\''},
        {0x20, SDL_SCANCODE_SPACE, ' '},      {0x0D, SDL_SCANCODE_RETURN, SDLK_RETURN},
        {0x09, SDL_SCANCODE_TAB, SDLK_TAB},   {0x08, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
        {0x1B, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {0x13, SDL_SCANCODE_PAUSE, 0},
        {0x25, SDL_SCANCODE_LEFT, 0},         {0x26, SDL_SCANCODE_UP, 0},
        {0x27, SDL_SCANCODE_RIGHT, 0},        {0x28, SDL_SCANCODE_DOWN, 0},
        {0x2D, SDL_SCANCODE_INSERT, 0},       {0x2E, SDL_SCANCODE_DELETE, SDLK_DELETE},
        {0x24, SDL_SCANCODE_HOME, 0},         {0x23, SDL_SCANCODE_END, 0},
        {0x21, SDL_SCANCODE_PAGEUP, 0},       {0x22, SDL_SCANCODE_PAGEDOWN, 0},
        {0xA0, SDL_SCANCODE_LSHIFT, 0},       {0xA1, SDL_SCANCODE_RSHIFT, 0},
        {0xA2, SDL_SCANCODE_LCTRL, 0},        {0xA3, SDL_SCANCODE_RCTRL, 0},
        {0xA4, SDL_SCANCODE_LALT, 0},         {0xA5, SDL_SCANCODE_RALT, 0},
    };
    for (const auto& o : others)
        if (o.vk == vk) {
            place = o.place;
            label = o.label ? o.label : SDL_SCANCODE_TO_KEYCODE(o.place);
            return true;
        }
    return false;
}

// The virtual-key code of the key of an event: the key whose label gives the
// event's keycode, or else the key whose US place is the event's scancode
// when no key of the layout gives that key's label; 0 for a key without a name.
static int key_of_event(SDL_Keycode label, SDL_Scancode place)
{
    SDL_Keycode key_label = 0;
    SDL_Scancode key_place = SDL_SCANCODE_UNKNOWN;
    for (int i = 0; i < key_name_count; ++i)
        if (sdl_codes_of(key_names[i].vk, key_label, key_place) && key_label == label)
            return key_names[i].vk;
    // No key of the layout gives the label: the key at its place stands in.
    for (int i = 0; i < key_name_count; ++i)
        if (sdl_codes_of(key_names[i].vk, key_label, key_place) && key_place == place &&
            SDL_GetScancodeFromKey(key_label) == SDL_SCANCODE_UNKNOWN)
            return key_names[i].vk;
    return 0;
}

static_assert(SDL_NUM_SCANCODES <= key_places, "every scancode is a keyboard's place");

void key_event(const SDL_KeyboardEvent& event)
{
    const SDL_Scancode place = event.keysym.scancode;
    if (place <= SDL_SCANCODE_UNKNOWN || place >= SDL_NUM_SCANCODES)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    post_key(down ? key_of_event(event.keysym.sym, place) : 0, place, down, event.repeat != 0);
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
    if (surface_frame_pending)
        SDL_UpdateWindowSurface(window_handle);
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
