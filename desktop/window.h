// The game's one window and its OpenGL context on SDL2: creation with its
// failure boxes, the event handler and the orderly take-down; the keys it
// posts, fullscreen and the presentation it calls into. The viewport and the
// fixed GL state are gl/gl_scene.h's.
#pragma once

#include "gl/gl_scene.h" // resize_scene, init_gl
#include "common/host.h" // quit_requested, window_active, present_tick
#include "common/options.h"

#include <SDL.h>

#include <csignal>

extern SDL_Window* window_handle;      // null until created
extern SDL_GLContext render_context;   // null until created, and on the surface path
extern volatile std::sig_atomic_t quit_signalled; // a signal asked the game to end: the waits end too

// Opens the window with a current double-buffered OpenGL context, shows and
// raises it, on the whole display when fullscreen is set; starts the gamepads;
// then, asked for automatic presentation on a software renderer,
// turns it over to its SDL surface. Asked for the surface, opens the window
// without OpenGL. On a failure everything is released, the failure is shown
// in a box (and on stderr with SDL's reason), and false comes back.
bool open_window(const char* title, int width, int height, present_request present, bool fullscreen);

// Releases the gamepads, the context, the window and SDL, in that order; a failing release
// is shown in a box and the take-down goes on.
void close_window();

// True when the player has asked to end the game and the main loop has not
// seen it yet: a signal, or the window's close or an Esc press among the
// events waiting (taken from the display, left in the queue for the loop).
bool quit_pending();

// Handles one event the loop or a wait took: activation, close, size, the
// keys posted to the input seam (common/input.h), F11, and the gamepads'
// arrivals, departures and presses.
void handle_event(const SDL_Event& event);

// Switches between the window and the whole display (F11).
void toggle_fullscreen();

// Set when the window's surface has a new size or the window lost its picture:
// the frame's drawing clears it to black before the next frame goes in, and
// that frame is sent whole.
extern bool surface_needs_clear;

// Shows a modal box with caption and text and writes "caption: text" as one
// line to stderr, followed by " SDL: reason" when a reason is given; warning
// marks an error box, otherwise an information box.
void show_message(const char* caption, const char* text, bool warning, const char* reason = nullptr);
