// The desktop game's keyboard: SDL's key events posted to the input seam.
#pragma once

#include <SDL.h>

// A key press or release of the game's window, posted to the input seam
// (common/input.h) as the key its label names, at its scancode's place.
void key_event(const SDL_KeyboardEvent& event);
