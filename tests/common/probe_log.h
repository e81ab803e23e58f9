// What the window tests' probe (tests/common/probe_log.cpp) asks of the game
// it is built into: its clock, its files, what it says before each tick and
// after the tick's common fields, and how it holds the game while frozen.
// tests/desktop/probe_host.cpp and tests/win32/probe_host.cpp give them.
#pragma once

// Milliseconds on the front-end's clock (SDL's since it started, or the
// performance counter's).
unsigned long long probe_now_ms();

// Whether a file of this name is in the working folder; removes one.
bool probe_file_exists(const char* name);
void probe_remove_file(const char* name);

// Renames from to to, a file already called to replaced.
void probe_replace_file(const char* from, const char* to);

// The lines the front-end's probe writes before each tick's own.
void probe_before_tick();

// The front-end's own fields at the end of a "tick" line, each after a space.
void probe_tick_fields();

// Waits a few milliseconds while the game is frozen, keeping its window
// answering where the front-end must.
void probe_hold();
