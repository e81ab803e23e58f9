// Long texts of the Windows game (its --help): written to the console of the
// command prompt that started it, or else shown in a window of their own in a
// fixed-pitch font, so that their columns stay columns.
#pragma once

// Writes text to the parent process's console when there is one; otherwise
// shows it read-only in a window captioned caption, sized to the text (within
// the screen), with an OK button, and returns once that window is closed (OK,
// Enter, Esc or its close box).
void show_long_text(const char* caption, const char* text);

// The window of show_long_text for any text, on the console or not: a box's
// text too long for a box that fits the screen.
void show_text_window(const char* caption, const char* text);

// Whether text in a message box would be taller than the work area.
bool too_tall_for_a_box(const char* text);
