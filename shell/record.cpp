// The recording of --record: the open temporary file, the run of steps whose
// keys are the same so far, and the careful end (sync, close, rename). A
// write that fails is remembered and reported at the end.
#include "shell/record.h"
#include "tools/replay/key_script.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::FILE* out = nullptr;
static std::string target_path, temp_path;
static long long run_from = 0, last_step = 0; // the open run: steps run_from..last_step
static unsigned run_keys = 0;
static int write_errno = 0; // the first failed write's errno, 0 while all went well

// Notes the errno of a failed write or flush, once.
static void note_failure(bool ok)
{
    if (!ok && write_errno == 0)
        write_errno = errno ? errno : EIO;
}

// The open run as its script line (none when no key is held in it), flushed.
static void write_run()
{
    if (run_from > 0)
        note_failure(std::fputs(key_script_line(run_from, last_step, run_keys).c_str(), out) >= 0);
    note_failure(std::fflush(out) == 0);
}

// A name for a comment line: its control characters (a newline would end the
// comment) shown as '?'.
static std::string one_line(const char* text)
{
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return shown;
}

bool record_open(const char* target, const char* map, std::string& error)
{
    struct stat st;
    if (lstat(target, &st) == 0 && !S_ISREG(st.st_mode)) {
        error = std::string("--record ") + target + ": exists and is not a regular file";
        return false;
    }
    target_path = target;
    const std::size_t slash = target_path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : target_path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_path : target_path.substr(slash + 1);
    if (name.empty()) {
        error = std::string("--record ") + target + ": no file name";
        return false;
    }
    temp_path = dir + "." + name + ".tmp-XXXXXX";
    // Not inherited by programs the game starts (the map tool of --data-map).
    const int fd = mkostemp(&temp_path[0], O_CLOEXEC);
    if (fd < 0) {
        error = std::string("--record ") + target + ": cannot create a file in " + (dir.empty() ? "." : dir) + ": " +
                std::strerror(errno);
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    out = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        error = std::string("--record ") + target + ": " + std::strerror(errno);
        close(fd);
        unlink(temp_path.c_str());
        return false;
    }
    run_from = last_step = 0;
    run_keys = 0;
    write_errno = 0;
    const std::string shown_map = one_line(map), shown_target = one_line(target);
    note_failure(std::fprintf(out, "# vantor %s: the keys of each frame step of a game on %s\n", VANTOR_VERSION,
                              shown_map.c_str()) > 0);
    note_failure(std::fprintf(out, "# vantor-replay --map %s --keys %s --frames N replays it, N the steps below\n",
                              shown_map.c_str(), shown_target.c_str()) > 0);
    note_failure(std::fflush(out) == 0);
    return true;
}

void record_step(long long step, unsigned keys)
{
    if (!out)
        return;
    if (run_from == 0 || keys != run_keys) {
        if (run_from > 0)
            write_run();
        run_from = step;
        run_keys = keys;
    }
    last_step = step;
}

bool record_close(std::string& error)
{
    if (!out)
        return true;
    write_run();
    note_failure(std::fprintf(out, "# %lld steps\n", last_step) > 0);
    note_failure(std::fflush(out) == 0);
    note_failure(fsync(fileno(out)) == 0);
    note_failure(std::fclose(out) == 0);
    out = nullptr;
    if (write_errno == 0 && std::rename(temp_path.c_str(), target_path.c_str()) != 0)
        write_errno = errno;
    if (write_errno == 0)
        return true;
    error = "cannot write the recording " + target_path + ": " + std::strerror(write_errno) +
            "; the keys written so far are in " + temp_path;
    return false;
}

void record_abandon()
{
    if (!out)
        return;
    std::fclose(out);
    out = nullptr;
    unlink(temp_path.c_str());
}
