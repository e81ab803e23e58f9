// The games' command line: every option of the desktop game, read in one
// place, which the Windows game reads too with the options it has. Plain data
// out, no SDL: the tests feed it argument lists directly.
#pragma once

#include "raster/frame.h" // max_scale

#include <cstddef>
#include <string>

// How the frame reaches the window (--present): chosen from the OpenGL
// renderer, or forced to OpenGL's pixel rectangle or to the SDL window surface.
enum class present_request { automatic, gl, surface };


struct game_options {
    present_request present = present_request::automatic;
    std::string map;        // --map: the file read at start and every F2; empty for map/0.map
    int scale = 1;          // --scale: the window is 640 x 480 times this
    bool scale_chosen = false; // --scale was given (the Windows game's default follows the display's DPI)
    bool fullscreen = false; // --fullscreen: start on the whole display
    std::string record;     // --record: the key script written as the game goes; empty for none
    std::string play;       // --play: the recording watched; empty for a game played
    bool data_map = false;  // --data-map: play map/0.map of the player's data folder, made when missing
    int volume = 100;       // --volume: the sound's output level, 0 (silent) to 100
    int level = 0;          // --level: the level played (levels/levels.h), 0 for none
    bool help = false;      // --help: print the help and exit
    bool version = false;   // --version: print the version and exit
};

// The usage lines printed with a bad argument, made from the options table.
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
    option_level = 1u << 10,
};
constexpr unsigned every_option = (1u << 11) - 1; // the desktop game's
// The Windows game's: the same.
constexpr unsigned windows_options = every_option;

// The Windows game's usage lines and its --help text, shown in message boxes.
extern const char* const windows_usage_text;
extern const char* const windows_help_text;

// One option of the games, as every text that lists the options gives it:
// the usages, both --help texts, the manual page and the Windows readme are
// all made from game_option_table, and parse_options knows its names from it.
struct option_entry {
    const char* name;         // "--map"
    const char* alias;        // another name for it ("-h"), or null
    const char* value;        // what follows it ("FILE"), or null for none
    bool value_is_words;      // the value is the words to type ("gl|surface"), not a stand-in
    unsigned bit;
    bool or_next;             // the usage offers it and the next as a choice: [--map FILE | --data-map]
    bool alone;               // given alone, on the usage's last line: vantor --help | --version
    const char* help;         // the desktop --help's words for it, a line each, later lines indented
    const char* windows_help; // the Windows --help's, or null for the desktop's
    const char* readme;       // the Windows readme's, or null for the Windows --help's
    const char* manual;       // the manual page's paragraph under its tag, in troff
};
extern const option_entry game_option_table[];
extern const std::size_t game_option_count;

// Which words of the table a list of options gives.
enum class option_words { desktop_help, windows_help, windows_readme };

// The options as --help lists them: each option's names and value in a
// column, its words beside them, one line for each of them.
std::string option_lines(option_words words);

// Reads argv[1] to argv[argc - 1] into options; a repeated option's last value
// counts. False on an unknown option, an option not among taken ("this game
// takes no --scale"), a missing or bad value, with a one-line reason in error.
bool parse_options(int argc, const char* const* argv, game_options& options, std::string& error,
                   unsigned taken = every_option);
