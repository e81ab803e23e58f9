// One temporary file per process for the fuzz targets' inputs: made in a
// private folder under TMPDIR (or /tmp), written anew for each input (a
// reader may have renamed another file over it), removed at exit.
#include "tests/robust/fuzz/fuzz_file.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static std::string folder, path;

static void remove_input_file()
{
    unlink(path.c_str());
    rmdir(folder.c_str());
}

const char* input_as_file(const uint8_t* data, std::size_t size)
{
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantor-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            std::perror("fuzz: cannot make a temporary folder");
            std::abort();
        }
        folder = pattern;
        path = folder + "/input";
        std::atexit(remove_input_file);
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("fuzz: cannot make the input file");
        std::abort();
    }
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror("fuzz: cannot write the input file");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return path.c_str();
}
