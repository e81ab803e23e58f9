// The game's one window and its OpenGL context on SDL2: creation with its
// failure boxes, the event handler, the viewport and the fixed GL state, and
// the orderly take-down; the latched keys and the presentation it calls into.
#pragma once

#include "shell/options.h"

#include <SDL.h>

extern SDL_Window* window_handle;      // null until created
extern SDL_GLContext render_context;   // null until created, and on the surface path
extern unsigned char window_active;    // 0 while the window is minimised or hidden
extern int quit_requested;             // the main loop ends when it is not 0

// Opens the window with a current double-buffered OpenGL context, shows and
// raises it; then, asked for automatic presentation on a software renderer,
// turns it over to its SDL surface. Asked for the surface, opens the window
// without OpenGL. On a failure everything is released, the failure is shown
// in a box (and on stderr with SDL's reason), and false comes back.
bool create_window(const char* title, int width, int height, int bits, present_request present);

// Releases the context, the window and SDL, in that order; a failing release
// is shown in a box and the take-down goes on.
void kill_window();

// Handles one event the loop or a wait took: activation, close, size, and
// key presses, latched for the game's next key_down of that key.
void window_proc(const SDL_Event& event);

// Notes that a key went down: key_down reports it at its next poll of the key
// even when it is up again by then.
void latch_key_press(SDL_Scancode code);

// The window's surface has a new size: cleared to black before the next frame.
void surface_resized();

// Shows the finished frame: the end of every tick of the main loop (the back
// buffer swapped, or the surface's new frame sent to the screen).
void swap_buffers();

// Fits the viewport and the projection to a client area of width x height.
void resize_scene(int width, int height);

// The fixed OpenGL state of the run. Always true.
bool init_gl();

// Shows a modal box with caption and text and writes "caption: text" as one
// line to stderr, followed by " SDL: reason" when a reason is given; warning
// marks an error box, otherwise an information box.
void show_message(const char* caption, const char* text, bool warning, const char* reason = nullptr);
