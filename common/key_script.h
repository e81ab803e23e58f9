// The key script of a replay: lines "FROM TO KEY..." naming the keys held
// during frame steps FROM to TO inclusive, neither past the last step a run
// can reach (key_last_step); '#' starts a comment. Read within fixed bounds
// and turned into the steps at which a key's hold starts or ends.
#pragma once

#include "game/tick.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t key_line_limit = 4096;              // bytes in a line, its newline not counted
constexpr std::size_t key_script_limit = 64 * 1024 * 1024; // bytes in a script
constexpr long long key_last_step = 2147483647;           // no run goes further (what frame_count counts)

// The script as changes, sorted by step: each packs the step (up to
// key_last_step + 1), the key and whether a hold starts or ends there.
struct key_script {
    std::vector<uint64_t> changes;
    std::size_t next = 0; // the first change not yet applied
    int holds[256] = {};  // how many of the script's ranges hold each key now
};

// One script line "FROM TO KEY...\n" holding the keys of mask (bit k for
// game_keys[k], game/keys.h, in that order) during steps from to to; empty
// when mask holds none.
std::string key_script_line(long long from, long long to, unsigned mask);

// Reads the script at path, no further than key_script_limit bytes (also
// from a device or a pipe). On failure returns false with a one-line
// description of the problem in error.
bool read_key_script(const char* path, key_script& script, std::string& error);

// The text of the script at path, within the same bounds as read_key_script,
// not parsed.
bool read_key_script_text(const char* path, std::string& text, std::string& error);

// Parses the text of a script (named path in messages) into script.
bool parse_key_script(const std::string& text, const char* path, key_script& script, std::string& error);

// Presses exactly the keys the script holds during step, releases the
// others. Steps come in increasing order; the time taken does not grow with
// the script, only with the changes passed since the last call.
void press_keys_for_step(key_script& script, long long step);

// One tick of a scripted run (the replay, the page's replay): the script's
// keys for step pressed, then the tick, active; its result's quit ends the run.
tick_result scripted_tick(key_script& script, long long step);
