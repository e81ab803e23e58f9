// The tools' one rule for writing files: temporary file, complete, synced,
// renamed; the temporary files of the run kept in a fixed table that a fatal
// signal's handler can walk with async-signal-safe calls only.
#include "tools/common/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// The temporary files that exist now, for the signal handler: a slot's path
// is complete before its flag is set, and the flag is cleared before the
// path is reused. Both change only with the fatal signals blocked.
constexpr int temp_slots = 8;
char temp_path[temp_slots][PATH_MAX];
volatile std::sig_atomic_t temp_used[temp_slots];

const int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

struct input_file {
    dev_t dev;
    ino_t ino;
    std::string path;
};
std::vector<input_file> inputs;

// Removes the run's temporary files, then ends the process by the same
// signal with its default action.
void on_fatal_signal(int sig)
{
    for (int i = 0; i < temp_slots; ++i)
        if (temp_used[i])
            unlink(temp_path[i]);
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig); // delivered when the handler returns, the signal being blocked until then
}

// Blocks the fatal signals while the table and the files it names change;
// returns the mask to restore.
sigset_t block_fatal_signals()
{
    sigset_t set, old;
    sigemptyset(&set);
    for (int s : fatal_signals)
        sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old);
    return old;
}

void restore_signals(const sigset_t& old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

int slot_of(const std::string& temp)
{
    for (int i = 0; i < temp_slots; ++i)
        if (temp_used[i] && temp == temp_path[i])
            return i;
    return -1;
}

// Takes the temporary file out of the table; called with the signals blocked.
void forget_temp(const std::string& temp)
{
    int i = slot_of(temp);
    if (i >= 0)
        temp_used[i] = 0;
}

std::string failure(const std::string& path, const std::string& reason)
{
    return "cannot write " + path + ": " + reason;
}

} // namespace

void prepare_outputs()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int opened = open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
    for (int s : fatal_signals) {
        struct sigaction old = {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction act = {};
        act.sa_handler = on_fatal_signal;
        sigemptyset(&act.sa_mask);
        for (int other : fatal_signals)
            sigaddset(&act.sa_mask, other);
        sigaction(s, &act, nullptr);
    }
}

void note_input(const char* path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        inputs.push_back(input_file{st.st_dev, st.st_ino, path});
}

std::string output_refusal(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return ""; // nothing there yet, or a reason the temporary file will tell
    if (S_ISLNK(st.st_mode) && stat(path, &st) != 0)
        return std::string("a symbolic link to nothing (") + std::strerror(errno) + ")";
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
    for (const input_file& in : inputs)
        if (in.dev == st.st_dev && in.ino == st.st_ino)
            return "the same file as the input " + in.path;
    return "";
}

bool begin_output(const char* path, output_file& out, std::string& error)
{
    out = output_file{};
    const std::string refusal = output_refusal(path);
    if (!refusal.empty()) {
        error = failure(path, refusal);
        return false;
    }
    // Through symbolic links to the regular file they lead to, which is replaced.
    std::string target = path;
    struct stat st, link;
    const bool exists = stat(path, &st) == 0;
    if (exists && lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = realpath(path, nullptr);
        if (!real) {
            error = failure(path, std::strerror(errno));
            return false;
        }
        target = real;
        std::free(real);
    }
    const std::size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {
        error = failure(path, "no file name");
        return false;
    }
    std::string temp = (dir.empty() ? "" : dir == "/" ? "/" : dir + "/") + "." + name + ".tmp-XXXXXX";
    if (temp.size() >= PATH_MAX) {
        error = failure(path, std::strerror(ENAMETOOLONG));
        return false;
    }
    int slot = 0;
    while (slot < temp_slots && temp_used[slot])
        ++slot;
    if (slot == temp_slots) {
        error = failure(path, "too many files written at once");
        return false;
    }
    const sigset_t old = block_fatal_signals();
    const int fd = mkstemp(&temp[0]);
    const int made = errno;
    if (fd >= 0) {
        std::memcpy(temp_path[slot], temp.c_str(), temp.size() + 1);
        temp_used[slot] = 1;
    }
    restore_signals(old);
    if (fd < 0) {
        error = failure(path, std::strerror(made));
        return false;
    }
    out.path = path;
    out.target = target;
    out.temp = temp;
    // A file replaced keeps its permissions; a new one gets what the umask allows.
    mode_t mask = umask(0);
    umask(mask);
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~mask);
    out.stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!out.stream) {
        int saved = errno;
        close(fd);
        abandon_output(out);
        error = failure(path, std::strerror(saved));
        return false;
    }
    return true;
}

bool finish_output(output_file& out, std::string& error)
{
    int saved = 0;
    bool ok = std::fflush(out.stream) == 0 && !std::ferror(out.stream);
    if (!ok)
        saved = errno ? errno : EIO;
    // On disk before the rename, so even a crash leaves the old file or the whole new one.
    if (ok && fsync(fileno(out.stream)) != 0) {
        ok = false;
        saved = errno;
    }
    if (std::fclose(out.stream) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    out.stream = nullptr;
    if (ok) {
        const sigset_t old = block_fatal_signals();
        const bool renamed = rename(out.temp.c_str(), out.target.c_str()) == 0;
        saved = errno;
        if (renamed) {
            forget_temp(out.temp);
            out.temp.clear();
        }
        restore_signals(old);
        if (renamed)
            return true;
    }
    abandon_output(out);
    error = failure(out.path, std::strerror(saved));
    return false;
}

void abandon_output(output_file& out)
{
    if (out.stream) {
        std::fclose(out.stream);
        out.stream = nullptr;
    }
    if (out.temp.empty())
        return;
    const sigset_t old = block_fatal_signals();
    if (slot_of(out.temp) >= 0) // only a file this run made and has not renamed
        unlink(out.temp.c_str());
    forget_temp(out.temp);
    restore_signals(old);
    out.temp.clear();
}

int checked_stdout(const char* tool, int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int e = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", tool, e ? std::strerror(e) : "write error");
    return 2;
}
