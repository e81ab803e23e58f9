// The tools' few calls into the operating system, one header for both builds:
// files as the output rule needs them (identity, kind, links, temporary
// files, sync, replace), folders, the end-of-run clean-up hook and the cores.
// system_posix.cpp implements it for Linux, system_windows.cpp for Windows.
#pragma once

#include <cstdio>
#include <string>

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

// The path a symbolic link finally leads to; false with the reason when it cannot be found.
bool resolve_links(const char* path, std::string& real, std::string& reason);

// Creates path's folder and its missing parents; false with the reason.
bool make_folders(const std::string& dir, std::string& reason);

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

// Removes a file this run created. Safe in the clean-up hook.
void remove_temp_file(const char* path);

// Makes the standard streams usable: on POSIX closed descriptors 0 to 2
// opened on the null device (read-only); on Windows stdout and stderr put in
// binary mode, so every text line ends in \n as on Linux.
void prepare_standard_streams();

// Has clean_up called when the run is ended from outside (SIGINT, SIGTERM,
// SIGHUP, SIGPIPE, SIGXFSZ; on Windows Ctrl-C, Ctrl-Break and the console
// closing) before the process ends as it would have without it. A signal
// ignored at start stays ignored.
void on_forced_end(void (*clean_up)());

// Holds off clean_up while the table of temporary files changes; not nested.
void hold_forced_end();
void release_forced_end();

// The cores this process may run on (its affinity, so `taskset` counts), at least 1.
int usable_cores();

// Opens path for reading in binary mode; the descriptor, or -1 with errno set.
int open_binary_for_reading(const char* path);
