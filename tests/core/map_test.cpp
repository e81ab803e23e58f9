// Map loading: which destinations come from the file for each file size, the
// loading screen, the report of a missing, short or unreadable file and of a
// FIFO or device; the complete-read routine and the size text behind it.
#include "world_fixture.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "game/load_map.h"
#include "system/system.h"
#include "world/map.h"
#include "world/tables.h"

#include "tests/common/scratch_dir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct MapTest : WorldTest {
    scratch_dir scratch{"map-test"};

    void SetUp() override
    {
        WorldTest::SetUp();
        reset_world(1);
        ship_count = vantor_count = bullet_count = -1;
    }
    void TearDown() override { set_map_file(nullptr); }

    // A sparse file of `size` bytes whose every section starts and ends with a
    // marker byte, where the file reaches it.
    std::string make_file(off_t size, const char* name = "m.map")
    {
        std::string path = scratch.path(name);
        int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        const off_t marks[] = {0, 99999999, 100000000 + 9 * 40, 100000000 + 10 * 40, 100000800,
                               100000804,  100040804, 100040808, 100080808, 100080812};
        for (off_t at : marks) {
            unsigned char b = 0x5A;
            if (at < size) {
                EXPECT_EQ(pwrite(fd, &b, 1, at), 1);
            }
        }
        close(fd);
        return path;
    }
    static bool ship_from_file(int i) { return reinterpret_cast<unsigned char*>(&ships[i])[0] == 0x5A; }
};

TEST_F(MapTest, SizesDecideWhatComesFromTheFile)
{
    struct {
        off_t size;
        bool grid_end, ship9, ship10, ship_count_, vantors_, bullets_, bullet_count_;
    } cases[] = {
        {100000000, true, false, false, false, false, false, false},
        {100000400, true, true, false, false, false, false, false},
        {100080812, true, true, true, true, true, true, true},
        {100090000, true, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SetUp();
        set_map_file(make_file(c.size).c_str());
        testing::internal::CaptureStderr();
        load_map(0);
        std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.size);
        EXPECT_EQ(map_data[0], 0x5A);
        EXPECT_EQ(map_data[1], 0) << "the sparse file's zeros replace the rock";
        EXPECT_EQ(map_data[99999999] == 0x5A, c.grid_end);
        EXPECT_EQ(ship_from_file(9), c.ship9);
        EXPECT_EQ(ship_from_file(10), c.ship10);
        EXPECT_EQ(ship_count != -1, c.ship_count_);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(vantors)[0] == 0x5A, c.vantors_);
        EXPECT_EQ(vantor_count != -1, c.vantors_);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(bullets)[0] == 0x5A, c.bullets_);
        EXPECT_EQ(bullet_count == 0x5A, c.bullet_count_);
        if (!c.ship10) {
            EXPECT_EQ(ships[10].id, 10) << "left as reset";
        }
        bool full = c.size >= static_cast<off_t>(map_file_bytes);
        EXPECT_EQ(err.empty(), full) << err;
        if (!full) {
            EXPECT_NE(err.find("short: " + std::to_string(c.size) + " of 100,080,812 bytes"), std::string::npos) << err;
        }
        EXPECT_EQ(headless.waited_ms, 3000);
        EXPECT_EQ(headless.shown_now, full ? 1 : 2) << "a short file shows its note on the loading screen";
    }
}

// Asked to end while it reads (platform_end_asked, between two pieces), the
// read stops there: what came is in place, the rest as it was, no report, no
// digest, and the wait as after any read. Never asked, the whole map comes in.
TEST_F(MapTest, EndAskedDuringTheReadStopsIt)
{
    const std::string path = make_file(static_cast<off_t>(map_file_bytes));
    set_map_file(path.c_str());
    headless.end_after_asks = 2; // the ask before the third piece
    testing::internal::CaptureStderr();
    load_map(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(headless.end_asks, 2);
    EXPECT_EQ(map_data[0], 0x5A);
    EXPECT_EQ(map_data[2 * map_read_piece - 1], 0) << "the second piece read";
    EXPECT_EQ(map_data[2 * map_read_piece], 1) << "the third piece read";
    EXPECT_EQ(map_data[99999999], 1);
    EXPECT_FALSE(ship_from_file(9));
    EXPECT_EQ(headless.waited_ms, 3000);

    headless.end_after_asks = 1;
    const map_read stopped = read_map(path.c_str(), map_data, true, platform_end_asked);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.bytes_read, map_read_piece);
    EXPECT_EQ(stopped.digest, "");

    reset_world(1);
    testing::internal::CaptureStderr();
    load_map(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(map_data[99999999], 0x5A);
    EXPECT_TRUE(ship_from_file(9));
}

TEST_F(MapTest, LoadingScreen)
{
    set_map_file(make_file(static_cast<off_t>(map_file_bytes)).c_str());
    load_map(0);
    // Black but for the two blue lines: the banner's cells span rows 453..464,
    // the loading line's 423..434.
    for (auto [x, y] : lit_pixels()) {
        ASSERT_TRUE((y >= 453 && y <= 464) || (y >= 423 && y <= 434)) << x << "," << y;
        ASSERT_GE(x, 100);
        const unsigned char* p = pixel(x, y);
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 255);
    }
    // "L" of "Loading" is the first glyph of the loading line: its stem at column 100.
    EXPECT_TRUE(lit(100, 433));
    EXPECT_EQ(headless.shown_now, 1);
    EXPECT_EQ(headless.waits, 1);
}

// A path on the loading screen: printable ASCII as it is, any other byte as
// '?', and one longer than the line its middle cut out for "...".
TEST(PathForScreen, AsciiAndTheMiddleCut)
{
    const struct {
        std::string path;
        std::size_t width;
        std::string shown;
    } cases[] = {
        {"/home/p/map/0.map", 67, "/home/p/map/0.map"},
        {"C:\\Users\\J\xc3\xbcrgen\\map\\0.map", 67, "C:\\Users\\J??rgen\\map\\0.map"},
        {"tab\there\x7f", 67, "tab?here?"},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghijk", 10, "abcd...ijk"},
        {"abcdefghijkl", 9, "abc...jkl"},
        {"/a/" + std::string(200, 'x') + "/0.map", 67,
         "/a/" + std::string(29, 'x') + "..." + std::string(26, 'x') + "/0.map"},
        {"abcdef", 2, ".."},
    };
    for (const auto& c : cases) {
        const std::string shown = path_for_screen(c.path, c.width);
        EXPECT_EQ(shown, c.shown) << c.path;
        EXPECT_LE(shown.size(), c.width) << c.path;
    }
}

TEST_F(MapTest, MissingFileIsReportedAndNeverCreated)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(scratch.dir.c_str()), 0);
    testing::internal::CaptureStderr();
    load_map(0); // no map folder
    std::string no_folder = testing::internal::GetCapturedStderr();
    ASSERT_EQ(mkdir("map", 0755), 0);
    testing::internal::CaptureStderr();
    load_map(0); // folder, no file
    std::string no_file = testing::internal::GetCapturedStderr();
    struct stat st;
    bool created = stat("map/0.map", &st) == 0;
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_FALSE(created);
    EXPECT_EQ(no_folder, "vantor: map map/0.map: not found\n");
    EXPECT_EQ(no_file, no_folder);
    EXPECT_EQ(map_data[12345], 1) << "still rock";
    EXPECT_EQ(ships[1].x, 300.0f) << "tables as reset";
    EXPECT_EQ(headless.waited_ms, 6000) << "the wait happens anyway";
    // The note sits under the loading line: its cells span rows 408..419.
    bool note = false;
    for (auto [x, y] : lit_pixels())
        note |= y >= 408 && y <= 419;
    EXPECT_TRUE(note);

    // Under it, rows 393..404: the full path tried, the folder the game was
    // started in before the relative map/0.map, drawn as print_text draws it.
    std::vector<unsigned char> drawn(frame_buffer + 393 * frame_w * 3, frame_buffer + 405 * frame_w * 3);
    clear_frame();
    const std::string tried = std::string(scratch.dir.c_str()) + "/map/0.map";
    print_text(100, 405, 0, 0, 255, "%s", path_for_screen(tried, loading_line_chars).c_str());
    std::vector<unsigned char> want(frame_buffer + 393 * frame_w * 3, frame_buffer + 405 * frame_w * 3);
    EXPECT_TRUE(drawn == want) << "the path line is not " << tried;
    EXPECT_NE(std::count(want.begin(), want.end(), 255), 0);
}

// A FIFO or a character device as the map is reported at once as not a
// regular file, on stderr and under the loading line, as a missing map is;
// the load never waits for a writer, and the grid stays rock.
TEST_F(MapTest, FifoOrDeviceIsReportedAndNotWaitedOn)
{
    const std::string fifo = scratch.path("fifo.map");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        reset_world(1);
        set_map_file(path.c_str());
        testing::internal::CaptureStderr();
        std::atomic<bool> done{false};
        std::thread loader([&] {
            load_map(0);
            done = true;
        });
        for (int i = 0; i < 500 && !done; ++i)
            usleep(10000);
        const bool waited = !done;
        if (waited) { // a writer that comes and goes ends a wait for one
            int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            close(writer);
        }
        loader.join();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(waited);
        EXPECT_EQ(err, "vantor: map " + path + ": not a regular file\n");
        EXPECT_EQ(map_data[0], 1) << "still rock";
        EXPECT_EQ(headless.shown_now, 2) << "the note is shown on the loading screen";
        bool note = false;
        for (auto [x, y] : lit_pixels())
            note |= y >= 408 && y <= 419;
        EXPECT_TRUE(note);
    }
}

TEST_F(MapTest, ReadOnlyFileLoads)
{
    std::string path = make_file(static_cast<off_t>(map_file_bytes));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    set_map_file(path.c_str());
    load_map(0);
    EXPECT_EQ(map_data[0], 0x5A);
    EXPECT_EQ(bullet_count, 0x5A);
}

TEST_F(MapTest, UnreadableFileIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    std::string path = make_file(1000);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    set_map_file(path.c_str());
    testing::internal::CaptureStderr();
    load_map(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("permission denied"), std::string::npos) << err;
    EXPECT_EQ(map_data[0], 1);
}

// A path longer than a file name's 255 bytes is opened whole: were it cut
// short, another file (here at the cut) would be played as the map.
TEST_F(MapTest, LongPathIsOpenedWhole)
{
    std::string folder = scratch.dir;
    while (folder.size() < 300) {
        folder += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    const std::string path = folder + "/m.map";
    ASSERT_EQ(rename(make_file(static_cast<off_t>(map_file_bytes)).c_str(), path.c_str()), 0);
    const std::string cut = path.substr(0, 255);
    { std::ofstream(cut) << "another file"; }
    set_map_file(path.c_str());
    testing::internal::CaptureStderr();
    load_map(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(map_data[99999999], 0x5A);
    EXPECT_EQ(bullet_count, 0x5A);
}

TEST_F(MapTest, EmptyFile)
{
    set_map_file(make_file(0).c_str());
    testing::internal::CaptureStderr();
    load_map(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("short: 0 of 100,080,812 bytes"), std::string::npos) << err;
    EXPECT_EQ(map_data[0], 1);
    EXPECT_EQ(ship_count, -1);
}

TEST_F(MapTest, ReadErrorIsReportedWithTheFullSize)
{
    // A file that opens but whose first read fails: this process's memory at
    // address 0, which is never mapped.
    set_map_file("/proc/self/mem");
    testing::internal::CaptureStderr();
    load_map(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vantor: map /proc/self/mem: read error (" + std::string(std::strerror(EIO)) +
                       ") after 0 of 100,080,812 bytes\n");
    EXPECT_EQ(map_data[0], 1);
}

TEST_F(MapTest, FolderIsReportedAsAFolder)
{
    set_map_file(scratch.dir.c_str());
    testing::internal::CaptureStderr();
    load_map(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vantor: map " + scratch.dir + ": is a folder\n");
    EXPECT_EQ(map_data[0], 1);
}

void on_alarm(int) {}

// A pipe fed in small pieces with pauses, the first one long enough for a
// timer signal to interrupt the waiting read: every byte still arrives, in order.
TEST(ReadFull, ContinuesPartialAndInterruptedReads)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct sigaction sa = {};
    sa.sa_handler = on_alarm; // no SA_RESTART: the blocked read fails with EINTR
    struct sigaction old_sa;
    ASSERT_EQ(sigaction(SIGALRM, &sa, &old_sa), 0);
    std::vector<unsigned char> sent(5000);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<unsigned char>(i * 31 + 7);
    // The writer starts with the signal blocked, so it is the reader it interrupts.
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
    std::thread writer([&] {
        usleep(100000);
        for (std::size_t at = 0; at < sent.size(); at += 700) {
            std::size_t n = std::min<std::size_t>(700, sent.size() - at);
            EXPECT_EQ(write(fds[1], sent.data() + at, n), static_cast<ssize_t>(n));
            usleep(2000);
        }
    });
    pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
    itimerval timer = {};
    timer.it_value.tv_usec = 20000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
    std::vector<unsigned char> got(sent.size());
    int error = 0;
    std::size_t n = read_full(fds[0], got.data(), got.size(), error);
    writer.join();
    sigaction(SIGALRM, &old_sa, nullptr);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(n, sent.size());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(got, sent);
}

// What it returns when the data runs out early: the end of the file, or a
// read that fails.
TEST(ReadFull, StopsAtTheEndOrAnError)
{
    const scratch_dir scratch("read-test");
    const std::string file = scratch.path("ten");
    int out = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, "0123456789", 10), 10);
    close(out);
    struct {
        std::string path;
        std::size_t want, got;
        int error;
    } cases[] = {
        {file, 4, 4, 0},              // less than the file holds
        {file, 10, 10, 0},            // exactly the file
        {file, 64, 10, 0},            // past its end
        {scratch.dir, 64, 0, EISDIR}, // a folder opens but cannot be read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.want));
        int fd = open(c.path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char buf[64];
        int error = 0;
        EXPECT_EQ(read_full(fd, buf, c.want, error), c.got);
        EXPECT_EQ(error, c.error);
        if (c.got > 0) {
            EXPECT_EQ(std::string(buf, c.got), std::string("0123456789").substr(0, c.got));
        }
        close(fd);
    }
}

TEST(DigitsGrouped, CommasBetweenGroupsOfThree)
{
    const struct {
        long long v;
        const char* text;
    } cases[] = {
        {0, "0"},         {999, "999"},         {1000, "1,000"},           {100000, "100,000"},
        {1000000, "1,000,000"}, {100080812, "100,080,812"}, {-1234567, "-1,234,567"}, {-12, "-12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digits_grouped(c.v), c.text) << c.v;
}

} // namespace
