// The game pads on Windows, through XInput loaded at run time (xinput1_4,
// else xinput9_1_0, which Windows 7 has): read as the desktop game reads its
// pads (desktop/gamepad.h), the d-pad and the left stick turning, A
// thrusting, B and X firing, Start a new game, Back Esc and Y the pause.
#pragma once

// Has the input seam read the pads (common/input.h) when XInput is there;
// without it no pad counts.
void pads_start();

// Reads the pads plugged in (those pulled out or plugged in are noticed within
// a second) while the game's window is in front; a button's press is posted
// to the input seam as the press of its game key, or of the pause.
void poll_pads();
