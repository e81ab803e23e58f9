// The gamepads, through SDL's game-controller API: opened when plugged in,
// closed when pulled out, read as the game's keys (d-pad and left stick turn,
// south thrusts, east and west fire, Start is F2, Back is Esc, north and
// Guide pause).
#pragma once

#include <SDL.h>

// What gamepad_event gives for a button that pauses (no game key's code).
constexpr int pad_pause = -1;

// Starts SDL's game-controller subsystem; without it (it failed) no pad counts.
void gamepads_start();

// Opens a pad that was plugged in, closes one that was pulled out; for a
// button press, the game key (VK_ code) it stands for, pad_pause for the
// north and Guide buttons, else 0. Other events
// are left alone.
int gamepad_event(const SDL_Event& event);

// True when any open pad holds the button or the direction of key vk.
bool gamepad_holds(int vk);

// Closes every open pad.
void gamepads_stop();
