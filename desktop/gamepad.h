// The gamepads, through SDL's game-controller API: opened when plugged in,
// closed when pulled out, read as the game's keys (d-pad and left stick turn,
// south thrusts, east and west fire, Start is F2, Back is Esc, north and
// Guide pause).
#pragma once

#include <SDL.h>

// Starts SDL's game-controller subsystem (without it, it failed, no pad
// counts) and has the input seam read the pads (common/input.h).
void gamepads_start();

// Opens a pad that was plugged in, closes one that was pulled out; a button's
// press is posted to the input seam as the press of the game key it stands
// for, or of the pause for the north and Guide buttons. Other events are left
// alone.
void gamepad_event(const SDL_Event& event);

// True when any open pad holds the button or the direction of key vk.
bool gamepad_holds(int vk);

// Closes every open pad.
void gamepads_stop();
