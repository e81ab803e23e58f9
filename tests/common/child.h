// Running a tool as a child process for the tests, over the system layer's
// children: its standard output to a file or a pipe, its standard error to a
// file, a deadline after which it is killed, and what it used.
#pragma once

#include "system/system.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A tool a test started, and whether its deadline killed it.
struct child_run : child_process {
    bool timed_out = false;
};

// Starts argv[0] with the arguments; stdout goes to out_path (empty: a pipe
// read through run.pipe), stderr to err_path. False if it cannot be started.
bool start_tool(const std::vector<std::string>& argv, const std::string& out_path, const std::string& err_path,
                child_run& run);

// The same with the whole setup of the system layer's children.
bool start_tool(const std::vector<std::string>& argv, const child_setup& setup, child_run& run);

// Waits for the tool, killing it (and noting timed_out) once deadline_s
// seconds have passed since the call; closes the pipe of its output.
void wait_tool(child_run& run, double deadline_s);

// True when the tool exited by itself with code 0.
bool exited_zero(const child_run& run);

// One field of /proc/<pid>/status in kB (VmHWM, VmRSS ...), or -1.
long proc_status_kb(long pid, const char* field);
