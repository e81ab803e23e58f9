// The tools' one rule for bad arguments: a whole number is digits only, an
// argument must reach the tool as it was typed, and a bad argument is one
// line on stderr naming it, then exit code 2.
#pragma once

#include <string>

// A whole decimal number in lo..hi: digits only (no sign, no spaces, nothing
// after), or false.
bool parse_whole(const std::string& text, unsigned long long lo, unsigned long long hi, unsigned long long& value);

// Outside text as it can be shown on one line of a message: printable ASCII
// as it is, every other byte (a NUL, a control character, a backslash) as \xNN.
std::string shown_bytes(const std::string& text);

// Prints "<tool>: <message> (<tool> --help for usage)" on stderr and returns 2.
int bad_argument(const char* tool, const std::string& message);

// Why an argument of main's argv (as system.h's typed_arguments gives it) is
// bad for not having reached the program as typed (on Windows, an unpaired
// surrogate, which UTF-8 cannot hold: a name the tool would take for
// another), naming it; an empty string when none is.
std::string inexact_argument(int argc, char** argv);

// An argument or a file name as a message shows it, on one line: each
// control character (bytes 0 to 31 and 127, a newline or an escape among
// them) as \xNN, every other byte as it is (a path's backslashes and its
// UTF-8 names too).
std::string shown_argument(const std::string& text);
