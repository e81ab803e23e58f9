// The tools' one rule for bad arguments: a whole number is digits only, and a
// bad argument is one line on stderr naming it, then exit code 2.
#pragma once

#include <string>

// A whole decimal number in lo..hi: digits only (no sign, no spaces, nothing
// after), or false.
bool parse_whole(const std::string& text, unsigned long long lo, unsigned long long hi, unsigned long long& value);

// Prints "<tool>: <message> (<tool> --help for usage)" on stderr and returns 2.
int bad_argument(const char* tool, const std::string& message);
