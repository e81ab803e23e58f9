// The system layer: every call the game, the tools and the tests make into
// the operating system beyond the window, one header for both builds: files
// as the output rule needs them (identity, kind, links, temporary files,
// sync, replace, locks), the one opening of a file for reading and the reads
// of it (a small file whole, or piece by piece), folders, child
// processes, the standard streams, the end-of-run clean-up hook and the
// cores. system_posix.cpp implements it for Linux (and the browser's POSIX
// layer), system_windows.cpp for Windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// What a path names: nothing, a regular file, a folder or something else (a
// device, a FIFO), seen through symbolic links; link is set for a symbolic
// link (or Windows reparse point), dangling when it leads nowhere.
enum class path_kind { missing, regular, folder, other };
struct path_status {
    path_kind kind = path_kind::missing;
    bool link = false;
    bool dangling = false;
    std::string dangling_reason;       // why the link's target cannot be reached
    unsigned long long volume = 0, index = 0; // the file's identity (device and inode, or
                                              // volume serial number and file index)
};

// The status of path, never waiting on it (no FIFO or device is opened for reading).
path_status status_of(const char* path);

// Whether a character separates folders in a path ('/', and '\\' on Windows).
bool is_separator(char c);

// Whether two names in one folder name the same file: byte for byte on
// POSIX, regardless of letter case on Windows.
bool same_name(const std::string& a, const std::string& b);

// path as a full path: as given when it is one already, else under the
// current folder (Windows also folds "." and ".."); path itself when the
// current folder is unknown.
std::string full_path(const char* path);

// The path a symbolic link finally leads to; false with the reason when it cannot be found.
bool resolve_links(const char* path, std::string& real, std::string& reason);

// The modes make_folders gives the folders it makes (the umask applies):
// the player's own folders, which the XDG rule asks to be private, and the
// folders of what the tools write, as any program's.
constexpr unsigned private_folder_mode = 0700;
constexpr unsigned shared_folder_mode = 0777;

// Makes dir and its missing parents with mode (ignored on Windows); true when
// dir is a folder afterwards, else false with the reason.
bool make_folders(const std::string& dir, unsigned mode, std::string& reason);

// Creates a new file from pattern (ending in XXXXXX, replaced by a name no file
// has) for writing in binary mode, with the permissions of the file like (when
// not null and present) or those a new file gets. The stream, or null with
// the reason; when the file was created but could not be set up it is
// removed again and temp is left empty.
std::FILE* make_temp_file(std::string& temp, const char* like, std::string& reason);

// Flushes stream's file to the disk; false with the reason.
bool sync_file(std::FILE* stream, std::string& reason);

// Renames from over to in one step; false with the reason, both left as they were.
bool replace_file(const std::string& from, const std::string& to, std::string& reason);

// An exclusive lock on a lock file, held by one process at a time: a
// descriptor on POSIX (flock), a handle on Windows (LockFileEx); -1 for none.
using file_lock = long long;
constexpr file_lock no_lock = -1;

// Takes the lock of the lock file at path (made when missing, and left there:
// removing it would let two holders in), waiting up to wait_ms milliseconds
// for another holder to let it go, and no longer once stop (when given)
// says so. The lock, or no_lock with the reason.
file_lock lock_file(const char* path, int wait_ms, std::string& reason, bool (*stop)() = nullptr);

// Lets a lock go (it also goes when the process ends).
void unlock_file(file_lock lock);

// Removes a file this run created. Safe in the clean-up hook.
void remove_temp_file(const char* path);

// Removes a folder this run made, when it is empty. Safe in the clean-up hook.
void remove_made_folder(const char* path);

// main's arguments as they were typed, put in place of argc and argv: on
// Windows the command line's wide text (CommandLineToArgvW) in UTF-8, so
// that a name holds any letters, whatever the ANSI code page; on POSIX argc
// and argv as they are. Kept until the process ends.
void typed_arguments(int& argc, char**& argv);

// The first argument typed_arguments could not hand over exactly (its index
// in argv): on Windows, one with an unpaired surrogate, which no UTF-8 text
// holds (a stand-in character would name another file). 0 when every
// argument arrived as typed, always on POSIX.
int first_inexact_argument();

// Makes the standard streams usable: on POSIX closed descriptors 0 to 2
// opened on the null device (read-only); on Windows stdout and stderr put in
// binary mode, so every text line ends in \n as on Linux.
void prepare_standard_streams();

// Has clean_up called when the run is ended from outside (SIGINT, SIGTERM,
// SIGHUP, SIGPIPE, SIGXFSZ; on Windows Ctrl-C, Ctrl-Break and the console
// closing) before the process ends as it would have without it. A signal
// ignored at start stays ignored.
void on_forced_end(void (*clean_up)());

// The game's own signals (POSIX): SIGHUP (the terminal closed), SIGQUIT and
// SIGPIPE (stderr piped into a program that quit) call request, which asks
// the game to end, so that it ends as always and finishes what it writes.
// After SIGPIPE standard output and error are pointed at the null device:
// nothing more is written to a broken pipe. A signal ignored at start stays
// ignored. SIGXFSZ is ignored: a write past the file size limit fails, and
// is reported as any failed write.
void end_on_signals(void (*request)());

// From here on SIGINT and SIGTERM call end_on_signals' request too (until
// then they end the process, after on_forced_end's clean-up, so that a read
// of the start, say of a pipe, never holds them). Called as the window
// opens, before the window system's layer, which then leaves them alone.
void end_on_interrupts();

// Has clean_up (the removal of the run's temporary files) called when a box
// ended from outside ends the process (exit_on_signals_during_box), without
// taking over any signal.
void clean_up_at_exit_during_box(void (*clean_up)());

// While a box is shown before the game runs (POSIX): SIGINT, SIGTERM, SIGHUP
// and SIGQUIT end the process at once with exit code status, after the
// clean-up of clean_up_at_exit_during_box and a SIGTERM to each child process
// (a box may be drawn by one). until_box_closed()
// puts back the handlers that were there before.
void exit_on_signals_during_box(int status);
void until_box_closed();

// Holds off clean_up while the table of temporary files changes; not nested.
void hold_forced_end();
void release_forced_end();

// The cores this process may run on (its affinity, so `taskset` counts), at least 1.
int usable_cores();

// The error open_for_reading gives, besides errno's values, for what the
// caller did not take: a FIFO, a socket, a terminal or another character
// device, whose reads may wait for ever.
constexpr int not_a_regular_file = -1;

// What open_for_reading takes: files only (regular files, block devices and
// folders, whose reads fail at once), or streams too (pipes, FIFOs, devices).
enum class open_kinds { files, streams_too };

// Opens path for reading in binary mode, never inherited by a child; with
// open_kinds::files anything but a file is refused without waiting for a
// writer, with open_kinds::streams_too a FIFO is opened once it has one. The descriptor, or -1 with errno's value or not_a_regular_file in
// error.
int open_for_reading(const char* path, open_kinds kinds, int& error);

// Closes a descriptor open_for_reading gave.
void close_file(int fd);

// One read of at most size bytes (fewer on Windows past 1 GiB): the bytes
// read, 0 at the end, -1 with errno set.
long read_some(int fd, void* dest, std::size_t size);

// Reads into dest until size bytes are in, the file ends or a read fails,
// retrying interrupted reads. Returns the bytes read; a failure's errno goes to error.
std::size_t read_full(int fd, void* dest, std::size_t size, int& error);

// What a descriptor open_for_reading gave holds: a folder (whose reads fail),
// or the size of a regular file (-1 for anything else: a block device, a
// pipe, a FIFO).
struct open_file_status {
    bool folder = false;
    long long regular_size = -1;
};

// The status of fd; false with errno's value in error when it cannot be had.
bool status_of_open_file(int fd, open_file_status& status, int& error);

// The error read_small_file gives, besides open_for_reading's and errno's,
// for a file that holds more than the limit.
constexpr int past_the_limit = -2;

// The limit of a read_small_file that takes a file of any size.
constexpr std::size_t no_size_limit = static_cast<std::size_t>(-1);

// Reads the file at path whole (open_kinds::files: a FIFO or a device is
// refused without waiting) when it holds at most limit bytes: true with its
// bytes. Else false, with error errno's value, not_a_regular_file or
// past_the_limit (no more than limit + 1 bytes are read), and in bytes what
// was read before (nothing when it could not be opened).
bool read_small_file(const char* path, std::size_t limit, std::string& bytes, int& error);

// A child process (POSIX only): its standard input on the null device, its
// standard output and error each on the null device, a file, or one pipe the
// parent reads; optionally limited to the first cores of this process's and
// in the size of the files it writes.
struct child_setup {
    std::string out_file;      // standard output into this file; empty: the null device
    std::string err_file;      // standard error into this file; empty: the null device
    bool pipe_out = false;     // standard output into the pipe instead
    bool pipe_err = false;     // standard error into the pipe instead
    int cores = 0;             // > 0: only the first `cores` CPUs this process may use
    long long file_size_limit = 0;    // > 0: the largest file it may write, in bytes (RLIMIT_FSIZE)
    bool ignore_file_size_signal = false; // SIGXFSZ ignored: a write past the limit fails instead
};
struct child_process {
    long pid = -1;
    int pipe = -1;         // the read end of the child's piped output, -1 when none
    bool ended = false;    // reaped
    int status = 0;        // as waitpid gives it, once ended
    long max_rss_kb = 0;   // the child's peak resident memory, once ended
};

// Starts argv[0] (a path, not looked up in PATH) with its arguments. False
// with the reason when it could not be started; its output files are then
// not made (an existing one is emptied only for a file that passes for a
// program and still fails to start).
bool start_child(const std::vector<std::string>& argv, const child_setup& setup, child_process& child,
                 std::string& reason);

// Waits up to ms milliseconds (-1: as long as it takes) for the child to
// end, reaping it; true once it has ended. A SIGCHLD ignored by whoever
// started this process does not hide the end.
bool wait_child(child_process& child, int ms);

// Sends the child SIGTERM (hard: SIGKILL) unless it has ended.
void stop_child(child_process& child, bool hard);

// How a child ended, for messages: "exit code N" or "signal N".
std::string child_end_text(const child_process& child);

// True when the child ended by itself with exit code 0.
bool child_succeeded(const child_process& child);

// Waits up to wait_ms milliseconds (POSIX only) for the child's piped output
// and reads at most size bytes of what is there: the bytes read, 0 when none
// came in time or the pipe is closed; closed is set once the pipe has ended
// or failed.
std::size_t read_child_pipe(const child_process& child, void* dest, std::size_t size, int wait_ms, bool& closed);

// Closes the read end of the child's pipe, when there is one.
void close_child_pipe(child_process& child);

// Whether path is a regular file this process may run (POSIX only).
bool is_program(const char* path);

// Points standard error at the null device (POSIX only), so that a library's
// complaints do not reach the terminal, until quiet_stderr_end is given what
// this returned. stderr is flushed first.
int quiet_stderr_begin();
void quiet_stderr_end(int saved);

#ifdef _WIN32
// Windows only: its wide text turned to and from the UTF-8 every path and
// message holds inside the programs, here at the system's edge (a byte that is
// not UTF-8, or an unpaired surrogate, becomes U+FFFD).
std::wstring wide_text(const std::string& text);
std::string utf8_text(const wchar_t* text);

// The value of the environment variable name in UTF-8; false when it is not set.
bool environment_value(const char* name, std::string& value);

// The full path of this program's own file in UTF-8; empty when it cannot be had.
std::string own_program_path();
#endif
