// The seam between the game and the machine: the window's picture, the buffer
// swap, the waits and the keyboard. shell/ implements it on SDL2 and OpenGL;
// platform/headless.cpp implements it for tests and tools, recording instead
// of drawing and never sleeping. The core calls only these.
#pragma once

// Key codes the game polls (the classic virtual-key numbers).
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_F2 = 0x71;
constexpr int VK_X = 0x58;
constexpr int VK_Z = 0x5A;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_PERIOD = 0xBE;

// 1 while the key is down at the moment of the call, else 0. Keeps no state.
int key_down(int vk);

// Clears the window's colour and depth buffers (glClear).
void platform_clear_window();

// Loads the identity into the current (model-view) matrix (glLoadIdentity).
void platform_reset_view();

// Hands the 640 x 480 RGB frame to the window: texturing off, one pixel
// rectangle at the bottom-left corner, texturing on. With swap set the buffers
// are swapped between the rectangle and the re-enable (the loading screen).
void platform_present(const unsigned char* frame, bool swap);

// Swaps the window's buffers.
void platform_swap();

// Blocks for ms milliseconds.
void platform_sleep(int ms);
