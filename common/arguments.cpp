// Number parsing, the check of the arguments as typed, outside text shown
// safely in a message and the bad-argument line shared by vantor-map and
// vantor-replay.
#include "common/arguments.h"

#include "system/system.h"

#include <cstdio>

// Checks what a tool was given and words its complaints. parse_whole writes value only on success,
// so a caller's default survives a refusal. inexact_argument only builds the message, and
// bad_argument prints one and returns the exit code. The two functions that show outside text
// share one escaping loop and differ just in the bytes they let through.
bool parse_whole(const std::string& text, unsigned long long lo, unsigned long long hi, unsigned long long& value)
{
    if (text.empty())
        return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Refuses before v * 10 + d can wrap: for d = 5 the largest v allowed is
        // 1844674407370955161, for d = 6 it is one less.
        if (v > (~0ull - d) / 10)
            return false;
        v = v * 10 + d;
    }
    if (v < lo || v > hi)
        return false;
    value = v;
    return true;
}

// text with every byte that kept() refuses shown as \xNN.
static std::string escaped(const std::string& text, bool (*kept)(unsigned char))
{
    std::string shown;
    for (unsigned char c : text) {
        if (kept(c)) {
            shown += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two hex digits and the closing NUL.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        }
    }
    return shown;
}

std::string shown_bytes(const std::string& text)
{
    return escaped(text, [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '\\'; });
}

int bad_argument(const char* tool, const std::string& message)
{
    std::fprintf(stderr, "%s: %s (%s --help for usage)\n", tool, message.c_str(), tool);
    return 2;
}

std::string inexact_argument(int argc, char** argv)
{
    const int i = first_inexact_argument();
    if (i <= 0)
        return "";
    const std::string shown = i < argc ? std::string(" ('") + argv[i] + "')" : "";
    return "argument " + std::to_string(i) + shown +
           " holds an unpaired surrogate, which no file name in UTF-8 can hold";
}

std::string shown_argument(const std::string& text)
{
    return escaped(text, [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
}
