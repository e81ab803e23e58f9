// Lines of text over a copy of the last frame, in the game's font on a black
// panel: what a paused game, the controls and a watched run's end show while
// the frame itself stays as the game drew it.
#pragma once

// A copy of frame_buffer with the count lines written over its middle, each
// centred, white on black; null when the copy could not be allocated.
const unsigned char* frame_with_lines(const char* const* lines, int count);
