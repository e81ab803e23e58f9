// The frame as a device-independent bitmap for GDI: the window-surface way of
// showing it where OpenGL is a software rasterizer. It keeps the last frame
// and paints it at the place in a client area its caller gives, black beside it.
#pragma once

#include "gl/frame_place.h"
#include "platform/platform.h" // before <windows.h>: see win32/window.h

#include <windows.h>

// True once the frames are shown by GDI instead of OpenGL.
extern bool frames_by_gdi;

// Keeps frame (640 x 480 RGB, row 0 at the bottom) in GDI's byte order and
// paints it at place into dc, the client area of window.
void show_by_gdi(HWND window, HDC dc, const unsigned char* frame, frame_place place);

// WM_PAINT of window while the frames are shown by GDI: the last frame painted
// again at place; false otherwise, where the next swap repaints.
bool paint_by_gdi(HWND window, frame_place place);
