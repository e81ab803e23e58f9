// The key script of a replay: lines "FROM TO KEY..." naming the keys held
// during frame steps FROM to TO inclusive, neither past the last step a run
// can reach (key_last_step); '#' starts a comment. Read within fixed bounds
// and turned into the steps at which the keys held change.
#pragma once

#include "game/tick.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t key_line_limit = 16384;             // bytes in a line, its newline not counted
constexpr std::size_t key_script_limit = 64 * 1024 * 1024; // bytes in a script
constexpr long long key_last_step = 2147483647;           // no run goes further (what frame_count counts)

// The script as the keys it holds from one step on: each entry packs a step
// (up to key_last_step + 1) above 8 bits of the game keys held from it until
// the next entry's step (bit k for game_keys[k], game/keys.h), sorted by
// step, each holding other keys than the one before; none before the first.
// Its size follows the steps at which the held keys change, not the words
// or the lines of the text: the most 64 MiB of text can give, one-step holds
// two steps apart, are about 7.6 million entries (60 MB).
struct key_script {
    std::vector<uint64_t> held_from;
    std::size_t next = 0; // the first entry not yet reached
    unsigned held = 0;    // the keys of the entry reached last
};

// One script line "FROM TO KEY...\n" holding the keys of mask (bit k for
// game_keys[k], game/keys.h, in that order) during steps from to to; empty
// when mask holds none.
std::string key_script_line(long long from, long long to, unsigned mask);

// A script's first line and its last line that is not empty, as read: the
// map a recording names, and its "# N steps".
struct key_script_ends {
    std::string first, last;
};

// Reads the script at path, no further than key_script_limit bytes (also
// from a device or a pipe), parsing it as it comes, so that no more than a
// line of its text is held. On failure returns false with a one-line
// description of the problem in error. With ends, also its first and last
// lines.
bool read_key_script(const char* path, key_script& script, std::string& error, key_script_ends* ends = nullptr);

// Parses the text of a script (named path in messages) into script line by
// line as read_key_script does, without its bounds of size and line length:
// for a text its caller holds already, and has bounded.
bool parse_key_script(const std::string& text, const char* path, key_script& script, std::string& error);

// The last step at which the script holds a key (key_last_step when one is
// held to the end of any run), 0 when it holds none.
long long last_held_step(const key_script& script);

// Presses exactly the keys the script holds during step, releases the
// others. Steps come in increasing order; the time taken does not grow with
// the script, only with the entries passed since the last call.
void press_keys_for_step(key_script& script, long long step);

// One tick of a scripted run (the replay, the page's replay): the script's
// keys for step pressed, then the tick, active; its result's quit ends the run.
tick_result scripted_tick(key_script& script, long long step);
