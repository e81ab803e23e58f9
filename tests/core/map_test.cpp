// Map loading: which destinations come from the file for each file size, the
// loading screen, the report of a missing or short file.
#include "frame_fixture.h"
#include "platform/headless.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MapTest : FrameTest {
    std::string dir;

    static void SetUpTestSuite()
    {
        FrameTest::SetUpTestSuite();
        if (!map_data)
            map_data = static_cast<unsigned char*>(std::malloc(map_cells));
    }
    void SetUp() override
    {
        FrameTest::SetUp();
        char tmpl[] = "/tmp/vantor-map-test-XXXXXX";
        dir = mkdtemp(tmpl);
        std::memset(map_data, 1, map_cells);
        reset_vantors();
        reset_bullets();
        reset_bases();
        reset_ships();
        ship_count = vantor_count = bullet_count = -1;
        headless_reset();
    }
    void TearDown() override
    {
        set_map_file(nullptr);
        std::string cmd = "rm -rf " + dir;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // A sparse file of `size` bytes whose every section starts and ends with a
    // marker byte, where the file reaches it.
    std::string make_file(off_t size, const char* name = "m.map")
    {
        std::string path = dir + "/" + name;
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

TEST_F(MapTest, MissingFileIsReportedAndNeverCreated)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.c_str()), 0);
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

} // namespace
