// The game's clock, the win seen in the counts a step takes, and the store of
// best times: read whole at start, written whole at a new best.
#include "common/best_times.h"

#include "game/keys.h"
#include "platform/output_file.h"
#include "platform/system.h"
#include "world/tables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

static std::string store, map_file, digest;
static std::map<std::string, long long> best; // the store's lines, by digest
static long long steps = 0;
static bool won = false;

std::string map_digest(const char* path)
{
    int error = 0;
    const int fd = open_for_reading(path, open_kinds::files, error);
    if (fd < 0)
        return "";
    // 64-bit FNV-1a over 8-byte words (the tail padded with zeros), then the length.
    std::uint64_t hash = 14695981039346656037ull, length = 0;
    static unsigned char chunk[1 << 16];
    for (std::size_t got; (got = read_full(fd, chunk, sizeof chunk, error)) > 0;) {
        length += got;
        for (std::size_t i = 0; i < got; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, chunk + i, got - i < 8 ? got - i : 8);
            hash = (hash ^ word) * 1099511628211ull;
            hash ^= hash >> 29;
        }
    }
    close_file(fd);
    if (error != 0)
        return "";
    hash = (hash ^ length) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The store's lines "DIGEST STEPS" into best; other lines are passed over.
static void read_store()
{
    best.clear();
    int error = 0;
    const int fd = store.empty() ? -1 : open_for_reading(store.c_str(), open_kinds::files, error);
    if (fd < 0)
        return;
    std::string text;
    char chunk[4096];
    for (std::size_t got; text.size() < (1u << 20) && (got = read_full(fd, chunk, sizeof chunk, error)) > 0;)
        text.append(chunk, got);
    close_file(fd);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        char key[17];
        long long value = 0;
        if (std::sscanf(text.substr(at, end - at).c_str(), "%16[0-9a-f] %lld", key, &value) == 2 &&
            std::strlen(key) == 16 && value > 0)
            best[key] = value;
        at = end + 1;
    }
}

// The whole store written beside itself and renamed over it.
static bool write_store(std::string& error)
{
    output_file out;
    if (!begin_output(store.c_str(), out, error, make_missing_folders))
        return false;
    bool ok = std::fputs("# vantor's best times: the map file's digest, the frame steps (60 a second)\n",
                         out.stream) >= 0;
    for (const auto& entry : best)
        ok = ok && std::fprintf(out.stream, "%s %lld\n", entry.first.c_str(), entry.second) > 0;
    if (!ok) {
        abandon_output(out);
        error = "cannot write " + store;
        return false;
    }
    return finish_output(out, error);
}

void best_times_open(const std::string& store_path, const std::string& map_path)
{
    store = store_path;
    map_file = map_path;
    read_store();
    digest = map_digest(map_file.c_str());
    steps = 0;
    won = false;
}

bool best_after_step(unsigned keys, bool counts, std::string& error)
{
    if (keys & game_key_bit(VK_F2)) {
        // The next step is the new game's first, on the map as read anew.
        digest = map_digest(map_file.c_str());
        steps = 0;
        won = false;
        return true;
    }
    if (won)
        return true;
    ++steps;
    if (vantor_count != 0 || base_count != 1)
        return true;
    won = true;
    if (!counts || digest.empty() || store.empty())
        return true;
    read_store(); // another game may have written it meanwhile
    const auto kept = best.find(digest);
    if (kept != best.end() && kept->second <= steps)
        return true;
    best[digest] = steps;
    return write_store(error);
}

long long game_steps() { return steps; }

bool game_won() { return won; }

long long best_steps()
{
    const auto kept = best.find(digest);
    return kept == best.end() ? -1 : kept->second;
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
