// Running a tool as a child process for the tests: its standard output to a
// file or a pipe, its standard error to a file, a deadline after which it is
// killed, and what it used (peak resident memory).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct child_run {
    pid_t pid = -1;
    int out_pipe = -1;       // read end of the child's stdout when piped, else -1
    bool finished = false;   // reaped
    bool timed_out = false;  // killed at the deadline
    int status = 0;          // as from waitpid
    long max_rss_kb = 0;     // peak resident set, from the kernel's accounting
};

// Starts argv[0] with the arguments; stdout goes to out_path (empty: a pipe
// read through out_pipe), stderr to err_path. False if it cannot be started.
bool start_child(const std::vector<std::string>& argv, const std::string& out_path, const std::string& err_path,
                 child_run& run);

// Waits for the child, killing it (and failing) once deadline_s seconds have
// passed since the call. Fills status and max_rss_kb.
void wait_child(child_run& run, double deadline_s);

// True when the child exited by itself with code 0.
bool exited_zero(const child_run& run);

// One field of /proc/<pid>/status in kB (VmHWM, VmRSS ...), or -1.
long proc_status_kb(pid_t pid, const char* field);
