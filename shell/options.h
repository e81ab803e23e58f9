// The game's command line: every option the desktop shell takes, read in one
// place. Plain data out, no SDL: the tests feed it argument lists directly.
#pragma once

#include <string>

// How the frame reaches the window (--present): chosen from the OpenGL
// renderer, or forced to OpenGL's pixel rectangle or to the SDL window surface.
enum class present_request { automatic, gl, surface };

// The largest --scale: 5120 x 3840, beyond the largest displays sold.
constexpr int max_scale = 8;

struct shell_options {
    present_request present = present_request::automatic;
    std::string map;        // --map: the file read at start and every F2; empty for map/0.map
    int scale = 1;          // --scale: the window is 640 x 480 times this
    bool fullscreen = false; // --fullscreen: start on the whole display
    std::string record;     // --record: the key script written as the game goes; empty for none
    bool data_map = false;  // --data-map: play map/0.map of the player's data folder, made when missing
    bool help = false;      // --help: print the help and exit
    bool version = false;   // --version: print the version and exit
};

// The usage lines printed with a bad argument.
extern const char* const usage_text;

// The --help text: the usage, the keys, the pad, each option, where the map is read.
extern const char* const help_text;

// Reads argv[1] to argv[argc - 1] into options; a repeated option's last value
// counts. False on an unknown option, a missing or bad value, with a one-line
// reason in error.
bool parse_options(int argc, const char* const* argv, shell_options& options, std::string& error);
