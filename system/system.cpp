// What the system layer writes once for every system, over the calls
// system_posix.cpp and system_windows.cpp make.
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <string>

std::size_t read_full(int fd, void* dest, std::size_t size, int& error)
{
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = std::min<std::size_t>(size - done, std::size_t{1} << 30);
        const long got = read_some(fd, static_cast<char*>(dest) + done, want);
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

bool read_small_file(const char* path, std::size_t limit, std::string& bytes, int& error)
{
    bytes.clear();
    error = 0;
    const int fd = open_for_reading(path, open_kinds::files, error);
    if (fd < 0)
        return false;
    // In pieces up to one byte past the limit: a file over it is known by that byte.
    char piece[1 << 14];
    while (bytes.size() <= limit) {
        const std::size_t left = limit - bytes.size(); // the room before the limit
        const std::size_t want = left < sizeof piece ? left + 1 : sizeof piece;
        const std::size_t got = read_full(fd, piece, want, error);
        bytes.append(piece, got);
        if (got < want) // the end, or a failed read
            break;
    }
    close_file(fd);
    if (error == 0 && bytes.size() > limit)
        error = past_the_limit;
    return error == 0;
}
