// How the frame reaches the window on Windows: the OpenGL blit and swap, or,
// where the OpenGL renderer is a software rasterizer, the GDI copy of the
// same frame (win32/gdi_copy.h).
#pragma once

#include "platform/platform.h" // before <windows.h>: see win32/window.h

#include <windows.h>

#include "common/options.h"

// Picks the path once the context is current: the one asked for, or when
// none is, the GDI copy if GL_RENDERER names a software rasterizer.
void choose_presentation(present_request request);
