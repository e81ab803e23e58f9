// Key script reading within the line and size bounds, the keys of each step
// from the sorted changes, and a scripted run's tick.
#include "common/key_script.h"

#include "common/arguments.h"
#include "game/keys.h"
#include "game/tick.h"
#include "platform/script_keys.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int key_code(const std::string& name)
{
    for (const game_key& k : game_keys)
        if (name == k.name)
            return k.vk;
    return -1;
}

// A change: the step, then the key, then 1 for the end of a hold, so at one
// step ends sort after starts; the order matters not, as holds are counted.
uint64_t change(long long step, int key, bool ends)
{
    return (static_cast<uint64_t>(step) << 9) | (static_cast<uint64_t>(key) << 1) | (ends ? 1u : 0u);
}

} // namespace

bool read_key_script_text(const char* path, std::string& text, std::string& error)
{
    const std::string name = std::string("key script ") + path;
    int open_error = 0;
    int fd = open_for_reading(path, open_kinds::streams_too, open_error);
    if (fd < 0) {
        error = "cannot read " + name + ": " + std::strerror(open_error);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > key_script_limit) {
        close(fd);
        error = name + " is larger than 64 MiB (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    text.clear();
    std::size_t line = 0; // bytes of the line being read
    long long lines = 1;
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "cannot read " + name + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                line = 0;
                ++lines;
            } else if (++line > key_line_limit) {
                error = std::string(path) + ":" + std::to_string(lines) + ": a line longer than 4096 bytes";
                close(fd);
                return false;
            }
        }
        if (text.size() + static_cast<std::size_t>(got) > key_script_limit) {
            error = name + " is larger than 64 MiB";
            close(fd);
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

bool read_key_script(const char* path, key_script& script, std::string& error)
{
    std::string text;
    return read_key_script_text(path, text, error) && parse_key_script(text, path, script, error);
}

bool parse_key_script(const std::string& text, const char* path, key_script& script, std::string& error)
{
    script = key_script{};
    std::istringstream in(text);
    std::string line;
    for (long long number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(path) + ":" + std::to_string(number) + ": ";
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string from_text, to_text, key;
        if (!(words >> from_text))
            continue;
        unsigned long long from = 0, to = 0;
        const unsigned long long last = static_cast<unsigned long long>(key_last_step);
        if (!(words >> to_text) || !parse_whole(from_text, 1, last, from) || !parse_whole(to_text, from, last, to)) {
            error = where + "expected FROM TO KEY... with steps 1 <= FROM <= TO <= " + std::to_string(key_last_step);
            return false;
        }
        int n = 0;
        for (; words >> key; ++n) {
            const int vk = key_code(key);
            if (vk < 0) {
                error = where + "unknown key '" + shown_bytes(key) + "' (z, comma, period, x, f2, esc)";
                return false;
            }
            script.changes.push_back(change(static_cast<long long>(from), vk, false));
            if (to < last)
                script.changes.push_back(change(static_cast<long long>(to) + 1, vk, true));
        }
        if (n == 0) {
            error = where + "no key after the steps " + from_text + " " + to_text;
            return false;
        }
    }
    std::sort(script.changes.begin(), script.changes.end());
    return true;
}

void press_keys_for_step(key_script& script, long long step)
{
    for (; script.next < script.changes.size(); ++script.next) {
        const uint64_t c = script.changes[script.next];
        if (static_cast<long long>(c >> 9) > step)
            break;
        script.holds[(c >> 1) & 0xff] += (c & 1) ? -1 : 1;
    }
    release_script_keys();
    for (int vk = 0; vk < 256; ++vk)
        if (script.holds[vk] > 0)
            set_script_key(vk, true);
}

tick_result scripted_tick(key_script& script, long long step)
{
    press_keys_for_step(script, step);
    return run_tick(true);
}
