// The game's command line: every option the desktop shell takes, read in one
// place. Plain data out, no SDL: the tests feed it argument lists directly.
#pragma once

#include <string>

// How the frame reaches the window (--present): chosen from the OpenGL
// renderer, or forced to OpenGL's pixel rectangle or to the SDL window surface.
enum class present_request { automatic, gl, surface };

struct shell_options {
    present_request present = present_request::automatic;
};

// The usage line printed with a bad argument.
extern const char* const usage_text;

// Reads argv[1] to argv[argc - 1] into options. False on an unknown option, a
// missing or unknown value, with a one-line reason in error.
bool parse_options(int argc, const char* const* argv, shell_options& options, std::string& error);
