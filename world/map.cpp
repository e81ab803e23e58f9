// Map loading: the loading screen, then seven reads straight into the file's
// sections, each continued until full or the end of the file; the section
// table, the open that refuses FIFOs and devices, the complete-read routine
// and the size text the tools share.
#include "world/map.h"

#include "platform/platform.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "world/tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

unsigned char* map_data = nullptr;

static std::string map_file_override;

void set_map_file(const char* path) { map_file_override = path ? path : ""; }

static_assert(sizeof ships == map_section_bytes[section_ships] && sizeof vantors == map_section_bytes[section_vantors] &&
                  sizeof bullets == map_section_bytes[section_bullets],
              "the tables lie in the file as they lie in memory");
static_assert(sizeof ship_count == map_section_bytes[section_ship_count] &&
                  sizeof vantor_count == map_section_bytes[section_vantor_count] &&
                  sizeof bullet_count == map_section_bytes[section_bullet_count],
              "the counts are 4-byte ints");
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

std::size_t read_full(int fd, void* dest, std::size_t size, int& error)
{
    std::size_t done = 0;
    while (done < size) {
        // At most 1 GiB a call: Windows' read takes an unsigned int count.
        const std::size_t want = std::min<std::size_t>(size - done, std::size_t{1} << 30);
        ssize_t got = read(fd, static_cast<char*>(dest) + done, static_cast<unsigned>(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

#ifdef _WIN32
// Windows has no FIFO that an open could wait on: the file is opened in binary
// mode (the C library's default is text) and refused unless it is a regular file.
int open_for_reading(const char* path, int& error)
{
    int fd = open(path, O_RDONLY | O_BINARY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = not_a_regular_file;
        close(fd);
        return -1;
    }
    return fd;
}
#else
int open_for_reading(const char* path, int& error)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISDIR(st.st_mode)) {
        error = not_a_regular_file;
        close(fd);
        return -1;
    }
    return fd;
}
#endif

std::string digits_grouped(long long v)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    for (int at = static_cast<int>(s.size()) - 3; at > 0; at -= 3)
        s.insert(static_cast<std::size_t>(at), ",");
    return v < 0 ? "-" + s : s;
}

// Shows what went wrong under the loading line and on stderr.
static void report(const char* path, const char* what_long, const char* what_short)
{
    std::fprintf(stderr, "vantor: map %s: %s\n", path, what_long);
    print_text(100, 420, 0, 0, 255, "%s", what_short);
    platform_show_now(frame_buffer);
}

void load_map(int n)
{
    clear_frame();
    print_text(100, 465, 0, 0, 255, "%s", product_banner);
    print_text(100, 435, 0, 0, 255, "Loading Map ... (96MB)");
    platform_show_now(frame_buffer);

    // A named file is opened by its whole path, however long.
    const std::string path = map_file_override.empty() ? "map/" + std::to_string(n) + ".map" : map_file_override;
    const char* name = path.c_str();

    int e = 0;
    int fd = open_for_reading(name, e);
    if (fd < 0) {
        char what[320];
        if (e == ENOENT) {
            report(name, "not found", "Map not found");
        } else if (e == not_a_regular_file) {
            report(name, "not a regular file", "Map not a regular file");
        } else {
            std::snprintf(what, sizeof what, "cannot open: %s", e == EACCES ? "permission denied" : std::strerror(e));
            report(name, what, e == EACCES ? "Map not readable: permission denied" : "Map cannot be opened");
        }
    } else {
        std::size_t total = 0;
        int error = 0;
        const map_sections sections = map_file_sections(map_data);
        for (const map_section& d : sections.in_order)
            total += read_full(fd, d.at, d.size, error);
        close(fd);
        if (total < map_file_bytes) {
            char what[320], brief[80];
            const std::string full = digits_grouped(static_cast<long long>(map_file_bytes));
            if (error)
                std::snprintf(what, sizeof what, "read error (%s) after %zu of %s bytes", std::strerror(error), total,
                              full.c_str());
            else
                std::snprintf(what, sizeof what, "short: %zu of %s bytes", total, full.c_str());
            std::snprintf(brief, sizeof brief, "Map short: %zu of %zu bytes", total, map_file_bytes);
            report(name, what, brief);
        }
    }
    platform_wait(3000);
}
