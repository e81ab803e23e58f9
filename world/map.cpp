// Map files: the section table and seven reads straight into the file's
// sections, each continued until full or the end of the file, piece by
// piece; the digest of what was read; and the size text the tools share.
// Reading only: the loading screen is the game's.
#include "world/map.h"

#include "system/system.h"
#include "world/tables.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Fills the caller's grid and the global ship, vantor and bullet tables from a raw file, with no
// conversion on the way. map_file_sections lists the destinations in file order; read_map walks
// that list to read, and map_digest walks it again to hash. The hash is taken from memory, so it
// matches the file only while nothing has changed the sections since the read.
unsigned char* map_data = nullptr;

static_assert(sizeof ships == map_section_bytes[section_ships] && sizeof vantors == map_section_bytes[section_vantors] &&
                  sizeof bullets == map_section_bytes[section_bullets],
              "the tables lie in the file as they lie in memory");
static_assert(sizeof ship_count == map_section_bytes[section_ship_count] &&
                  sizeof vantor_count == map_section_bytes[section_vantor_count] &&
                  sizeof bullet_count == map_section_bytes[section_bullet_count],
              "the counts are 4-byte ints");
// 100000000 for the grid, 800 for 20 ships, 40000 each for vantors and bullets, and three counts
// of 4.
static_assert(map_file_bytes == 100080812, "every map file of the game has this size");

map_sections map_file_sections(unsigned char* grid)
{
    return map_sections{{
        {grid, map_cells},
        {ships, sizeof ships},
        {&ship_count, sizeof ship_count},
        {vantors, sizeof vantors},
        {&vantor_count, sizeof vantor_count},
        {bullets, sizeof bullets},
        {&bullet_count, sizeof bullet_count},
    }};
}

std::string map_digest(const map_sections& sections, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    unsigned char word_bytes[8];
    std::size_t held = 0, left = size; // the bytes of the word begun, the bytes still to take
    const auto take = [&hash](const unsigned char* bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * 1099511628211ull;
        // Multiplying carries differences only towards the high bits; the shift brings them back
        // down to the low ones.
        hash ^= hash >> 29;
    };
    for (const map_section& d : sections.in_order) {
        const unsigned char* at = static_cast<const unsigned char*>(d.at);
        std::size_t n = d.size < left ? d.size : left;
        left -= n;
        // A word begun at the end of the section before is finished first.
        while (held > 0 && held < 8 && n > 0) {
            word_bytes[held++] = *at++;
            --n;
        }
        if (held == 8) {
            take(word_bytes);
            held = 0;
        }
        for (; n >= 8; n -= 8, at += 8)
            take(at);
        // Fewer than 8 bytes wait here for the next section: the 4-byte ship count leaves 4, which
        // the first 4 bytes of vantors complete.
        for (; n > 0; --n)
            word_bytes[held++] = *at++;
    }
    if (held > 0) {
        std::memset(word_bytes + held, 0, 8 - held);
        take(word_bytes);
    }
    // The length tells a tail padded with zeros from one that really holds those zeros.
    hash = (hash ^ size) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

map_read read_map(const char* path, unsigned char* grid, bool digest, bool (*stop)())
{
    map_read r;
    const int fd = open_for_reading(path, open_kinds::files, r.open_error);
    if (fd < 0)
        return r;
    open_file_status status;
    if (!status_of_open_file(fd, status, r.open_error) || status.folder) {
        r.folder = status.folder;
        close_file(fd);
        return r;
    }
    r.opened = true;
    r.file_size = status.regular_size;
    const map_sections sections = map_file_sections(grid);
    for (const map_section& d : sections.in_order) {
        std::size_t done = 0;
        while (done < d.size) {
            if (r.bytes_read > 0 && stop && stop()) {
                r.stopped = true;
                break;
            }
            const std::size_t want = d.size - done < map_read_piece ? d.size - done : map_read_piece;
            const std::size_t got = read_full(fd, static_cast<unsigned char*>(d.at) + done, want, r.read_error);
            done += got;
            r.bytes_read += got;
            if (got < want)
                break;
        }
        // The breaks above leave only the inner loop; without this one, a stopped read would fill
        // the next section from the wrong file position.
        if (done < d.size)
            break;
    }
    close_file(fd);
    // Hashing only bytes_read bytes leaves out the older contents that remain past the end of a
    // short file.
    if (digest && r.read_error == 0 && !r.stopped)
        r.digest = map_digest(sections, r.bytes_read);
    return r;
}

std::string digits_grouped(long long v)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    // Working from the right keeps the earlier positions valid: 1234567 gets commas at 4, then 1.
    // The sign goes on last, so it is not counted as a digit.
    for (int at = static_cast<int>(s.size()) - 3; at > 0; at -= 3)
        s.insert(static_cast<std::size_t>(at), ",");
    return v < 0 ? "-" + s : s;
}
