// A library the Wine tests preload (LD_PRELOAD) to end a Wine program as Wine
// itself now and then does on a loaded machine: its Unix process ends with 1
// before the program has written anything. UNHEARD_MATCH lists command-line
// parts separated by '|'; the first Wine process whose command line holds one
// of them (each part once: a file named by its place in the list is made in
// UNHEARD_DIR) ends so at its start. Other processes go on untouched.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// The whole of a file of /proc/self, or "" when it cannot be read.
static std::string read_self(const char* name)
{
    std::string text;
    const int fd = open(name, O_RDONLY);
    if (fd < 0)
        return text;
    char block[4096];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<size_t>(got));
    close(fd);
    return text;
}

__attribute__((constructor)) static void end_unheard()
{
    const char* match = std::getenv("UNHEARD_MATCH");
    const char* dir = std::getenv("UNHEARD_DIR");
    if (!match || !dir)
        return;
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return;
    exe[length] = '\0';
    if (!std::strstr(exe, "/wine64"))  // Wine's loader (and its preloader), not the shell or the wineserver
        return;
    std::string command = read_self("/proc/self/cmdline");
    for (char& c : command)
        if (c == '\0')
            c = ' ';
    const std::string parts = match;
    size_t start = 0;
    for (int index = 0; start <= parts.size(); ++index) {
        const size_t end = std::min(parts.find('|', start), parts.size());
        const std::string part = parts.substr(start, end - start);
        start = end + 1;
        if (part.empty() || command.find(part) == std::string::npos)
            continue;
        const std::string mark = std::string(dir) + "/" + std::to_string(index);
        const int made = open(mark.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (made < 0)
            continue;  // this part has had its unheard end
        close(made);
        _exit(1);
    }
}
