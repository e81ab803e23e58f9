// Loading a map behind its loading screen: the screen, the read (world/),
// what went wrong (and the full path tried) under the loading line and on
// stderr, then the 3-second
// wait. The start and every new game call it.
#include "game/load_map.h"

#include "platform/platform.h"
#include "system/system.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "world/map.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

static std::string map_file_override;
static bool digests_taken = false;
static std::string last_digest;

void set_map_file(const char* path) { map_file_override = path ? path : ""; }

void take_map_digests(bool on) { digests_taken = on; }

const std::string& loaded_map_digest() { return last_digest; }

std::string path_for_screen(const std::string& path, std::size_t width)
{
    std::string shown = path;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    if (shown.size() <= width)
        return shown;
    if (width < 3)
        return std::string(width, '.');
    const std::size_t head = (width - 3 + 1) / 2, tail = width - 3 - head;
    return shown.substr(0, head) + "..." + shown.substr(shown.size() - tail);
}

// Shows what went wrong under the loading line, the full path tried under
// that, and on stderr.
static void report(const char* path, const char* what_long, const char* what_short)
{
    std::fprintf(stderr, "vantor: map %s: %s\n", path, what_long);
    print_text(100, 420, 0, 0, 255, "%s", what_short);
    print_text(100, 405, 0, 0, 255, "%s", path_for_screen(full_path(path), loading_line_chars).c_str());
    platform_show_now(frame_buffer);
}

// The loading screen's and stderr's account of a map that did not open.
static void report_not_opened(const char* name, const map_read& r)
{
    const int e = r.open_error;
    if (r.folder) {
        report(name, "is a folder", "Map is a folder");
    } else if (e == ENOENT) {
        report(name, "not found", "Map not found");
    } else if (e == not_a_regular_file) {
        report(name, "not a regular file", "Map not a regular file");
    } else {
        char what[320];
        std::snprintf(what, sizeof what, "cannot open: %s", e == EACCES ? "permission denied" : std::strerror(e));
        report(name, what, e == EACCES ? "Map not readable: permission denied" : "Map cannot be opened");
    }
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
    const map_read r = read_map(name, map_data, digests_taken, platform_end_asked);
    last_digest = r.digest;
    if (!r.opened) {
        report_not_opened(name, r);
    } else if (r.bytes_read < map_file_bytes && !r.stopped) { // a stopped read ends the game: no report
        char what[320], brief[80];
        const std::string full = digits_grouped(static_cast<long long>(map_file_bytes));
        if (r.read_error)
            std::snprintf(what, sizeof what, "read error (%s) after %zu of %s bytes", std::strerror(r.read_error),
                          r.bytes_read, full.c_str());
        else
            std::snprintf(what, sizeof what, "short: %zu of %s bytes", r.bytes_read, full.c_str());
        std::snprintf(brief, sizeof brief, "Map short: %zu of %zu bytes", r.bytes_read, map_file_bytes);
        report(name, what, brief);
    }
    platform_wait(3000);
}
