// The player's own keys: the keys file, one "action = key" line each (the
// actions of common/actions.h, the keys of common/key_names.h), read at start
// and never written by the game. '#' starts a comment.
#pragma once

#include <string>
#include <vector>

constexpr std::size_t key_settings_limit = 64 * 1024; // bytes of a keys file read
constexpr std::size_t key_problem_lines = 20;          // bad lines reported one by one

// The keys file on Linux: xdg_config_home + "/vantor/keys" when it is set, not
// empty and absolute, else home + "/.config/vantor/keys"; empty with neither.
std::string keys_file_path(const char* xdg_config_home, const char* home);

// Applies the keys of text (the file named name in the problems) to
// action_key, starting from the defaults. A line that cannot be read, names
// an unknown action or key, names an action a second time, or gives a key
// that another action has already is left out and reported as
// "name:LINE: reason" in problems, in the order of the lines: the first
// key_problem_lines of them, then one line "name: and N more bad lines, also
// left out". A word of the file is quoted with its odd bytes as \xNN
// (shown_bytes, common/arguments.h). The actions keep their defaults then.
void apply_key_settings(const std::string& text, const std::string& name, std::vector<std::string>& problems);

// Why a keys file named name of bytes bytes is refused whole (past
// key_settings_limit), or "" when its size is taken.
std::string key_settings_refusal(const std::string& name, unsigned long long bytes);

// Reads the keys file at path and applies it; a missing file is no problem
// (the defaults), one that cannot be read is reported and the defaults stay.
void load_key_settings(const std::string& path, std::vector<std::string>& problems);

// Lines for the help: the keys file's form, the actions and every key name.
std::string key_settings_help(const char* keys_file);
