// The system layer's child processes on Linux: a child that cannot start
// leaves its output files as they were, and a signal during a box ends every
// child of the game however many there are.
#include "system/system.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void write_file(const std::string& path, const std::string& text, mode_t mode)
{
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

} // namespace

// Each program that cannot run: no output file is made, and one that was
// there keeps what it held.
TEST(Children, OutputFilesUntouchedWhenTheChildCannotStart)
{
    const scratch_dir s("children");
    write_file(s.path("not-a-program"), "x", 0644);
    write_file(s.path("not-an-executable"), "\x7f" "ELF garbage", 0755);
    mkdir(s.path("folder").c_str(), 0755);
    struct {
        std::string program, reason;
    } cases[] = {
        {s.path("missing"), "No such file or directory"},
        {s.path("no-folder/tool"), "No such file or directory"},
        {s.path("not-a-program"), "Permission denied"},
        {s.path("folder"), "Permission denied"},
        {s.path("not-an-executable"), "Exec format error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        for (const bool existing : {false, true}) {
            const std::string out = s.path("out.txt"), err = s.path("err.txt");
            if (existing) {
                write_file(out, "kept out", 0644);
                write_file(err, "kept err", 0644);
            }
            child_setup setup;
            setup.out_file = out;
            setup.err_file = err;
            child_process child;
            std::string reason;
            EXPECT_FALSE(start_child({c.program, "--flag"}, setup, child, reason));
            EXPECT_EQ(reason, "cannot start " + c.program + ": " + c.reason);
            if (!existing) {
                EXPECT_EQ(kind(out), '-');
                EXPECT_EQ(kind(err), '-');
            } else if (c.reason != "Exec format error") { // such a file is known only to the exec
                EXPECT_EQ(bytes_of(out), "kept out");
                EXPECT_EQ(bytes_of(err), "kept err");
            }
            unlink(out.c_str());
            unlink(err.c_str());
        }
    }
}

// A process with more children than one small read of their list holds
// (300 numbers of up to 7 digits, well over a kilobyte) signalled while a box
// is shown: every child gets SIGTERM and the process ends with the box's status.
// The children's ends are learnt by a subreaper between the test and the
// process; a child still there once the process has ended is killed and
// counted as missed.
TEST(Children, SignalDuringABoxEndsEveryChild)
{
    constexpr int children = 300;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t reaper = fork();
    ASSERT_GE(reaper, 0);
    if (reaper == 0) {
        close(report[0]);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t boxed = fork();
        if (boxed == 0) {
            setpgid(0, 0);
            std::signal(SIGTERM, SIG_DFL);
            for (int i = 0; i < children; ++i) {
                const pid_t child = fork();
                if (child == 0) {
                    for (;;)
                        pause();
                }
                if (child < 0)
                    _exit(3);
            }
            exit_on_signals_during_box(7);
            raise(SIGTERM);
            _exit(4);
        }
        int status = 0;
        waitpid(boxed, &status, 0);
        kill(-boxed, SIGKILL);
        int termed = 0, missed = 0, child_status = 0;
        while (wait(&child_status) > 0) {
            if (WIFSIGNALED(child_status) && WTERMSIG(child_status) == SIGTERM)
                ++termed;
            else
                ++missed;
        }
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%d %d %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                                    termed, missed);
        if (write(report[1], line, static_cast<std::size_t>(n)) != n)
            _exit(1);
        _exit(0);
    }
    close(report[1]);
    char line[64] = {};
    std::size_t got = 0;
    ssize_t r;
    while (got < sizeof line - 1 && (r = read(report[0], line + got, sizeof line - 1 - got)) > 0)
        got += static_cast<std::size_t>(r);
    close(report[0]);
    int status = 0;
    waitpid(reaper, &status, 0);
    int boxed_status = 0, termed = 0, missed = 0;
    ASSERT_EQ(std::sscanf(line, "%d %d %d", &boxed_status, &termed, &missed), 3) << line;
    EXPECT_EQ(boxed_status, 7);
    EXPECT_EQ(termed, children);
    EXPECT_EQ(missed, 0);
}
