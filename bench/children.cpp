// Child processes for the figures measured from outside: fork, pin, exec,
// and wait; GNU time reports the peak memory of a child of its own.
#include "bench/children.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

bool is_executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Narrows this process to the first `cores` CPUs it may run on now.
static bool pin_to_first_cores(int cores)
{
    cpu_set_t allowed, set;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    CPU_ZERO(&set);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &set);
            ++taken;
        }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

child_result run_child(const std::vector<std::string>& command, int cores, const std::string& rss_file)
{
    std::vector<std::string> argv = command;
    if (!rss_file.empty())
        argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", rss_file});
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return {false, 0, 0, "fork failed"};
    if (pid == 0) {
        if (cores > 0 && !pin_to_first_cores(cores))
            _exit(126);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return {false, 0, 0, "wait4 failed"};
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "killed by a signal";
        return {false, seconds, -1, command[0] + ": " + why};
    }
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
