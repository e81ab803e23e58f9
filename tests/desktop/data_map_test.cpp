// The data folder of --data-map: the XDG rule, the folders made, the map tool
// found beside the game, and the default map made by the real map tool behind
// the loading screen of the null platform (and the reports when it is not).
#include "desktop/data_map.h"
#include "system/system.h"

#include "game/start.h"
#include "platform/headless.h"
#include "raster/frame.h"
#include "world/map.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write_file(const std::string& path, const std::string& text, mode_t mode)
{
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Blue ink somewhere in the rows of a text line drawn at y.
bool line_inked(int y)
{
    for (int row = y - 12; row < y; ++row)
        for (int x = 0; x < frame_w; ++x) {
            const unsigned char* p = frame_buffer + (row * frame_w + x) * 3;
            if (p[0] == 0 && p[1] == 0 && p[2] == 255)
                return true;
        }
    return false;
}

bool never_stop() { return false; }

// Asks the map tool to stop once it has been waited on a while.
int polls_before_stop = 0;
bool stop_after_polls() { return --polls_before_stop < 0; }

} // namespace

TEST(DataMap, FolderByTheXdgRule)
{
    struct {
        const char* xdg;
        const char* home;
        std::string want;
    } cases[] = {
        {"/data/p", "/home/p", "/data/p/vantor"},
        {"/data/p", nullptr, "/data/p/vantor"},
        {"", "/home/p", "/home/p/.local/share/vantor"},     // empty counts as unset
        {nullptr, "/home/p", "/home/p/.local/share/vantor"},
        {"data/p", "/home/p", "/home/p/.local/share/vantor"}, // a relative one is ignored
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
        {"relative", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_folder(c.xdg, c.home), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(DataMap, PathFromTheEnvironment)
{
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
    std::string error;

    setenv("XDG_DATA_HOME", "/srv/data", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(data_map_path(error), "/srv/data/vantor/map/0.map");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(data_map_path(error), "/home/p/.local/share/vantor/map/0.map");
    setenv("HOME", "", 1);
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(data_map_path(error), std::string(entry->pw_dir) + "/.local/share/vantor/map/0.map");

    old_xdg ? setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    old_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}

TEST(DataMap, FoldersMadeWhenMissing)
{
    // The player's folders are private; the tools' folders get what the umask allows.
    const scratch_dir s("data-map");
    chmod(s.dir.c_str(), 0755);
    std::string error;
    const std::string deep = s.path("share/vantor/map");
    ASSERT_TRUE(make_folders(deep, private_folder_mode, error)) << error;
    EXPECT_EQ(mode_of(s.path("share")), 0700u);
    EXPECT_EQ(mode_of(deep), 0700u);
    EXPECT_EQ(mode_of(s.dir), 0755u) << "a folder that was there keeps its mode";
    EXPECT_TRUE(make_folders(deep, private_folder_mode, error)) << "made already: " << error;
    const mode_t mask = umask(022);
    ASSERT_TRUE(make_folders(s.path("out/maps"), shared_folder_mode, error)) << error;
    umask(mask);
    EXPECT_EQ(mode_of(s.path("out")), 0755u);
    EXPECT_EQ(mode_of(s.path("out/maps")), 0755u);

    write_file(s.path("file"), "x", 0644);
    for (const char* under_a_file : {"file/map", "file"}) {
        error.clear();
        EXPECT_FALSE(make_folders(s.path(under_a_file), private_folder_mode, error)) << under_a_file;
        EXPECT_EQ(error, std::strerror(ENOTDIR)) << under_a_file;
    }
}

TEST(DataMap, MapToolBesideTheGame)
{
    const scratch_dir s("data-map");
    std::string error;
    ASSERT_TRUE(make_folders(s.path("usr/games"), 0700, error) && make_folders(s.path("usr/bin"), 0700, error) &&
                make_folders(s.path("build/desktop"), 0700, error) && make_folders(s.path("build/tools/map"), 0700, error) &&
                make_folders(s.path("bare/games"), 0700, error) && make_folders(s.path("plain/games"), 0700, error) &&
                make_folders(s.path("plain/bin"), 0700, error))
        << error;
    write_file(s.path("usr/bin/vantor-map"), "#!/bin/sh\n", 0755);
    write_file(s.path("build/tools/map/vantor-map"), "#!/bin/sh\n", 0755);
    write_file(s.path("plain/bin/vantor-map"), "not a program", 0644);
    struct {
        std::string game;
        std::string want;
    } cases[] = {
        {s.path("usr/games/vantor"), s.path("usr/games/../bin/vantor-map")},
        {s.path("build/desktop/vantor"), s.path("build/desktop/../tools/map/vantor-map")},
        {s.path("bare/games/vantor"), ""},
        {s.path("plain/games/vantor"), ""}, // not executable
    };
    for (const auto& c : cases)
        EXPECT_EQ(map_tool_beside(c.game, "../bin"), c.want) << c.game;
    // When the game cannot tell where its own file is, no tool is taken from
    // wherever the current folder happens to be.
    char* here = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(s.path("usr/games").c_str()), 0);
    EXPECT_EQ(map_tool_beside("", "../bin"), "");
    ASSERT_EQ(chdir(here), 0);
    std::free(here);
}

TEST(DataMap, DefaultMapMadeBehindTheLoadingScreen)
{
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    const scratch_dir s("data-map");
    std::string error;
    const std::string map = s.path("data/vantor/map/0.map");
    ASSERT_TRUE(make_folders(s.path("data/vantor/map"), private_folder_mode, error)) << error;
    headless_reset();
    ASSERT_TRUE(make_default_map(VANTOR_MAP_TOOL, map, s.dir, never_stop, error)) << error;
    struct stat st;
    ASSERT_EQ(stat(map.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), map_file_bytes);
    EXPECT_GE(headless.shown_now, 2) << "the notice, then the stages as the tool printed them";
    EXPECT_TRUE(line_inked(435) && line_inked(420) && line_inked(405)) << "notice, folder and stages";
    EXPECT_FALSE(line_inked(390)) << "no failure line";
    free_run_buffers();
}

TEST(DataMap, ToolThatFailsIsReported)
{
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    const scratch_dir s("data-map");
    const std::string failing = s.path("failing-tool"), full = s.path("full-disk-tool");
    write_file(failing, "#!/bin/sh\necho 'vantor-map: x (seed 1, 60 vantors): caves' >&2\nexit 3\n", 0755);
    write_file(full,
               "#!/bin/sh\necho 'vantor-map: x (seed 1, 60 vantors): caves' >&2\n"
               "echo 'vantor-map: cannot write x: No space left on device' >&2\necho >&2\nexit 1\n",
               0755);
    const std::string blank = s.path("blank-tool");
    write_file(blank, "#!/bin/sh\necho >&2\necho >&2\nexit 4\n", 0755);
    write_file(s.path("not-a-program"), "x", 0644);
    struct {
        std::string tool;
        std::string error;
    } cases[] = {
        {"", "no vantor-map found beside the game"},
        {s.path("missing"), "cannot start " + s.path("missing") + ": No such file or directory"},
        {s.path("not-a-program"), "cannot start " + s.path("not-a-program") + ": Permission denied"},
        {failing, failing + " ended with exit code 3: x (seed 1, 60 vantors): caves"},
        // Its last words, the reason a player needs, are shown under the failure.
        {full, full + " ended with exit code 1: cannot write x: No space left on device"},
        {blank, blank + " ended with exit code 4"}, // nothing but empty lines: no last words
    };
    for (const auto& c : cases) {
        std::string error;
        headless_reset();
        EXPECT_FALSE(make_default_map(c.tool, s.path("0.map"), s.dir, never_stop, error)) << c.tool;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(line_inked(390)) << "the failure is shown: " << c.tool;
        EXPECT_EQ(headless.last_wait_ms, 3000) << "and held on the screen: " << c.tool;
        EXPECT_NE(access(s.path("0.map").c_str(), F_OK), 0) << c.tool;
    }
    free_run_buffers();
}

// A tool that prints its first stage and then never ends: a close of the game
// stops it, and the game does not wait on it any longer.
TEST(DataMap, ToolThatHangsIsStoppedWhenTheGameCloses)
{
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    const scratch_dir s("data-map");
    const std::string hanging = s.path("hanging-tool");
    write_file(hanging, "#!/bin/sh\necho 'vantor-map: x (seed 1, 60 vantors): caves' >&2\nexec sleep 1000\n", 0755);
    headless_reset();
    polls_before_stop = 20;
    std::string error;
    EXPECT_FALSE(make_default_map(hanging, s.path("0.map"), s.dir, stop_after_polls, error));
    EXPECT_EQ(error, "stopped, as the game was closed");
    EXPECT_TRUE(line_inked(405)) << "the stage it printed was shown";
    EXPECT_NE(access(s.path("0.map").c_str(), F_OK), 0);
    free_run_buffers();
}

// A tool that does not stop when told to (a disk that hangs) is killed after
// the grace time, and the game goes on.
TEST(DataMap, ToolThatIgnoresTheStopIsKilled)
{
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    const scratch_dir s("data-map");
    const std::string stubborn = s.path("stubborn-tool");
    write_file(stubborn, "#!/bin/sh\ntrap '' TERM\necho 'vantor-map: x (seed 1, 60 vantors): caves' >&2\n"
                         "while :; do sleep 1; done\n", 0755);
    headless_reset();
    polls_before_stop = 20;
    std::string error;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(make_default_map(stubborn, s.path("0.map"), s.dir, stop_after_polls, error));
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "killed, as it did not stop when the game was closed");
    EXPECT_NE(said.find("did not stop within 5 s of SIGTERM: killed"), std::string::npos) << said;
    EXPECT_GE(took, std::chrono::milliseconds(tool_stop_grace_ms)) << "the tool had its grace time";
    free_run_buffers();
}

// Whether the process pid is there and has not ended (a zombie has).
static bool running(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// A tool that leaves a process of its own behind on its stderr (one that
// ends, one that is killed as it ignores the stop): the game goes on once the
// tool has ended, with its last words, while that process still holds the
// pipe open.
TEST(DataMap, ToolsEndNotHeldByAProcessItLeftOnItsStderr)
{
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    const scratch_dir s("data-map");
    const std::string left = "sleep 60 & echo $! >'" + s.path("left.pid") + "'\n";
    const std::string failing = s.path("failing-tool"), stubborn = s.path("stubborn-tool");
    write_file(failing, "#!/bin/sh\necho 'vantor-map: x (seed 1, 60 vantors): caves' >&2\n" + left +
                            "echo 'vantor-map: cannot write x: Input/output error' >&2\nexit 3\n", 0755);
    write_file(stubborn, "#!/bin/sh\ntrap '' TERM\necho 'vantor-map: x (seed 1, 60 vantors): caves' >&2\n" + left +
                             "while :; do sleep 1; done\n", 0755);
    struct {
        std::string tool;
        bool (*stop)();
        std::string error;
    } cases[] = {
        {failing, never_stop, failing + " ended with exit code 3: cannot write x: Input/output error"},
        {stubborn, stop_after_polls, "killed, as it did not stop when the game was closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        headless_reset();
        polls_before_stop = 20;
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(make_default_map(c.tool, s.path("0.map"), s.dir, c.stop, error));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, c.error);
        std::ifstream pid_file(s.path("left.pid"));
        long pid = 0;
        ASSERT_TRUE(pid_file >> pid);
        EXPECT_TRUE(running(pid)) << "the game waited until the process the tool left had ended";
        kill(static_cast<pid_t>(pid), SIGKILL);
        unlink(s.path("left.pid").c_str());
    }
    free_run_buffers();
}

// Started by a program that ignores SIGCHLD, the game still learns how the
// tool ended: a failure is not taken for success.
TEST(DataMap, ToolsEndSeenWhenSigchldWasIgnored)
{
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    const scratch_dir s("data-map");
    const std::string failing = s.path("failing-tool");
    write_file(failing, "#!/bin/sh\nexit 3\n", 0755);
    std::signal(SIGCHLD, SIG_IGN);
    headless_reset();
    std::string error;
    EXPECT_FALSE(make_default_map(failing, s.path("0.map"), s.dir, never_stop, error));
    EXPECT_EQ(error, failing + " ended with exit code 3");
    std::signal(SIGCHLD, SIG_DFL);
    free_run_buffers();
}
