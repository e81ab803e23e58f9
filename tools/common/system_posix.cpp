// The tools' system calls on Linux (and the other POSIX systems the core
// builds on): stat and lstat, realpath, mkstemp, fchmod, fsync, rename, the
// fatal signals and the affinity mask.
#include "tools/common/system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <sched.h>
#include <unistd.h>

namespace {

// Wraps the POSIX calls for file status, folders, temporary files and fatal signals, turning errno
// into text where the caller wants a reason. An output passes through make_temp_file, sync_file
// and replace_file in that order, or ends in remove_temp_file. The signal part shares this list,
// one hook and one saved mask: on_forced_end installs the handler, and the hold and release pair
// blocks the same signals while data the hook reads is changing.
const int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
void (*forced_end_hook)() = nullptr;
// The mask from before the hold. A second hold would overwrite it with the blocked one, and
// release would then leave the signals blocked.
sigset_t held_mask;

// Runs the hook, then ends the process by the same signal with its default action.
void on_fatal_signal(int sig)
{
    // Runs inside a signal handler, so the hook may call only async-signal-safe functions, such as
    // unlink.
    if (forced_end_hook)
        forced_end_hook();
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Ending by the signal itself lets the parent see the cause; a shell reports 130 for SIGINT
    // (128 + 2).
    sigaction(sig, &dfl, nullptr);
    raise(sig); // delivered when the handler returns, the signal being blocked until then
}

} // namespace

path_status status_of(const char* path)
{
    path_status s;
    struct stat st;
    // Any lstat failure counts as missing, including a folder that may not be searched.
    if (lstat(path, &st) != 0)
        return s;
    if (S_ISLNK(st.st_mode)) {
        s.link = true;
        // Overwrites st, so the kind and identity below are those of the link's target.
        if (stat(path, &st) != 0) {
            s.dangling = true;
            s.dangling_reason = std::strerror(errno);
            s.kind = path_kind::other;
            return s;
        }
    }
    s.kind = S_ISREG(st.st_mode) ? path_kind::regular : S_ISDIR(st.st_mode) ? path_kind::folder : path_kind::other;
    s.volume = static_cast<unsigned long long>(st.st_dev);
    s.index = static_cast<unsigned long long>(st.st_ino);
    return s;
}

bool is_separator(char c) { return c == '/'; }

bool same_name(const std::string& a, const std::string& b) { return a == b; }

bool resolve_links(const char* path, std::string& real, std::string& reason)
{
    // With a null buffer realpath allocates the result, which has to be freed.
    char* found = realpath(path, nullptr);
    if (!found) {
        reason = std::strerror(errno);
        return false;
    }
    real = found;
    std::free(found);
    return true;
}

bool make_folders(const std::string& dir, std::string& reason)
{
    if (dir.empty())
        return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        reason = std::strerror(ENOTDIR);
        return false;
    }
    // Parents come first: "a/b/c" asks for "a/b", which asks for "a". A slash at position 0 is the
    // root and is not asked for.
    std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash), reason))
        return false;
    // EEXIST also arises from a trailing slash: for "a/b/" the recursion has already made "a/b".
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    reason = std::strerror(errno);
    return false;
}

std::FILE* make_temp_file(std::string& temp, const char* like, std::string& reason)
{
    // mkstemp writes the chosen name over the XXXXXX in temp itself and creates the file readable
    // and writable by its owner only, hence the fchmod below.
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        reason = std::strerror(errno);
        temp.clear();
        return nullptr;
    }
    // A file replaced keeps its permissions; a new one gets what the umask allows.
    struct stat st;
    mode_t mode;
    if (like && stat(like, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. With 022 a new file
        // gets 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::FILE* stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!stream) {
        // Read before close and unlink, which may change errno.
        reason = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        temp.clear();
    }
    return stream;
}

bool sync_file(std::FILE* stream, std::string& reason)
{
    // fsync covers only what the kernel already has, so the caller must fflush the stream first.
    if (fsync(fileno(stream)) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

bool replace_file(const std::string& from, const std::string& to, std::string& reason)
{
    // rename is atomic but works only within one file system, so from has to be on the same one as
    // to.
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

void remove_temp_file(const char* path) { unlink(path); }

void prepare_standard_streams()
{
    // open returns the lowest free descriptor, so going upwards it normally lands on fd itself;
    // dup2 handles the other case.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int opened = open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
}

void on_forced_end(void (*clean_up)())
{
    forced_end_hook = clean_up;
    for (int s : fatal_signals) {
        struct sigaction old = {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction act = {};
        act.sa_handler = on_fatal_signal;
        sigemptyset(&act.sa_mask);
        // Blocks the whole list while the handler runs, so a second fatal signal cannot interrupt
        // the hook.
        for (int other : fatal_signals)
            sigaddset(&act.sa_mask, other);
        sigaction(s, &act, nullptr);
    }
}

void hold_forced_end()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : fatal_signals)
        sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &held_mask);
}

// A signal that arrived during the hold is pending and is delivered now.
void release_forced_end() { sigprocmask(SIG_SETMASK, &held_mask, nullptr); }

int usable_cores()
{
    cpu_set_t set;
    const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                              : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown.
    return n < 1 ? 1 : n;
}

int open_binary_for_reading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }
