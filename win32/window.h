// The game's one window and its OpenGL context on Win32 and WGL: creation
// with its failure boxes, the window procedure and the orderly take-down.
// The viewport and the fixed GL state are gl/gl_scene.h's.
#pragma once

// The seam's key constants come first: <windows.h> then defines the same
// names as macros with the same values.
#include "gl/gl_scene.h" // resize_scene, init_gl
#include "platform/platform.h"
#include "common/host.h" // quit_requested, window_active
#include "gl/frame_place.h"

#include <windows.h>

extern HINSTANCE instance_handle;   // from GetModuleHandleA, null until then
extern HWND window_handle;          // null until created
extern HDC device_context;          // the window's own DC (CS_OWNDC), null until had
extern HGLRC render_context;        // null until created
extern int window_scale;            // the picture's scale in a window, 1 to max_scale
extern bool scale_follows_dpi;      // no --scale: the scale is the monitor's (dpi_scale), also after a move
extern bool fullscreen_on;          // the window fills its monitor (--fullscreen, F11)

// Where the frame lands in the client area now: at window_scale in the
// bottom-left corner, or at the largest whole scale centred when fullscreen.
frame_place frame_place_now();

// The window's scale for a monitor of dpi: the largest whole factor of
// dpi / 96 (at least 1, at most max_scale) whose window fits the monitor's
// work area, so that the picture keeps its size on the display.
int dpi_scale(HMONITOR monitor, int dpi);

// The scale of a window opened on the primary monitor, where create_window
// puts it.
int primary_dpi_scale();

// Switches between the window and the whole monitor (F11): a borderless
// window over the monitor, then the old style and place back.
void toggle_fullscreen();

// Opens a width x height client window (resizable, fullscreen when asked)
// with a current double-buffered OpenGL context, shows and focuses it. On a failure everything is released, the
// failure is shown in a box (and written to stderr), and false comes back.
bool create_window(const char* title, int width, int height, int bits, bool fullscreen);

// Releases the context, the device context, the window and the class, in that
// order; a failing release is shown in a box and the take-down goes on.
void kill_window();

// The class's window procedure: activation and minimise, close, size, a
// change of DPI (a move to another monitor: the scale follows it unless
// --scale chose it, the window placed where Windows suggests), the
// refused screen-saver and monitor power-down commands, the keys posted to
// the input seam (common/input.h, let go of when the window loses the
// keyboard), F11, and the end of the session, which finishes the recording at once.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A modal box with no owner: caption, text and flags (MB_OK | an icon); the
// same "caption: text" as one line on stderr for whoever started the game.
// A text too tall for a box on the screen is shown in a window of its own
// that fits it (win32/text_window.h), its OK in sight.
void show_message(const char* caption, const char* text, UINT flags);

// Takes and handles every message waiting in the queue; WM_QUIT sets
// quit_requested. Used where the game waits (a new game's pauses).
void pump_messages();
