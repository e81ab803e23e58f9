// Map loading: the loading screen, then seven reads straight into their
// destinations, each continued until full or the end of the file.
#include "world/map.h"

#include "platform/platform.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "world/tables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

unsigned char* map_data = nullptr;

static std::string map_file_override;

void set_map_file(const char* path) { map_file_override = path ? path : ""; }

// Reads up to size bytes into dest, retrying interrupted and partial reads.
// Returns the bytes read; stops at the end of the file or on an error (errno set).
static std::size_t read_full(int fd, void* dest, std::size_t size, int& error)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, static_cast<char*>(dest) + done, size - done);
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

    char name[256];
    if (map_file_override.empty())
        std::snprintf(name, sizeof name, "map/%d.map", n);
    else
        std::snprintf(name, sizeof name, "%s", map_file_override.c_str());

    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        char what[320];
        if (e == ENOENT) {
            report(name, "not found", "Map not found");
        } else {
            std::snprintf(what, sizeof what, "cannot open: %s", e == EACCES ? "permission denied" : std::strerror(e));
            report(name, what, e == EACCES ? "Map not readable: permission denied" : "Map cannot be opened");
        }
    } else {
        struct destination {
            void* at;
            std::size_t size;
        };
        const destination reads[7] = {
            {map_data, map_cells},           {ships, sizeof ships},         {&ship_count, sizeof ship_count},
            {vantors, sizeof vantors},       {&vantor_count, sizeof vantor_count},
            {bullets, sizeof bullets},       {&bullet_count, sizeof bullet_count},
        };
        std::size_t total = 0;
        int error = 0;
        for (const destination& d : reads)
            total += read_full(fd, d.at, d.size, error);
        close(fd);
        if (total < map_file_bytes) {
            char what[320], brief[80];
            if (error)
                std::snprintf(what, sizeof what, "read error (%s) after %zu of 100,080,812 bytes", std::strerror(error),
                              total);
            else
                std::snprintf(what, sizeof what, "short: %zu of 100,080,812 bytes", total);
            std::snprintf(brief, sizeof brief, "Map short: %zu of 100080812 bytes", total);
            report(name, what, brief);
        }
    }
    platform_wait(3000);
}
