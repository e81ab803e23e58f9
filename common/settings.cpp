// The keys file: its place, its lines taken one by one against the actions'
// and the keys' tables, and the help that names both.
#include "common/settings.h"

#include "common/actions.h"
#include "common/arguments.h"
#include "common/key_names.h"
#include "system/system.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

std::string keys_file_path(const char* xdg_config_home, const char* home)
{
    if (xdg_config_home && xdg_config_home[0] == '/')
        return std::string(xdg_config_home) + "/vantor/keys";
    if (home && *home)
        return std::string(home) + "/.config/vantor/keys";
    return "";
}

// The text without the blanks at either end.
static std::string trimmed(const std::string& text)
{
    std::size_t from = 0, to = text.size();
    while (from < to && std::isspace(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1])))
        --to;
    return text.substr(from, to - from);
}

// The index of the action named name, or -1.
static int action_named(const std::string& name)
{
    for (int a = 0; a < action_count; ++a)
        if (name == actions[a].name)
            return a;
    return -1;
}

// One well-formed line: the action, the key, the line's number.
struct key_line {
    int action;
    int vk;
    int line;
};

// A line left out: its number and what is wrong with it.
struct bad_line {
    int line;
    std::string problem;
};

// The well-formed lines of text, in order; the others into bad. Quoted
// words are shown as shown_bytes gives them, so no byte of the file reaches
// a terminal as it is.
static std::vector<key_line> read_lines(const std::string& text, const std::string& name, std::vector<bad_line>& bad)
{
    std::vector<key_line> lines;
    int number = 0;
    // A byte order mark opens the text of a file Notepad saved as UTF-8: not a part of its first line.
    const std::size_t first = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    for (std::size_t at = first; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            bad.push_back({number, where + "expected ACTION = KEY, not \"" + shown_bytes(line) + "\""});
            continue;
        }
        const std::string action = trimmed(line.substr(0, equals));
        std::string key = trimmed(line.substr(equals + 1));
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int a = action_named(action);
        // A NUL ends no word: "space\0junk" is not space.
        const key_name* k = key.find('\0') == std::string::npos ? key_by_name(key.c_str()) : nullptr;
        if (a < 0)
            bad.push_back({number, where + "unknown action \"" + shown_bytes(action) + "\""});
        else if (!k)
            bad.push_back({number, where + "unknown key \"" + shown_bytes(key) + "\""});
        else
            lines.push_back({a, k->vk, number});
    }
    return lines;
}

// The shown name of key vk.
static std::string key_shown(int vk)
{
    const key_name* k = key_by_vk(vk);
    return k ? k->name : "?";
}

void apply_key_settings(const std::string& text, const std::string& name, std::vector<std::string>& problems)
{
    std::vector<bad_line> bad;
    const std::vector<key_line> lines = read_lines(text, name, bad);
    bool named[action_count] = {};
    for (const key_line& l : lines)
        named[l.action] = true;
    // The keys taken: those of the actions the file leaves alone, then each
    // accepted line's in turn.
    int key_of[action_count];
    for (int a = 0; a < action_count; ++a)
        key_of[a] = named[a] ? 0 : actions[a].default_vk;
    for (const key_line& l : lines) {
        const std::string where = name + ":" + std::to_string(l.line) + ": ";
        if (key_of[l.action] != 0 && named[l.action]) {
            bad.push_back({l.line, where + actions[l.action].name + " has its key already"});
            continue;
        }
        int holder = -1;
        for (int a = 0; a < action_count; ++a)
            if (key_of[a] == l.vk)
                holder = a;
        if (holder >= 0) {
            bad.push_back({l.line, where + key_shown(l.vk) + " is the key of " + actions[holder].name + " already"});
            continue;
        }
        key_of[l.action] = l.vk;
    }
    // The first bad lines of the file, then how many more.
    std::stable_sort(bad.begin(), bad.end(), [](const bad_line& a, const bad_line& b) { return a.line < b.line; });
    for (std::size_t i = 0; i < bad.size() && i < key_problem_lines; ++i)
        problems.push_back(bad[i].problem);
    if (bad.size() > key_problem_lines)
        problems.push_back(name + ": and " + std::to_string(bad.size() - key_problem_lines) +
                           " more bad lines, also left out");
    // An action whose lines were all left out keeps its default, if that is free.
    for (int a = 0; a < action_count; ++a) {
        if (key_of[a] != 0)
            continue;
        bool free = true;
        for (int b = 0; b < action_count; ++b)
            free = free && key_of[b] != actions[a].default_vk;
        if (free)
            key_of[a] = actions[a].default_vk;
        else
            problems.push_back(name + ": " + actions[a].name + " has no key: its own, " +
                               key_shown(actions[a].default_vk) + ", is another action's");
    }
    for (int a = 0; a < action_count; ++a)
        action_key[a] = key_of[a];
}

std::string key_settings_refusal(const std::string& name, unsigned long long bytes)
{
    return bytes > key_settings_limit ? name + ": larger than 64 KiB; the keys stay as they are" : "";
}

void load_key_settings(const std::string& path, std::vector<std::string>& problems)
{
    int error = 0;
    std::string text;
    if (!read_small_file(path.c_str(), key_settings_limit, text, error)) {
        if (error == past_the_limit)
            problems.push_back(key_settings_refusal(path, text.size()));
        else if (error != ENOENT)
            problems.push_back(path + ": cannot be read (" +
                               (error == not_a_regular_file ? "not a regular file" : std::strerror(error)) +
                               "); the keys stay as they are");
        text.clear();
    }
    apply_key_settings(text, path, problems);
}

std::string key_settings_help(const char* keys_file)
{
    std::string help = std::string("Own keys: lines \"action = key\" in ") + keys_file +
                       ", read at start.\nActions:";
    for (const action_entry& a : actions)
        help += std::string(" ") + a.name + " (" + key_shown(a.default_vk) + ")";
    help += ".\nKeys:";
    std::size_t column = 5;
    for (int i = 0; i < key_name_count; ++i) {
        const std::string word = std::string(" ") + key_names[i].name;
        if (column + word.size() > 79) {
            help += "\n     ";
            column = 5;
        }
        help += word;
        column += word.size();
    }
    return help + "\n";
}
