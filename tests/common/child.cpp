// Child processes for the tests: the system layer's start and wait, with a
// deadline and the kernel's accounting.
#include "tests/common/child.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Starts a tool, waits for it and judges its end, with child_run carrying the state between the
// steps: starting clears timed_out, wait_tool may set it, and exited_zero reads it. Piped output
// has to be read before wait_tool returns, since that closes the pipe.
bool start_tool(const std::vector<std::string>& argv, const std::string& out_path, const std::string& err_path,
                child_run& run)
{
    child_setup setup;
    setup.out_file = out_path;
    setup.pipe_out = out_path.empty();
    setup.err_file = err_path;
    return start_tool(argv, setup, run);
}

bool start_tool(const std::vector<std::string>& argv, const child_setup& setup, child_run& run)
{
    // start_child's reason is dropped here; the caller learns only true or false.
    std::string reason;
    run.timed_out = false;
    return start_child(argv, setup, run, reason);
}

void wait_tool(child_run& run, double deadline_s)
{
    if (!wait_child(run, static_cast<int>(deadline_s * 1000))) {
        // Makes exited_zero false whatever status the killed child leaves.
        run.timed_out = true;
        stop_child(run, true);
        wait_child(run, -1);
    }
    close_child_pipe(run);
}

bool exited_zero(const child_run& run) { return !run.timed_out && child_succeeded(run); }

long proc_status_kb(long pid, const char* field)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/status", pid);
    std::ifstream in(path);
    std::string line;
    std::size_t n = std::strlen(field);
    // The colon check stops a prefix matching: "VmR" does not take "VmRSS:". atol skips the blanks
    // and stops at the unit, so "VmRSS:  1234 kB" gives 1234.
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}
