// What the system layer writes once for every system, over the calls
// system_posix.cpp and system_windows.cpp make.
#include "system/system.h"

#include <algorithm>
#include <cerrno>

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
