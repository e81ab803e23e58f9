// The system layer's reads, on Linux and (built for Windows, run under Wine)
// on Windows: a small file read whole up to a limit, what an open file is,
// and on POSIX the child's pipe, the program test and the quieted stderr.
#include "system/system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A folder of its own under the system's temporary folder (open to all, so
// that a user who is not root may reach its files), removed with what is in it.
struct SmallFile : testing::Test {
    std::filesystem::path dir;

    void SetUp() override
    {
        std::random_device seed;
        dir = std::filesystem::temp_directory_path() / ("vantor-small-file-" + std::to_string(seed()));
        ASSERT_TRUE(std::filesystem::create_directory(dir)) << dir.string();
        std::filesystem::permissions(dir, std::filesystem::perms::all);
    }
    void TearDown() override
    {
#ifndef _WIN32
        chmod(path("unreadable").c_str(), 0600); // so that it can be removed
#endif
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        EXPECT_FALSE(error) << "cannot remove " << dir.string() << ": " << error.message();
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::string file(const char* name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
};

// A text of n bytes that shows where a piece went missing or was doubled.
std::string counting(std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; text.size() < n; ++i)
        text += std::to_string(i) + ",";
    text.resize(n);
    return text;
}

// read_small_file of at with a limit of 1 MiB, as a user whom permissions
// bind: on POSIX run as root (who reads every file), in a child process that
// is nobody, which reports what it read (up to 255 bytes) and the error.
bool read_as_user(const std::string& at, std::string& bytes, int& error)
{
#ifndef _WIN32
    if (geteuid() == 0) {
        int report[2];
        if (pipe(report) != 0)
            return false;
        const pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            int got = 0;
            std::string read;
            const bool whole = setgid(65534) == 0 && setuid(65534) == 0 && read_small_file(at.c_str(), 1 << 20, read, got);
            const std::string said = std::to_string(whole) + " " + std::to_string(got) + " " + read.substr(0, 255);
            _exit(write(report[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1);
        }
        close(report[1]);
        std::string said;
        char chunk[512];
        for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;)
            said.append(chunk, static_cast<std::size_t>(n));
        close(report[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::size_t space = said.find(' '), second = said.find(' ', space + 1);
        if (pid < 0 || status != 0 || second == std::string::npos)
            return ADD_FAILURE() << "the child as nobody did not report", false;
        error = std::stoi(said.substr(space + 1, second - space - 1));
        bytes = said.substr(second + 1);
        return said[0] == '1';
    }
#endif
    return read_small_file(at.c_str(), 1 << 20, bytes, error);
}

TEST_F(SmallFile, ReadWholeUpToTheLimitAndNoFurther)
{
    constexpr std::size_t piece = 1 << 14; // the size of one read, where a piece ends
    const std::string long_text = counting(3 * piece + 5);
    struct read_case {
        const char* label;
        std::string bytes;  // the file's contents
        std::size_t limit;
        bool whole;         // read whole
        std::size_t kept;   // the bytes read
    };
    const read_case cases[] = {
        {"empty", "", 8, true, 0},
        {"one byte under the limit", "1234567", 8, true, 7},
        {"exactly at the limit", "12345678", 8, true, 8},
        {"one past the limit", "123456789", 8, false, 9},
        {"far past the limit", long_text, 8, false, 9},
        {"at the limit of one piece", long_text.substr(0, piece), piece, true, piece},
        {"one past the limit of one piece", long_text.substr(0, piece + 1), piece, false, piece + 1},
        {"many pieces, under the limit", long_text, 4 * piece, true, long_text.size()},
        {"many pieces, past the limit", long_text, 2 * piece + 3, false, 2 * piece + 4},
        {"any size", long_text, no_size_limit, true, long_text.size()},
        {"empty, any size", "", no_size_limit, true, 0},
    };
    for (const read_case& c : cases) {
        const std::string at = file("f", c.bytes);
        std::string bytes = "left over";
        int error = 12345;
        EXPECT_EQ(read_small_file(at.c_str(), c.limit, bytes, error), c.whole) << c.label;
        EXPECT_EQ(error, c.whole ? 0 : past_the_limit) << c.label;
        EXPECT_EQ(bytes, c.bytes.substr(0, c.kept)) << c.label;
    }
}

TEST_F(SmallFile, WhatIsNotAReadableFileGivesItsError)
{
    std::filesystem::create_directory(dir / "folder");
#ifdef _WIN32
    const int folder_error = EACCES; // a folder is not opened at all
#else
    const int folder_error = EISDIR; // opened, its read fails
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    ASSERT_EQ(chmod(path("fifo").c_str(), 0666), 0); // the umask left out
    file("unreadable", "secret");
    ASSERT_EQ(chmod(path("unreadable").c_str(), 0), 0);
#endif
    struct refusal_case {
        const char* label;
        std::string at;
        int error;
    };
    const refusal_case cases[] = {
        {"missing", path("missing"), ENOENT},
        {"in a missing folder", path("missing") + "/f", ENOENT},
        {"a folder", path("folder"), folder_error},
#ifndef _WIN32
        {"a FIFO without a writer, never waited on", path("fifo"), not_a_regular_file},
        {"a character device", "/dev/zero", not_a_regular_file},
        {"unreadable", path("unreadable"), EACCES},
#endif
    };
    for (const refusal_case& c : cases) {
        std::string bytes = "left over";
        int error = 0;
        EXPECT_FALSE(read_as_user(c.at, bytes, error)) << c.label;
        EXPECT_EQ(error, c.error) << c.label << ": " << std::strerror(error);
        EXPECT_EQ(bytes, "") << c.label;
    }
}

TEST_F(SmallFile, AnOpenFileTellsItsKindAndSize)
{
    struct status_case {
        const char* label;
        std::string at;
        open_kinds kinds;
        bool folder;
        long long regular_size;
    };
    std::filesystem::create_directory(dir / "folder");
    const status_case cases[] = {
        {"empty", file("empty", ""), open_kinds::files, false, 0},
        {"a regular file", file("f", counting(100000)), open_kinds::files, false, 100000},
#ifndef _WIN32
        {"a folder", path("folder"), open_kinds::files, true, -1},
        {"a device", "/dev/null", open_kinds::streams_too, false, -1},
#endif
    };
    for (const status_case& c : cases) {
        int error = 0;
        const int fd = open_for_reading(c.at.c_str(), c.kinds, error);
        ASSERT_GE(fd, 0) << c.label << ": " << std::strerror(error);
        open_file_status status;
        status.folder = !c.folder;
        EXPECT_TRUE(status_of_open_file(fd, status, error)) << c.label << ": " << std::strerror(error);
        close_file(fd);
        EXPECT_EQ(status.folder, c.folder) << c.label;
        EXPECT_EQ(status.regular_size, c.regular_size) << c.label;
    }
}

#ifndef _WIN32

TEST_F(SmallFile, OnlyARunnableRegularFileIsAProgram)
{
    std::filesystem::create_directory(dir / "folder");
    const std::string script = file("script", "#!/bin/sh\n"), plain = file("plain", "#!/bin/sh\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path("folder").c_str(), 0700), 0);
    EXPECT_TRUE(is_program(script.c_str()));
    EXPECT_TRUE(is_program("/bin/sh"));
    EXPECT_FALSE(is_program(plain.c_str())) << "not executable";
    EXPECT_FALSE(is_program(path("folder").c_str())) << "a folder, searchable";
    EXPECT_FALSE(is_program(path("missing").c_str()));
}

// The child's output read as it comes, in as many reads as it takes, then
// its end; nothing while it is quiet.
TEST(ChildPipe, ReadsWhatComesThenTheEnd)
{
    child_setup setup;
    setup.pipe_out = true;
    child_process child;
    std::string reason;
    ASSERT_TRUE(start_child({"/bin/sh", "-c", "printf first; sleep 0.1; printf second"}, setup, child, reason))
        << reason;
    std::string out;
    char chunk[4];
    bool closed = false;
    while (!closed)
        out.append(chunk, read_child_pipe(child, chunk, sizeof chunk, 1000, closed));
    EXPECT_EQ(out, "firstsecond");
    close_child_pipe(child);
    EXPECT_EQ(child.pipe, -1);
    EXPECT_EQ(read_child_pipe(child, chunk, sizeof chunk, 0, closed), 0u);
    EXPECT_TRUE(closed) << "a closed pipe reads as ended";
    ASSERT_TRUE(wait_child(child, -1));
    EXPECT_TRUE(child_succeeded(child)) << child_end_text(child);

    ASSERT_TRUE(start_child({"/bin/sh", "-c", "exec sleep 30"}, setup, child, reason)) << reason;
    closed = true;
    EXPECT_EQ(read_child_pipe(child, chunk, sizeof chunk, 10, closed), 0u);
    EXPECT_FALSE(closed) << "a quiet child's pipe is still open";
    stop_child(child, true);
    ASSERT_TRUE(wait_child(child, -1));
    close_child_pipe(child);
}

// What is written to stderr while it is quieted goes nowhere; stderr is back after.
TEST_F(SmallFile, QuietedStderrSaysNothing)
{
    const std::string caught = path("stderr");
    std::fflush(stderr);
    const int kept = dup(2), into = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(kept, 0);
    ASSERT_GE(into, 0);
    ASSERT_EQ(dup2(into, 2), 2);
    close(into);
    std::fputs("before ", stderr);
    const int saved = quiet_stderr_begin();
    std::fputs("while quiet ", stderr);
    ASSERT_EQ(write(2, "raw ", 4), 4);
    quiet_stderr_end(saved);
    std::fputs("after", stderr);
    std::fflush(stderr);
    dup2(kept, 2);
    close(kept);
    std::ifstream in(caught, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before after");
}

#endif

} // namespace
