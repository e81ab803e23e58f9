// How the frame reaches the window on Windows: the OpenGL blit and swap, or,
// where the OpenGL renderer is a software rasterizer, a GDI copy of the same
// frame; and the key presses latched between two polls.
#pragma once

#include "platform/platform.h" // before <windows.h>: see win32/window.h

#include <windows.h>

#include "shell/options.h"

// Picks the path once the context is current: the one asked for, or when
// none is, the GDI copy if GL_RENDERER names a software rasterizer.
void choose_presentation(present_request request);

// The end of every tick of the main loop: SwapBuffers on the GL path; the
// surface path has shown its frame already.
void present_tick();

// WM_PAINT on the surface path: the last frame painted again. False on the
// GL path, where the next swap repaints.
bool paint_surface(HWND window);

// A WM_KEYDOWN of the game's window: the key reads as down at its next poll.
void latch_key(WPARAM vk);

// The window lost the keyboard: no latched press survives.
void forget_keys();
