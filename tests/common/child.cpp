// Child processes for the tests: fork, exec, deadline, rusage.
#include "tests/common/child.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

bool start_child(const std::vector<std::string>& argv, const std::string& out_path, const std::string& err_path,
                 child_run& run)
{
    int fds[2] = {-1, -1};
    if (out_path.empty() && pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        int out = out_path.empty() ? fds[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    if (out_path.empty()) {
        close(fds[1]);
        run.out_pipe = fds[0];
    }
    run.pid = pid;
    return true;
}

static double now_s()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void wait_child(child_run& run, double deadline_s)
{
    double end = now_s() + deadline_s;
    rusage use{};
    for (;;) {
        pid_t got = wait4(run.pid, &run.status, WNOHANG, &use);
        if (got == run.pid)
            break;
        if (got < 0 && errno != EINTR)
            return;
        if (now_s() > end && !run.timed_out) {
            run.timed_out = true;
            kill(run.pid, SIGKILL);
        }
        usleep(20000);
    }
    run.finished = true;
    run.max_rss_kb = use.ru_maxrss;
    if (run.out_pipe >= 0) {
        close(run.out_pipe);
        run.out_pipe = -1;
    }
}

bool exited_zero(const child_run& run)
{
    return run.finished && !run.timed_out && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

long proc_status_kb(pid_t pid, const char* field)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    std::ifstream in(path);
    std::string line;
    std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}
