// The seam between the game and the machine: what the game asks of whatever
// it runs on. Each front-end implements these calls (desktop/ on SDL2,
// win32/ on Win32, web/ in the browser), and platform/headless.cpp is the null
// implementation for the tests and the tools; the core calls nothing else of
// the machine but the system layer (system/system.h). The games' front-ends
// share one platform_key_down, answered from the input seam (common/input.h).
#pragma once

// Key codes the game polls (the classic virtual-key numbers). <windows.h>
// defines the same names as macros of the same values: whichever comes
// first, the other leaves them be.
#ifndef VK_ESCAPE
constexpr int VK_ESCAPE = 0x1B;
#endif
#ifndef VK_F2
constexpr int VK_F2 = 0x71;
#endif
#ifndef VK_OEM_COMMA
constexpr int VK_OEM_COMMA = 0xBC;
#endif
#ifndef VK_OEM_PERIOD
constexpr int VK_OEM_PERIOD = 0xBE;
#endif
// Letters have no VK_ names in <windows.h>: their codes are their capitals.
constexpr int VK_X = 0x58;
constexpr int VK_Z = 0x5A;

// 1 while the key is down at the moment of the call (or, where the platform
// latches taps, went down since its last poll), else 0. The game reads it
// through key_down (game/keys.h), once per key and tick.
int platform_key_down(int vk);

// A frame step begins: the window's own picture is cleared and its view
// reset before the frame is drawn.
void platform_begin_frame();

// The finished 640 x 480 RGB frame (row 0 at the bottom), shown unscaled at
// the window's bottom-left corner once the main loop ends its tick.
void platform_show_frame(const unsigned char* frame);

// The frame shown at once, ahead of a wait (the loading screen).
void platform_show_now(const unsigned char* frame);

// Holds the game for ms milliseconds (the waits of a new game).
void platform_wait(int ms);

// Handles the events that came meanwhile as platform_wait does, without
// waiting: true once the game has been asked to end (its window closed,
// SIGTERM). Asked between the pieces of a map's read.
bool platform_end_asked();
