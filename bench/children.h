// Runs the project's tools as child processes and measures them: wall time,
// peak resident memory, optionally pinned to the first cores of the machine.
#pragma once

#include <string>
#include <vector>

struct child_result {
    bool ok;              // started and exited with status 0
    double seconds;       // wall time from start to exit
    double peak_rss;      // bytes, the child's own high-water mark; -1 unless asked for
    std::string failure;  // what went wrong when not ok
};

// Runs argv[0] with its arguments, output discarded; with cores > 0 the child
// may run only on the first `cores` CPUs this process may use (as taskset
// -c 0,1 would pin it on a machine whose CPUs are all free to it). With a
// scratch file for rss_file the peak memory is measured too: through GNU time,
// since a child forked from this large process would be charged with the
// parent's pages up to its exec.
child_result run_child(const std::vector<std::string>& argv, int cores, const std::string& rss_file = "");

bool is_executable(const std::string& path);
