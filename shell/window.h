// The game's one window and its OpenGL context on SDL2: creation with its
// failure boxes, the event handler, the viewport and the fixed GL state, and
// the orderly take-down.
#pragma once

#include <SDL.h>

extern SDL_Window* window_handle;      // null until created
extern SDL_GLContext render_context;   // null until created
extern unsigned char window_active;    // 0 while the window is minimised or hidden
extern int quit_requested;             // the main loop ends when it is not 0

// Opens the window with a current double-buffered OpenGL context, shows and
// raises it. On a failure everything is released, the failure is shown in a
// box (and on stderr), and false comes back.
bool create_window(const char* title, int width, int height, int bits);

// Releases the context, the window and SDL, in that order; a failing release
// is shown in a box and the take-down goes on.
void kill_window();

// Handles one event the loop took: activation, close, size. Keys are not
// handled here; the game polls them with key_down.
void window_proc(const SDL_Event& event);

// Shows the back buffer: the end of every tick of the main loop.
void swap_buffers();

// Fits the viewport and the projection to a client area of width x height.
void resize_scene(int width, int height);

// The fixed OpenGL state of the run. Always true.
bool init_gl();

// Shows a modal box with caption and text and writes "caption: text" as one
// line to stderr; warning marks an error box, otherwise an information box.
void show_message(const char* caption, const char* text, bool warning);
