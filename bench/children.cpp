// Child processes for the figures measured from outside, over the system
// layer's children: pinned, waited for, timed; GNU time reports the peak
// memory of a child of its own.
#include "bench/children.h"

#include "system/system.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

bool is_executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

child_result run_child(const std::vector<std::string>& command, int cores, const std::string& rss_file)
{
    std::vector<std::string> argv = command;
    if (!rss_file.empty())
        argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", rss_file});
    child_setup setup;
    setup.cores = cores;
    child_process child;
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    if (!start_child(argv, setup, child, reason))
        return {false, 0, 0, reason};
    if (!wait_child(child, -1))
        return {false, 0, 0, "the wait for " + command[0] + " failed"};
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!child_succeeded(child))
        return {false, seconds, -1, command[0] + ": " + child_end_text(child)};
    double rss = -1;
    if (!rss_file.empty()) {
        long kb = -1;
        if (FILE* f = std::fopen(rss_file.c_str(), "r")) {
            if (std::fscanf(f, "%ld", &kb) != 1)
                kb = -1;
            std::fclose(f);
        }
        if (kb < 0)
            return {false, seconds, -1, "no peak memory from /usr/bin/time"};
        rss = static_cast<double>(kb) * 1024.0;
    }
    return {true, seconds, rss, ""};
}
