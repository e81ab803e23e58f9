// What a front-end gives the player's session (common/session.h): its paths,
// its messages, its window, its sound, its clock and its events. Each game's
// main file defines these free functions; the session calls them in its one
// start-up order, its loop and its take-down.
#pragma once

#include "common/options.h"

#include <csignal>
#include <cstdint>
#include <string>

// The main loop ends when it is not 0 (a close, Esc, a signal where there are
// signals); 0 while the window is minimised or hidden. Defined by the window.
extern volatile std::sig_atomic_t quit_requested;
extern unsigned char window_active;

// The command line read into options, by the front-end's rule and with the
// options it takes; false with a one-line reason in error.
bool host_read_options(int argc, char** argv, game_options& options, std::string& error);

// The usage lines shown with a bad argument, and the --help text before the
// keys file's lines.
const char* host_usage_text();
const char* host_help_text();

// The keys file as --help names it.
const char* host_keys_wording();

// The keys file's path in path; false when the front-end has none to read.
bool host_keys_file(std::string& path);

// The best-times store ("" when there is none), and the map a game without
// --map or --data-map plays, as the best times and the recording name it.
std::string host_best_times_store();
const char* host_default_map();

// Shows text (lines starting "vantor: ") where the player reads what went
// wrong: the standard error, or a box.
void host_complain(const std::string& text);

// Shows text in the front-end's error box captioned "ERROR".
void host_error_box(const char* text);

// Shows the --help text or the version line; the exit code.
int host_show_help(const std::string& text);
int host_show_version(const char* text);

// From here on a signal, where the front-end takes signals, ends the game as
// Esc does, and a box that ends the game leaves no temporary file behind.
void host_end_on_signals();

// --data-map: the data folder's map in map, its folders made, make set when
// the map must be made first. False after showing why not.
bool host_data_map(std::string& map, bool& make);

// Makes the default map at map behind the loading screen; false with the
// reason in error.
bool host_make_default_map(const std::string& map, std::string& error);

// Opens the game's window as options ask (scale, fullscreen, presentation);
// false after showing why not. close gives it and what came with it back.
bool host_open_window(const game_options& options);
void host_close_window();

// The sound: the device opened at volume (0 to 100), one step's samples
// queued (the mute key's presses are taken there), the device closed (false
// when it did not answer: the process must then end without the take-down
// that would wait).
void host_open_sound(int volume);
void host_queue_step_sound(const std::int16_t* samples);
bool host_close_sound();

// Ends the process at once with status, nothing of the take-down run; does
// not come back.
void host_end_at_once(int status);

// Takes one waiting event and handles it; false when there was none.
bool host_take_event();

// Waits until an event comes or ms milliseconds have passed.
void host_wait(std::uint32_t ms);

// The loop's clock: a counter and its ticks per second.
std::uint64_t host_clock();
std::uint64_t host_clock_hz();

// Shows the finished frame: the end of every tick of the main loop.
void present_tick();
