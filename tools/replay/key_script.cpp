// Key script reading and the keys of each step.
#include "tools/replay/key_script.h"

#include "platform/headless.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

// Turns a key script into a list of ranges and, for each step, into pressed keys. read_key_script
// checks the steps with parse_count and the names with key_code, and stops at the first bad line;
// press_keys_for_step then scans the ranges anew at each call. value is written only when the
// whole text parses.
bool parse_count(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        int d = c - '0';
        // Tests before multiplying, since signed overflow is undefined. With v =
        // 922337203685477580 a last digit 7 passes and gives the largest value, while 8 lowers the
        // bound to 922337203685477579 and is refused.
        if (v > (9223372036854775807LL - d) / 10)
            return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

static int key_code(const std::string& name)
{
    for (const key_script_key& k : key_script_keys)
        if (name == k.name)
            return k.vk;
    return -1;
}

bool read_key_script(const char* path, std::vector<key_range>& ranges, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read key script ") + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = std::string(path) + ":" + std::to_string(number) + ": ";
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string from_text, to_text, key;
        if (!(words >> from_text))
            continue;
        long long from, to;
        if (!(words >> to_text) || !parse_count(from_text, from) || !parse_count(to_text, to) || from < 1 ||
            to < from) {
            error = where + "expected FROM TO KEY... with steps 1 <= FROM <= TO";
            return false;
        }
        int n = 0;
        for (; words >> key; ++n) {
            int vk = key_code(key);
            if (vk < 0) {
                error = where + "unknown key '" + key + "' (z, comma, period, x, f2, esc)";
                return false;
            }
            // One range for each key, so "5 10 z x" adds two. Ranges added before a later error
            // stay in the vector.
            ranges.push_back({from, to, vk});
        }
        if (n == 0) {
            error = where + "no key named";
            return false;
        }
    }
    // getline stops alike at the end of the file and on a read error; bad() tells them apart.
    if (in.bad()) {
        error = std::string("cannot read key script ") + path;
        return false;
    }
    return true;
}

void press_keys_for_step(const std::vector<key_range>& ranges, long long step)
{
    // All keys are released before any is pressed, so a range that has ended cannot cancel another
    // that still holds the same key.
    headless_release_keys();
    for (const key_range& r : ranges)
        if (step >= r.from && step <= r.to)
            headless_set_key(r.key, true);
}
