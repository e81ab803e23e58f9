// The seam between the game and the machine: what the game asks of whatever
// it runs on. Each platform implements these calls (the desktop window in
// shell/, the null platform in platform/headless.cpp for tests and tools);
// the core calls nothing else of the machine.
#pragma once

// Key codes the game polls (the classic virtual-key numbers).
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_F2 = 0x71;
constexpr int VK_X = 0x58;
constexpr int VK_Z = 0x5A;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_PERIOD = 0xBE;

// 1 while the key is down at the moment of the call, else 0.
int key_down(int vk);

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
