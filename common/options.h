// The games' command line: every option of the desktop game, read in one
// place, which the Windows game reads too with the options it has. Plain data
// out, no SDL: the tests feed it argument lists directly.
#pragma once

#include "gl/frame_place.h" // max_scale

#include <string>

// How the frame reaches the window (--present): chosen from the OpenGL
// renderer, or forced to OpenGL's pixel rectangle or to the SDL window surface.
enum class present_request { automatic, gl, surface };


struct game_options {
    present_request present = present_request::automatic;
    std::string map;        // --map: the file read at start and every F2; empty for map/0.map
    int scale = 1;          // --scale: the window is 640 x 480 times this
    bool fullscreen = false; // --fullscreen: start on the whole display
    std::string record;     // --record: the key script written as the game goes; empty for none
    std::string play;       // --play: the recording watched; empty for a game played
    bool data_map = false;  // --data-map: play map/0.map of the player's data folder, made when missing
    int volume = 100;       // --volume: the sound's output level, 0 (silent) to 100
    bool help = false;      // --help: print the help and exit
    bool version = false;   // --version: print the version and exit
};

// The usage lines printed with a bad argument.
extern const char* const usage_text;

// The --help text: the usage, the keys, the pad, each option, where the map is read.
extern const char* const help_text;

// The options, as bits of the set a game takes.
enum option_bit : unsigned {
    option_present = 1u << 0,
    option_map = 1u << 1,
    option_scale = 1u << 2,
    option_fullscreen = 1u << 3,
    option_record = 1u << 4,
    option_help = 1u << 5,
    option_version = 1u << 6,
    option_data_map = 1u << 7,
    option_volume = 1u << 8,
    option_play = 1u << 9,
};
constexpr unsigned every_option = (1u << 10) - 1; // the desktop game's
// The Windows game's: the same.
constexpr unsigned windows_options = every_option;

// The Windows game's usage lines and its --help text, shown in message boxes.
extern const char* const windows_usage_text;
extern const char* const windows_help_text;

// Reads argv[1] to argv[argc - 1] into options; a repeated option's last value
// counts. False on an unknown option, an option not among taken ("this game
// takes no --scale"), a missing or bad value, with a one-line reason in error.
bool parse_options(int argc, const char* const* argv, game_options& options, std::string& error,
                   unsigned taken = every_option);
