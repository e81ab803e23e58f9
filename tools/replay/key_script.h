// The key script of a replay: lines "FROM TO KEY..." naming the keys held
// during frame steps FROM to TO inclusive; '#' starts a comment.
#pragma once

#include <string>
#include <vector>

struct key_range {
    long long from, to;
    int key; // virtual-key code
};

// The six keys a script names, in the order a written line lists them.
struct key_script_key {
    const char* name; // as in the script: z, comma, period, x, f2, esc
    int vk;           // virtual-key code
};
constexpr int key_script_key_count = 6;
extern const key_script_key key_script_keys[key_script_key_count];

// One script line "FROM TO KEY...\n" holding the keys of mask (bit k for
// key_script_keys[k]) during steps from to to; empty when mask holds none.
std::string key_script_line(long long from, long long to, unsigned mask);

// Reads the script at path into ranges. On failure returns false with a
// one-line description of the problem in error.
bool read_key_script(const char* path, std::vector<key_range>& ranges, std::string& error);

// Presses exactly the keys the ranges hold during step, releases the others.
void press_keys_for_step(const std::vector<key_range>& ranges, long long step);

// Parses a whole decimal number 0..LLONG_MAX with nothing around it.
bool parse_count(const std::string& text, long long& value);
