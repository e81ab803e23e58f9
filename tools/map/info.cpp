// `vantor-map info`: what a map file holds and how the game will take it:
// the sections it covers, the share of each cell value, the records in play,
// and warnings for whatever the game treats surprisingly.
#include "tools/map/commands.h"
#include "generator/map_file.h"

#include "world/map.h"
#include "world/tables.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads a map through read_map_as_game and prints what came of it: the sections, the cell values,
// then the ships, vantors and bullets now in the world tables. The number of bytes read steers the
// whole report, since section_line and from_file compare it with file offsets to tell what the
// file supplied from what was merely reset. Along the way warn collects messages in this shared
// list, which info_command empties at its start and prints at its end. Warnings alone do not
// change the exit code: it is 0 when a full map's bytes were read and 1 otherwise.
std::vector<std::string> warnings;

// Takes a printf format, so strings must be passed as c_str() and the arguments must match the
// format. vsnprintf stops at the buffer's size: a message over 299 characters is cut short, not
// written past the end.
void warn(const char* fmt, ...)
{
    char line[300];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    warnings.emplace_back(line);
}

// How much of one section the file supplied.
void section_line(const char* name, std::size_t at, std::size_t size, long long got)
{
    // The bytes read past the section's offset, held between 0 and its size. For a section of 50
    // bytes at offset 100, 90 bytes read give 0, 120 give 20 and 500 give 50.
    long long have = got <= static_cast<long long>(at) ? 0 : std::min<long long>(got - static_cast<long long>(at), static_cast<long long>(size));
    const char* state = have == static_cast<long long>(size) ? "complete" : have == 0 ? "missing (stays as reset)" : "partial";
    std::printf("  %-13s at %11s, %11s bytes: %s", name, digits_grouped(static_cast<long long>(at)).c_str(),
                digits_grouped(static_cast<long long>(size)).c_str(), state);
    // Only a partial section needs its own byte count; for the other two states it is the full
    // size or nothing.
    if (have > 0 && have < static_cast<long long>(size))
        std::printf(" (%s bytes)", digits_grouped(have).c_str());
    std::printf("\n");
}

// Views the record as a row of floats and tests only the listed positions, counted in words from
// its start. The lists must follow the record's layout and leave out integer words such as active,
// whose bits say nothing as a float. Stops at the first NaN or infinity.
bool finite_words(const void* record, const int* float_words, int n)
{
    const float* w = static_cast<const float*>(record);
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(w[float_words[k]]))
            return false;
    return true;
}

// The upper bounds are exclusive, so x equal to map_size is already outside. A NaN fails every
// comparison and so counts as off the map.
bool on_map(float x, float y) { return x >= 0.0f && y >= 0.0f && x < map_size && y < map_size; }

// True when some of record i of a table at offset `at` came from the file.
bool from_file(std::size_t at, int i, long long got) { return got > static_cast<long long>(at + entity_bytes * i); }

} // namespace

int info_command(const char* path)
{
    warnings.clear();
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    map_read r = read_map_as_game(path, grid.get());
    if (!r.opened) {
        std::printf("%s: cannot be read (%s): the game starts with solid rock and no vantors\n", path, map_read_problem(r).c_str());
        return 1;
    }
    const long long got = r.bytes_read;
    const std::string full_size = digits_grouped(static_cast<long long>(map_file_bytes));
    // A negative file_size means that the size is not known.
    std::printf("%s: %s bytes; a full map is %s\n", path,
                r.file_size >= 0 ? digits_grouped(r.file_size).c_str() : "unknown number of", full_size.c_str());
    // The names are matched to map_section_at and map_section_bytes by index, so their order must
    // be that of the sections in the file.
    static const char* const section_name[map_section_count] = {"grid",    "ships",        "ship count",  "vantors",
                                                                "vantor count", "bullets", "bullet count"};
    for (int k = 0; k < map_section_count; ++k)
        section_line(section_name[k], map_section_at(k), map_section_bytes[k], got);
    if (r.file_size > static_cast<long long>(map_file_bytes))
        std::printf("  %s bytes after the map are never read\n",
                    digits_grouped(r.file_size - static_cast<long long>(map_file_bytes)).c_str());
    if (!map_read_problem(r).empty())
        std::printf("  read error after %s bytes: %s\n", digits_grouped(got).c_str(), map_read_problem(r).c_str());

    // The grid comes first in the file with one byte a cell, so the bytes read, capped at
    // map_cells, are also the cells read.
    long long cells_read = std::min<long long>(got, static_cast<long long>(map_cells));
    // One counter for each value an unsigned char can have, so no cell can index outside the
    // array.
    long long counts[256] = {};
    for (long long i = 0; i < cells_read; ++i)
        ++counts[grid[static_cast<std::size_t>(i)]];
    // Also keeps the percentages from dividing by zero. Of 1000 cells with 600 rock and 390 open,
    // other is 10 and prints as 1.00%.
    if (cells_read > 0) {
        long long other = cells_read - counts[0] - counts[1];
        std::printf("cells from the file: %s; rock (1) %.2f%%, open (0) %.2f%%, other %.2f%%\n",
                    digits_grouped(cells_read).c_str(), 100.0 * static_cast<double>(counts[1]) / static_cast<double>(cells_read),
                    100.0 * static_cast<double>(counts[0]) / static_cast<double>(cells_read),
                    100.0 * static_cast<double>(other) / static_cast<double>(cells_read));
        if (other > 0)
            warn("%s cells hold values other than 0 and 1: drawn black, and bullets pass them", digits_grouped(other).c_str());
    }
    if (cells_read < static_cast<long long>(map_cells))
        std::printf("cells not in the file: %s, rock\n", digits_grouped(static_cast<long long>(map_cells) - cells_read).c_str());

    // Ships: ship 1 is always put into play at the start with hp 10; its
    // angle, velocity and hp_max stay as the file has them.
    static const int ship_floats[] = {2, 3, 4, 5, 6, 8, 9};
    std::printf("ships (ship 1 is put at (%d, %d) with hp 10 at every new game):\n", start_x, start_y);
    for (int i = 0; i < ship_slots; ++i) {
        const ship_entity& s = ships[i];
        // One byte of a record in the file is enough for from_file, so a record cut off midway is
        // still listed. Ship 1 is shown even when inactive, because a new game puts it into play
        // anyway.
        if (!from_file(map_ships_at, i, got) || (s.active == 0 && i != 1))
            continue;
        std::printf("  ship %d: active %d at (%.1f, %.1f) angle %.1f hp %.1f of %.1f\n", i, s.active, s.x, s.y, s.angle,
                    s.hp, s.hp_max);
        // Ship 1 is checked whatever its active word says; another ship only when that word is
        // exactly 1.
        bool used = s.active == 1 || i == 1;
        if (s.active != 0 && s.active != 1 && i != 1)
            warn("ship %d: active %d: neither in play nor free", i, s.active);
        if (!used)
            continue;
        if (!finite_words(&s, ship_floats, 7))
            warn("ship %d: a word that is not a finite number", i);
        if (s.hp_max == 0.0f)
            warn("ship %d: hp_max 0: its health bar has no fill", i);
        if (s.angle < 0.0f)
            warn("ship %d: negative angle %.1f", i, s.angle);
        // Ship 1 is left out because its stored position is replaced at every new game.
        if (i != 1 && !on_map(s.x, s.y))
            warn("ship %d: outside the map at (%.1f, %.1f)", i, s.x, s.y);
    }

    // Word positions for finite_words; the count given in the call below must match the length of
    // this list.
    static const int vantor_floats[] = {2, 3, 4, 6, 7};
    int vantors_in_play = 0;
    std::printf("vantors:\n");
    for (int i = 0; i < vantor_slots; ++i) {
        const vantor_entity& v = vantors[i];
        if (!from_file(map_vantors_at, i, got) || v.active == 0)
            continue;
        std::printf("  vantor %d: active %d at (%.1f, %.1f) angle %.1f hp %.1f of %.1f\n", i, v.active, v.x, v.y,
                    v.angle, v.hp, v.hp_max);
        // The tests go from the record's state to its slot to its values, and each continue keeps
        // an unusable record out of the later warnings and out of the total.
        if (v.active != 1) {
            warn("vantor %d: active %d: neither in play nor free", i, v.active);
            continue;
        }
        if (i == 0 || i > max_map_vantors) {
            warn("vantor %d: in play but never used (the game uses vantors 1 to 99)", i);
            continue;
        }
        // Counts only records with active 1 in slots 1 to max_map_vantors: with slots 0, 3 and 5
        // active, the total is 2.
        ++vantors_in_play;
        if (!finite_words(&v, vantor_floats, 5))
            warn("vantor %d: a word that is not a finite number", i);
        if (v.hp_max == 0.0f)
            warn("vantor %d: hp_max 0: its health bar has no fill", i);
        if (v.angle < 0.0f)
            warn("vantor %d: negative angle %.1f", i, v.angle);
        if (!on_map(v.x, v.y))
            warn("vantor %d: outside the map at (%.1f, %.1f)", i, v.x, v.y);
    }
    std::printf("  %d in play\n", vantors_in_play);

    static const int bullet_floats[] = {2, 3, 4, 5, 6, 7};
    std::printf("bullets:\n");
    for (int i = 0; i < bullet_slots; ++i) {
        const bullet_entity& b = bullets[i];
        if (!from_file(map_bullets_at, i, got) || b.active == 0)
            continue;
        std::printf("  bullet %d: active %d at (%.1f, %.1f) angle %.1f velocity (%.2f, %.2f)\n", i, b.active, b.x, b.y,
                    b.angle, b.vx, b.vy);
        if (b.active != 1) {
            warn("bullet %d: active %d: neither in play nor free", i, b.active);
            continue;
        }
        // Slot 0 is listed above but its values are not checked, as with the vantors.
        if (i == 0) {
            warn("bullet 0: in play but never used");
            continue;
        }
        if (!finite_words(&b, bullet_floats, 6))
            warn("bullet %d: a word that is not a finite number", i);
        if (b.angle < 0.0f)
            warn("bullet %d: negative angle %.1f", i, b.angle);
        if (!on_map(b.x, b.y))
            warn("bullet %d: outside the map at (%.1f, %.1f): it stays in play until the next game", i, b.x, b.y);
    }

    // The stored counts, against what the count scans will find.
    const int stored[3] = {ship_count, vantor_count, bullet_count};
    // The scans leave their results in the same three globals that held the file's counts, so
    // stored had to be filled before these calls.
    count_ships();
    count_vantors();
    count_bullets();
    const int scanned[3] = {ship_count, vantor_count, bullet_count};
    const std::size_t count_at[3] = {map_ship_count_at, map_vantor_count_at, map_bullet_count_at};
    static const char* const count_name[3] = {"ship", "vantor", "bullet"};
    // A stored count is compared only if all four of its bytes were read: one at offset 1000 needs
    // at least 1004 bytes. Otherwise the value would not be wholly the file's.
    for (int c = 0; c < 3; ++c)
        if (got >= static_cast<long long>(count_at[c] + 4) && stored[c] != scanned[c])
            warn("stored %s count %d, but the records give %d (the game counts again every frame)", count_name[c],
                 stored[c], scanned[c]);

    // Bytes after the map do not matter here; a longer file is full too.
    bool full = got >= static_cast<long long>(map_file_bytes);
    if (!full)
        warn("the game loads only %s of %s bytes; the rest stays rock or as reset", digits_grouped(got).c_str(),
             full_size.c_str());
    if (warnings.empty()) {
        std::printf("no warnings\n");
    } else {
        std::printf("warnings: %zu\n", warnings.size());
        for (const std::string& w : warnings)
            std::printf("  %s\n", w.c_str());
    }
    return full ? 0 : 1;
}
