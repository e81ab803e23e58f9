// Key script reading within the line and size bounds, line by line as the
// text comes, into the entries of the keys held from each step on; the keys
// of each step from them, and a scripted run's tick.
#include "common/key_script.h"

#include "common/arguments.h"
#include "game/keys.h"
#include "game/tick.h"
#include "platform/script_keys.h"
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The bit of the game key named by the bytes from begin to end, or 0.
unsigned key_bit(const char* begin, const char* end)
{
    const std::size_t n = static_cast<std::size_t>(end - begin);
    for (int k = 0; k < game_key_count; ++k)
        if (std::strlen(game_keys[k].name) == n && std::memcmp(game_keys[k].name, begin, n) == 0)
            return 1u << k;
    return 0;
}

// The blanks between the words of a line, as a stream of the C locale reads them.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next word of [at, end): its first byte into from and the byte after it
// into at; false when only blanks are left.
bool next_word(const char*& at, const char* end, const char*& from)
{
    while (at < end && blank(*at))
        ++at;
    from = at;
    while (at < end && !blank(*at))
        ++at;
    return from < at;
}

// A hold starting or ending: the step, then the keys, then 1 for an end.
uint64_t change(long long step, unsigned keys, bool ends)
{
    return (static_cast<uint64_t>(step) << 8) | (keys << 1) | (ends ? 1u : 0u);
}

// A script being read: its entries so far and the holds of the lines read
// since, as changes, folded into the entries whenever they outnumber them,
// so that they never hold more than the entries do (or a small floor).
struct script_builder {
    key_script& script;
    std::vector<uint64_t> pending;
};

constexpr std::size_t fold_floor = 1 << 16; // changes kept before a fold at least

// The entries and the pending changes as entries again.
void fold(script_builder& b)
{
    std::vector<uint64_t>& entries = b.script.held_from;
    std::vector<uint64_t> all;
    all.reserve(2 * entries.size() + b.pending.size());
    unsigned before = 0;
    for (uint64_t e : entries) {
        const long long step = static_cast<long long>(e >> 8);
        const unsigned keys = static_cast<unsigned>(e & 0xff);
        if (keys & ~before)
            all.push_back(change(step, keys & ~before, false));
        if (before & ~keys)
            all.push_back(change(step, before & ~keys, true));
        before = keys;
    }
    all.insert(all.end(), b.pending.begin(), b.pending.end());
    b.pending.clear();
    std::sort(all.begin(), all.end());
    entries.clear();
    long long holds[game_key_count] = {};
    unsigned held = 0;
    for (std::size_t i = 0; i < all.size();) {
        const uint64_t step = all[i] >> 8;
        for (; i < all.size() && all[i] >> 8 == step; ++i)
            for (int k = 0; k < game_key_count; ++k)
                if (all[i] >> 1 & (1u << k))
                    holds[k] += (all[i] & 1) ? -1 : 1;
        unsigned now = 0;
        for (int k = 0; k < game_key_count; ++k)
            if (holds[k] > 0)
                now |= 1u << k;
        if (now != held)
            entries.push_back(step << 8 | now);
        held = now;
    }
}

// One line of the script, its newline not included: the holds it gives into
// b, or false with the problem in error.
bool parse_line(const char* begin, const char* end, long long number, const char* path, script_builder& b,
                std::string& error)
{
    if (const void* hash = std::memchr(begin, '#', static_cast<std::size_t>(end - begin)))
        end = static_cast<const char*>(hash);
    const char *at = begin, *word = nullptr;
    if (!next_word(at, end, word))
        return true;
    const auto where = [&] { return std::string(path) + ":" + std::to_string(number) + ": "; };
    const std::string from_text(word, at);
    std::string to_text;
    if (next_word(at, end, word))
        to_text.assign(word, at);
    unsigned long long from = 0, to = 0;
    const unsigned long long last = static_cast<unsigned long long>(key_last_step);
    if (to_text.empty() || !parse_whole(from_text, 1, last, from) || !parse_whole(to_text, from, last, to)) {
        error = where() + "expected FROM TO KEY... with steps 1 <= FROM <= TO <= " + std::to_string(key_last_step);
        return false;
    }
    unsigned keys = 0;
    while (next_word(at, end, word)) {
        const unsigned bit = key_bit(word, at);
        if (bit == 0) {
            error = where() + "unknown key '" + shown_bytes(std::string(word, at)) + "' (z, comma, period, x, f2, esc)";
            return false;
        }
        keys |= bit;
    }
    if (keys == 0) {
        error = where() + "no key after the steps " + from_text + " " + to_text;
        return false;
    }
    b.pending.push_back(change(static_cast<long long>(from), keys, false));
    if (to < last)
        b.pending.push_back(change(static_cast<long long>(to) + 1, keys, true));
    if (b.pending.size() >= std::max(fold_floor, b.script.held_from.size()))
        fold(b);
    return true;
}

// The end of a script: the changes left folded in, the entries' spare room given back.
void finish(script_builder& b)
{
    fold(b);
    b.script.held_from.shrink_to_fit();
}

} // namespace

bool read_key_script(const char* path, key_script& script, std::string& error, key_script_ends* ends)
{
    script = key_script{};
    script_builder b{script, {}};
    const std::string name = std::string("key script ") + path;
    int open_error = 0;
    int fd = open_for_reading(path, open_kinds::streams_too, open_error);
    if (fd < 0) {
        error = "cannot read " + name + ": " + std::strerror(open_error);
        return false;
    }
    open_file_status status;
    int status_error = 0;
    if (status_of_open_file(fd, status, status_error) && status.regular_size >= 0 &&
        static_cast<unsigned long long>(status.regular_size) > key_script_limit) {
        close_file(fd);
        error = name + " is larger than 64 MiB (" + std::to_string(status.regular_size) + " bytes)";
        return false;
    }
    std::string line; // the line being read, up to key_line_limit bytes
    line.reserve(key_line_limit);
    long long number = 1;
    std::size_t total = 0;
    bool failed = false;
    // The line read whole: parsed, and kept as an end when asked for.
    const auto take_line = [&] {
        if (ends) {
            // A line's end from Windows ("\r\n") is no part of what it names.
            const std::size_t n = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
            if (number == 1)
                ends->first.assign(line, 0, n);
            if (n > 0)
                ends->last.assign(line, 0, n);
        }
        failed = !parse_line(line.data(), line.data() + line.size(), number, path, b, error);
        line.clear();
        ++number;
    };
    char chunk[65536];
    while (!failed) {
        const long got = read_some(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "cannot read " + name + ": " + std::strerror(errno);
            failed = true;
            break;
        }
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
        if (total > key_script_limit) {
            error = name + " is larger than 64 MiB";
            failed = true;
            break;
        }
        for (const char *at = chunk, *end = chunk + got; at < end && !failed;) {
            const char* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* stop = newline ? newline : end;
            if (line.size() + static_cast<std::size_t>(stop - at) > key_line_limit) {
                error = std::string(path) + ":" + std::to_string(number) + ": a line longer than " +
                        std::to_string(key_line_limit) + " bytes";
                failed = true;
                break;
            }
            line.append(at, stop);
            at = stop;
            if (newline) {
                ++at;
                take_line();
            }
        }
    }
    close_file(fd);
    if (!failed && !line.empty())
        take_line();
    if (failed)
        return false;
    finish(b);
    return true;
}

bool parse_key_script(const std::string& text, const char* path, key_script& script, std::string& error)
{
    script = key_script{};
    script_builder b{script, {}};
    long long number = 1;
    for (std::size_t at = 0; at < text.size(); ++number) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (!parse_line(text.data() + at, text.data() + end, number, path, b, error))
            return false;
        at = end + 1;
    }
    finish(b);
    return true;
}

long long last_held_step(const key_script& script)
{
    if (script.held_from.empty())
        return 0;
    const uint64_t last = script.held_from.back();
    return (last & 0xff) != 0 ? key_last_step : static_cast<long long>(last >> 8) - 1;
}

void press_keys_for_step(key_script& script, long long step)
{
    for (; script.next < script.held_from.size() && static_cast<long long>(script.held_from[script.next] >> 8) <= step;
         ++script.next)
        script.held = static_cast<unsigned>(script.held_from[script.next] & 0xff);
    release_script_keys();
    for (int k = 0; k < game_key_count; ++k)
        if (script.held & (1u << k))
            set_script_key(game_keys[k].vk, true);
}

tick_result scripted_tick(key_script& script, long long step)
{
    press_keys_for_step(script, step);
    return run_tick(true);
}
