// The game's clock, the win seen in the counts a step takes, and the store of
// best times: read whole at start for the panel, and at a new best re-read
// whole, changed and written whole with its lock held throughout.
#include "common/best_times.h"

#include "game/keys.h"
#include "game/load_map.h"
#include "system/output_file.h"
#include "platform/platform.h"
#include "system/system.h"
#include "world/tables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::string store, map_file;
static std::string key_digest; // a level's digest, or "" for the map's
static best_times_lines known; // the store as last read whole
static long long steps = 0;
static bool won = false;
static bool all_counted = true; // no step of this game was a watched run's

// The store's own first line.
static const char heading[] = "# vantor's best times: the map file's digest, the frame steps (60 a second)";

// How long a win waits for another game's hold of the store's lock.
constexpr int lock_wait_ms = 10000;

// Whether line (without its end) is a time: 16 hex digits, a space, 1 to 18
// digits, above 0. Its digest in lower case and its steps, when it is.
static bool time_line(const std::string& line, std::string& digest, long long& value)
{
    if (line.size() < 18 || line.size() > 16 + 1 + 18 || line[16] != ' ')
        return false;
    digest = line.substr(0, 16);
    for (char& c : digest) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    value = 0;
    for (std::size_t i = 17; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        value = value * 10 + (line[i] - '0');
    }
    return value > 0;
}

best_times_lines parse_best_times(const std::string& text)
{
    best_times_lines lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const std::string body = !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        std::string digest;
        long long value = 0;
        if (time_line(body, digest, value)) {
            const auto kept = lines.best.find(digest);
            if (kept == lines.best.end() || value < kept->second)
                lines.best[digest] = value;
        } else if (body != heading) {
            lines.others.push_back(line);
        }
        at = end + 1;
    }
    return lines;
}

std::string best_times_text(const best_times_lines& lines)
{
    std::string text = std::string(heading) + "\n";
    for (const auto& entry : lines.best)
        text += entry.first + " " + std::to_string(entry.second) + "\n";
    for (const std::string& line : lines.others)
        text += line + "\n";
    return text;
}

// The store read whole into lines: true when it was (or is not there, which
// reads as empty), else false with why it could not be.
static bool read_store(best_times_lines& lines, std::string& reason)
{
    lines = best_times_lines{};
    int error = 0;
    std::string text;
    if (!read_small_file(store.c_str(), best_times_limit, text, error)) {
        if (error == ENOENT)
            return true;
        reason = error == past_the_limit       ? "larger than 1 MiB"
                 : error == not_a_regular_file ? "not a regular file"
                                               : std::strerror(error);
        return false;
    }
    lines = parse_best_times(text);
    return true;
}

// The lock file beside the file the store's links lead to (beside the store
// itself while there is none), its folder made when missing.
static file_lock lock_store(std::string& error)
{
    std::string target = store, reason;
    if (status_of(store.c_str()).link)
        resolve_links(store.c_str(), target, reason); // a link to nothing keeps target as it is
    const std::string lock = target + ".lock";
    std::size_t slash = lock.size();
    while (slash > 0 && !is_separator(lock[slash - 1]))
        --slash;
    if (slash > 1 && !make_folders(lock.substr(0, slash - 1), private_folder_mode, reason)) {
        error = "cannot make the folder of " + lock + ": " + reason;
        return no_lock;
    }
    // A game asked to end meanwhile (its window closed, a signal) waits no longer.
    const file_lock held = lock_file(lock.c_str(), lock_wait_ms, reason, platform_end_asked);
    if (held == no_lock)
        error = "cannot lock " + lock + ": " + reason;
    return held;
}

bool keep_best_time(const std::string& digest, long long time_steps, std::string& error)
{
    if (store.empty() || digest.empty())
        return true;
    // The map is never written over, whatever name reaches it.
    if (!map_file.empty() && same_file_place(store.c_str(), map_file.c_str())) {
        error = "cannot write " + store + ": the same file as the map " + map_file;
        return false;
    }
    const file_lock held = lock_store(error);
    if (held == no_lock)
        return false;
    std::string reason;
    best_times_lines lines;
    bool ok = read_store(lines, reason);
    if (!ok) {
        error = "cannot read " + store + " whole: " + reason + "; it is kept as it is";
    } else {
        known = lines; // another game may have written it meanwhile
        const auto kept = lines.best.find(digest);
        if (kept == lines.best.end() || time_steps < kept->second) {
            lines.best[digest] = time_steps;
            const std::string text = best_times_text(lines);
            output_file out;
            ok = begin_output(store.c_str(), out, error, make_missing_folders);
            if (ok && std::fwrite(text.data(), 1, text.size(), out.stream) != text.size()) {
                abandon_output(out);
                error = "cannot write " + store + ": " + std::strerror(errno ? errno : EIO);
                ok = false;
            } else if (ok) {
                ok = finish_output(out, error);
            }
            if (ok)
                known = lines;
        }
    }
    unlock_file(held);
    return ok;
}

void best_times_open(const std::string& store_path, const std::string& map_path)
{
    store = store_path;
    map_file = map_path;
    std::string reason;
    if (store.empty() || !read_store(known, reason))
        known = best_times_lines{};
    take_map_digests(!store.empty());
    key_digest.clear();
    steps = 0;
    won = false;
    all_counted = true;
}

void best_times_key(const std::string& digest) { key_digest = digest; }

// The digest the game's best time is kept under.
static const std::string& best_key() { return key_digest.empty() ? loaded_map_digest() : key_digest; }

bool best_after_step(unsigned keys, bool counts, std::string& error)
{
    if (keys & game_key_bit(VK_F2)) {
        // The next step is the new game's first, on the map as load_map read it anew.
        steps = 0;
        won = false;
        all_counted = true;
        return true;
    }
    if (won)
        return true;
    ++steps;
    all_counted = all_counted && counts;
    if (vantor_count != 0 || base_count != 1)
        return true;
    won = true;
    return !all_counted || keep_best_time(best_key(), steps, error);
}

long long game_steps() { return steps; }

bool game_won() { return won; }

long long best_steps()
{
    const auto kept = known.best.find(best_key());
    return kept == known.best.end() ? -1 : kept->second;
}

int vantors_left()
{
    int left = 0;
    for (int i = 1; i <= 99; ++i) // the vantors the win counts
        left += vantors[i].active == 1 ? 1 : 0;
    return left;
}

int bases_left()
{
    int left = 0;
    for (int i = 2; i < base_slots; ++i)
        left += bases[i].active == 1 ? 1 : 0;
    return left;
}

std::string shown_time(long long n)
{
    const long long seconds = n / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}
