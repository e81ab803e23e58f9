// The system layer on Linux (and the other POSIX systems the core builds
// on): stat and lstat, realpath, mkostemp, fchmod, fsync, rename, flock, the
// opening of a file for reading, mkdir and rmdir, posix_spawn and waitpid, the fatal
// signals and the affinity mask.
#include "system/system.h"

#include <algorithm>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <sched.h>
#include <unistd.h>

namespace {

const int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
void (*forced_end_hook)() = nullptr;
sigset_t held_mask;

// Runs the hook, then ends the process by the same signal with its default action.
void on_fatal_signal(int sig)
{
    if (forced_end_hook)
        forced_end_hook();
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig); // delivered when the handler returns, the signal being blocked until then
}

} // namespace

path_status status_of(const char* path)
{
    path_status s;
    struct stat st;
    if (lstat(path, &st) != 0)
        return s;
    if (S_ISLNK(st.st_mode)) {
        s.link = true;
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

std::string full_path(const char* path)
{
    if (path[0] == '/')
        return path;
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE || cwd.size() >= (1u << 20))
            return path;
        cwd.resize(cwd.size() * 2);
    }
    const std::string folder = cwd.data();
    return folder + (folder.size() > 1 ? "/" : "") + path;
}

bool resolve_links(const char* path, std::string& real, std::string& reason)
{
    char* found = realpath(path, nullptr);
    if (!found) {
        reason = std::strerror(errno);
        return false;
    }
    real = found;
    std::free(found);
    return true;
}

static bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_folders(const std::string& dir, unsigned mode, std::string& reason)
{
    if (dir.empty() || is_folder(dir))
        return true;
    std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash), mode, reason))
        return false;
    if (mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return false;
    }
    if (is_folder(dir))
        return true;
    reason = std::strerror(ENOTDIR);
    return false;
}

std::FILE* make_temp_file(std::string& temp, const char* like, std::string& reason)
{
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = std::strerror(error);
        // A folder that is there and still has "no such file" for a new one
        // (/proc, much of /sys) takes no new files: no output can be written in it.
        const std::size_t slash = temp.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : temp.substr(0, slash);
        struct stat st;
        if (error == ENOENT && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            reason = "its folder " + folder + " takes no new files (" + reason + ")";
        temp.clear();
        return nullptr;
    }
    // A file replaced keeps its permissions; a new one gets what the umask allows.
    struct stat st;
    mode_t mode;
    if (like && stat(like, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::FILE* stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!stream) {
        reason = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        temp.clear();
    }
    return stream;
}

bool sync_file(std::FILE* stream, std::string& reason)
{
    if (fsync(fileno(stream)) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

bool replace_file(const std::string& from, const std::string& to, std::string& reason)
{
    if (rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

file_lock lock_file(const char* path, int wait_ms, std::string& reason, bool (*stop)())
{
    // Never through a link, and never a FIFO or a device: the lock file is a
    // plain file of its own.
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return no_lock;
    }
    struct stat st;
    const bool seen = fstat(fd, &st) == 0;
    if (!seen || !S_ISREG(st.st_mode)) {
        reason = seen ? "not a regular file" : std::strerror(errno);
        close(fd);
        return no_lock;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            reason = std::strerror(errno);
            close(fd);
            return no_lock;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long passed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (passed >= wait_ms) {
            reason = "still locked by another program after " + std::to_string(wait_ms) + " ms";
            close(fd);
            return no_lock;
        }
        if (stop && stop()) {
            reason = "still locked by another program when the game was asked to end";
            close(fd);
            return no_lock;
        }
        const timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
}

void unlock_file(file_lock lock)
{
    if (lock != no_lock)
        close(static_cast<int>(lock)); // the lock goes with the descriptor's last close
}

void remove_temp_file(const char* path) { unlink(path); }

void remove_made_folder(const char* path) { rmdir(path); }

void typed_arguments(int&, char**&) {}

int first_inexact_argument() { return 0; }

void prepare_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int opened = open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
}

// Sets handler for sig unless sig was ignored when the process started,
// with blocked held off while it runs; the handler before goes to old.
static void set_handler(int sig, void (*handler)(int), const sigset_t& blocked, struct sigaction* old = nullptr)
{
    struct sigaction before = {};
    if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return;
    if (old)
        *old = before;
    struct sigaction act = {};
    act.sa_handler = handler;
    act.sa_mask = blocked;
    sigaction(sig, &act, nullptr);
}

void on_forced_end(void (*clean_up)())
{
    forced_end_hook = clean_up;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int other : fatal_signals)
        sigaddset(&blocked, other);
    for (int s : fatal_signals)
        set_handler(s, on_fatal_signal, blocked);
}

namespace {

void (*end_request)() = nullptr;

void on_end_signal(int sig)
{
    const int saved_errno = errno;
    if (sig == SIGPIPE) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
    }
    if (end_request)
        end_request();
    errno = saved_errno;
}

const int box_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction before_box[4];
volatile std::sig_atomic_t box_status = 1;

// Sends SIGTERM to every child of the main thread (which shows the boxes), as
// /proc/self/task/<pid>/children lists them, then ends the process;
// async-signal-safe.
void (*box_clean_up)() = nullptr;

void on_signal_during_box(int)
{
    if (box_clean_up)
        box_clean_up();
    char path[64] = "/proc/self/task/";
    const pid_t self = getpid();
    char number[24];
    int n = 0;
    for (pid_t v = self; v > 0; v /= 10)
        number[n++] = static_cast<char>('0' + v % 10);
    std::size_t at = std::strlen(path);
    while (n > 0)
        path[at++] = number[--n];
    const char tail[] = "/children";
    for (const char c : tail)
        path[at++] = c;
    const int list = open(path, O_RDONLY);
    if (list >= 0) {
        // Read in pieces to the end, a number carried over from one piece to
        // the next: however long the list, each child gets its SIGTERM and
        // no number cut short names another process.
        char buffer[512];
        long pid = 0;
        ssize_t got;
        while ((got = read(list, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] >= '0' && buffer[i] <= '9') {
                    pid = pid * 10 + (buffer[i] - '0');
                } else {
                    if (pid > 0)
                        kill(static_cast<pid_t>(pid), SIGTERM);
                    pid = 0;
                }
            }
        }
        close(list);
        if (got == 0 && pid > 0)
            kill(static_cast<pid_t>(pid), SIGTERM);
    }
    _exit(box_status);
}

} // namespace

void end_on_signals(void (*request)())
{
    end_request = request;
    sigset_t none;
    sigemptyset(&none);
    for (int s : {SIGHUP, SIGQUIT, SIGPIPE})
        set_handler(s, on_end_signal, none);
    std::signal(SIGXFSZ, SIG_IGN);
}

void end_on_interrupts()
{
    sigset_t none;
    sigemptyset(&none);
    for (int s : {SIGINT, SIGTERM})
        set_handler(s, on_end_signal, none);
}

void clean_up_at_exit_during_box(void (*clean_up)()) { box_clean_up = clean_up; }

void exit_on_signals_during_box(int status)
{
    box_status = status;
    sigset_t none;
    sigemptyset(&none);
    for (int i = 0; i < 4; ++i) {
        sigaction(box_signals[i], nullptr, &before_box[i]);
        set_handler(box_signals[i], on_signal_during_box, none);
    }
}

void until_box_closed()
{
    for (int i = 0; i < 4; ++i)
        sigaction(box_signals[i], &before_box[i], nullptr);
}

void hold_forced_end()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : fatal_signals)
        sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &held_mask);
}

void release_forced_end() { sigprocmask(SIG_SETMASK, &held_mask, nullptr); }

int usable_cores()
{
#ifdef __EMSCRIPTEN__
    return 1; // the page runs on one thread: more need cross-origin isolation
#else
    cpu_set_t set;
    const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                              : static_cast<int>(std::thread::hardware_concurrency());
    return n < 1 ? 1 : n;
#endif
}

int open_for_reading(const char* path, open_kinds kinds, int& error)
{
    // A FIFO is opened without waiting for a writer only when it will be refused.
    const int wait_flag = kinds == open_kinds::files ? O_NONBLOCK : 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | wait_flag);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    if (kinds == open_kinds::files && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISDIR(st.st_mode)) {
        error = not_a_regular_file;
        close(fd);
        return -1;
    }
    return fd;
}

void close_file(int fd) { close(fd); }

bool status_of_open_file(int fd, open_file_status& status, int& error)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        return false;
    }
    status.folder = S_ISDIR(st.st_mode);
    status.regular_size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
    return true;
}

long read_some(int fd, void* dest, std::size_t size) { return static_cast<long>(read(fd, dest, size)); }

extern char** environ;

// Narrows this process to the first `cores` CPUs it may run on now; the mask
// before goes to old.
static bool pin_to_first_cores(int cores, cpu_set_t& old)
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof old, &old) != 0)
        return false;
    CPU_ZERO(&set);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c)
        if (CPU_ISSET(c, &old)) {
            CPU_SET(c, &set);
            ++taken;
        }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// 0 when path is a file this process may run, else the reason's errno value
// (what the spawn's exec would say).
static int runnable(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EACCES;
    return access(path, X_OK) == 0 ? 0 : errno;
}

bool start_child(const std::vector<std::string>& argv, const child_setup& setup, child_process& child,
                 std::string& reason)
{
    child = child_process{};
    // A program that cannot run is told before its output files are opened
    // (the spawn opens them in the child, before its exec fails): an output
    // file is neither made nor emptied for a child that never starts.
    if (const int error = runnable(argv[0].c_str())) {
        reason = "cannot start " + argv[0] + ": " + std::strerror(error);
        return false;
    }
    // An output file made here is removed again when the spawn fails later.
    bool made[2] = {false, false};
    const std::string* files[2] = {&setup.out_file, &setup.err_file};
    const bool piped[2] = {setup.pipe_out, setup.pipe_err};
    for (int i = 0; i < 2; ++i) {
        struct stat st;
        made[i] = !piped[i] && !files[i]->empty() && lstat(files[i]->c_str(), &st) != 0 && errno == ENOENT;
    }
    int ends[2] = {-1, -1};
    if ((setup.pipe_out || setup.pipe_err) && pipe2(ends, O_CLOEXEC) != 0) {
        reason = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const struct {
        int fd;
        bool piped;
        const std::string& file;
    } outputs[] = {{1, setup.pipe_out, setup.out_file}, {2, setup.pipe_err, setup.err_file}};
    for (const auto& o : outputs) {
        if (o.piped)
            posix_spawn_file_actions_adddup2(&actions, ends[1], o.fd);
        else
            posix_spawn_file_actions_addopen(&actions, o.fd, o.file.empty() ? "/dev/null" : o.file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child's end is waited for: an ignored SIGCHLD, inherited from whoever
    // started this process, would make the system reap it unseen.
    std::signal(SIGCHLD, SIG_DFL);
    // What the child inherits from this process at its start (its cores, its
    // file size limit, an ignored SIGXFSZ) is set here for the moment of the
    // spawn and put back after it.
    cpu_set_t old;
    const bool pinned = setup.cores > 0 && pin_to_first_cores(setup.cores, old);
    int spawned = setup.cores > 0 && !pinned ? errno : 0;
    struct rlimit old_limit = {};
    const bool limited = spawned == 0 && setup.file_size_limit > 0 && getrlimit(RLIMIT_FSIZE, &old_limit) == 0;
    if (limited) {
        struct rlimit limit = old_limit;
        limit.rlim_cur = static_cast<rlim_t>(setup.file_size_limit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    struct sigaction old_xfsz = {};
    if (setup.ignore_file_size_signal) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_xfsz);
    }
    pid_t pid = 0;
    if (spawned == 0)
        spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    if (setup.ignore_file_size_signal)
        sigaction(SIGXFSZ, &old_xfsz, nullptr);
    if (limited)
        setrlimit(RLIMIT_FSIZE, &old_limit);
    if (pinned)
        sched_setaffinity(0, sizeof old, &old);
    posix_spawn_file_actions_destroy(&actions);
    if (ends[1] >= 0)
        close(ends[1]);
    if (spawned != 0) {
        if (ends[0] >= 0)
            close(ends[0]);
        for (int i = 0; i < 2; ++i)
            if (made[i])
                unlink(files[i]->c_str());
        reason = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    child.pid = pid;
    child.pipe = ends[0];
    return true;
}

// Reaps the child if it has ended (or waits for it when block is set).
static bool reap(child_process& child, bool block)
{
    int status = 0;
    struct rusage use = {};
    pid_t got;
    while ((got = wait4(static_cast<pid_t>(child.pid), &status, block ? 0 : WNOHANG, &use)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<pid_t>(child.pid))
        return false;
    child.ended = true;
    child.status = status;
    child.max_rss_kb = use.ru_maxrss;
    return true;
}

bool wait_child(child_process& child, int ms)
{
    if (child.ended || child.pid < 0)
        return true;
    if (ms < 0)
        return reap(child, true);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (reap(child, false))
            return true;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long passed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (passed >= ms)
            return false;
        const timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
}

void stop_child(child_process& child, bool hard)
{
    if (!child.ended && child.pid > 0)
        kill(static_cast<pid_t>(child.pid), hard ? SIGKILL : SIGTERM);
}

std::string child_end_text(const child_process& child)
{
    return WIFEXITED(child.status) ? "exit code " + std::to_string(WEXITSTATUS(child.status))
                                   : "signal " + std::to_string(WTERMSIG(child.status));
}

bool child_succeeded(const child_process& child)
{
    return child.ended && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}

std::size_t read_child_pipe(const child_process& child, void* dest, std::size_t size, int wait_ms, bool& closed)
{
    closed = child.pipe < 0;
    pollfd ready{child.pipe, POLLIN, 0};
    if (closed || poll(&ready, 1, wait_ms) <= 0)
        return 0;
    ssize_t got;
    do
        got = read(child.pipe, dest, size);
    while (got < 0 && errno == EINTR);
    closed = got == 0 || (got < 0 && errno != EAGAIN);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void close_child_pipe(child_process& child)
{
    if (child.pipe >= 0)
        close(child.pipe);
    child.pipe = -1;
}

bool is_program(const char* path) { return runnable(path) == 0; }

int quiet_stderr_begin()
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    if (null >= 0)
        close(null);
    if (saved < 0 || null < 0) {
        if (saved >= 0)
            close(saved);
        return -1;
    }
    return saved;
}

void quiet_stderr_end(int saved)
{
    if (saved < 0)
        return;
    dup2(saved, 2);
    close(saved);
}
