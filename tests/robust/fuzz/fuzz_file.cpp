// One temporary file per process for the fuzz targets' inputs: made in a
// private folder under TMPDIR (or /tmp), written anew for each input (a
// reader may have renamed another file over it), removed with the folder and
// all it holds at exit; and the run's set-up the targets share.
#include "tests/robust/fuzz/fuzz_file.h"

#include "game/start.h"
#include "math/trig.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static std::string folder, path;

// The folder and whatever the readers left in it (a store's lock file, a map).
static void remove_input_file()
{
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                unlink((folder + "/" + e->d_name).c_str());
        closedir(d);
    }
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

void set_up_run()
{
    if (const char* failed = allocate_run_buffers()) {
        std::fprintf(stderr, "fuzz: cannot allocate the %s\n", failed);
        std::abort();
    }
    build_trig_tables();
}
