// vantor-replay end to end, on small map files written here: a sparse file of
// the full size with only the records and rock cells a test needs.
#include "world/entity.h"
#include "world/map.h"

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ReplayTest : ::testing::Test {
    std::string dir;
    ship_entity file_ships[20] = {};
    int32_t file_ship_count = 7;

    void SetUp() override
    {
        char tmpl[] = "/tmp/vantor-replay-test-XXXXXX";
        dir = mkdtemp(tmpl);
        file_ships[1] = ship_entity{1, 1, 0, 0, 0, 1.0f, 0, 0, 3, 10};
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    std::string path(const char* name) const { return dir + "/" + name; }

    // The map file: open cells but the rock listed, file_ships, no vantors
    // or bullets.
    std::string write_map(const std::vector<std::pair<int, int>>& rock = {})
    {
        std::string p = path("test.map");
        int fd = open(p.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(map_file_bytes)), 0);
        unsigned char one = 1;
        for (auto [x, y] : rock)
            EXPECT_EQ(pwrite(fd, &one, 1, static_cast<off_t>(x) + static_cast<off_t>(y) * 10000), 1);
        EXPECT_EQ(pwrite(fd, file_ships, sizeof file_ships, map_ships_at), static_cast<ssize_t>(sizeof file_ships));
        EXPECT_EQ(pwrite(fd, &file_ship_count, 4, map_ship_count_at), 4);
        close(fd);
        return p;
    }

    std::string write_file(const char* name, const std::string& text)
    {
        std::string p = path(name);
        std::ofstream(p) << text;
        return p;
    }

    static std::string slurp(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the tool with args; returns its exit status, stdout in out and
    // stderr in err.
    int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr)
    {
        std::string cmd = std::string(VANTOR_REPLAY) + " " + args + " >" + path("out") + " 2>" + path("err");
        int status = std::system(cmd.c_str());
        if (out)
            *out = slurp(path("out"));
        if (err)
            *err = slurp(path("err"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ReplayTest, TraceFollowsTheKeysStepByStep)
{
    std::string map = write_map();
    std::string keys = write_file("keys", "# the first shot, a turn, then a new game\n"
                                          "1 1 x\n"
                                          "2 2 comma   # counter-clockwise\n"
                                          "\n"
                                          "4 4 f2\n");
    std::string out;
    ASSERT_EQ(run("--map " + map + " --frames 4 --keys " + keys + " --trace -", &out), 0);
    // Step 4's new game reloads the file after the count scans: its ship 1
    // and stored counts stand until the next step's scans.
    const char* expect =
        R"({"step":1,"frame_count":1,"fire_stamp":0,"random_state":1,"camera":[2,2],"counts":{"vantors":0,"ships":1,"bases":4,"bullets":999},"ship":{"active":1,"x":510.970001,"y":509.954987,"angle":0,"vx":0.970000029,"vy":-0.0450000018,"hp":10,"hp_max":10},"bases_hp":[10,100,500,400],"vantors_alive":0,"bullets_alive":1}
{"step":2,"frame_count":2,"fire_stamp":0,"random_state":1,"camera":[4,4],"counts":{"vantors":0,"ships":1,"bases":4,"bullets":999},"ship":{"active":1,"x":511.910004,"y":509.86499,"angle":5,"vx":0.940000057,"vy":-0.0900000036,"hp":10,"hp_max":10},"bases_hp":[10,100,500,400],"vantors_alive":0,"bullets_alive":1}
{"step":3,"frame_count":3,"fire_stamp":0,"random_state":1,"camera":[6,6],"counts":{"vantors":0,"ships":1,"bases":4,"bullets":999},"ship":{"active":1,"x":512.820007,"y":509.72998,"angle":5,"vx":0.910000086,"vy":-0.135000005,"hp":10,"hp_max":10},"bases_hp":[10,100,500,400],"vantors_alive":0,"bullets_alive":1}
{"step":4,"frame_count":4,"fire_stamp":0,"random_state":1,"camera":[200,200],"counts":{"vantors":0,"ships":7,"bases":4,"bullets":0},"ship":{"active":1,"x":510,"y":510,"angle":0,"vx":1,"vy":0,"hp":10,"hp_max":10},"bases_hp":[10,100,500,400],"vantors_alive":0,"bullets_alive":0}
)";
    EXPECT_EQ(out, expect);
}

TEST_F(ReplayTest, NonFiniteFloatsAreTracedAsJsonStrings)
{
    file_ships[1].vx = NAN;
    file_ships[1].angle = -INFINITY;
    file_ships[1].hp_max = INFINITY;
    std::string map = write_map();
    std::string out;
    ASSERT_EQ(run("--map " + map + " --frames 1 --trace -", &out), 0);
    for (const char* field : {R"("x":"NaN")", R"("vx":"NaN")", R"("angle":"-Infinity")", R"("hp_max":"Infinity")"})
        EXPECT_NE(out.find(field), std::string::npos) << field << " in " << out;
}

TEST_F(ReplayTest, FramePngHasScreenRow479On)
{
    std::string map = write_map({{3, 0}, {0, 479}});
    std::string png = path("f.png");
    ASSERT_EQ(run("--map " + map + " --frames 1 --frame 1:" + png), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    auto white = [&](int col, int image_row) { return rgb[(image_row * 640 + col) * 3] == 255; };
    EXPECT_TRUE(white(3, 479));  // cell (3, 0): screen row 0, the image's last row
    EXPECT_FALSE(white(4, 479));
    EXPECT_TRUE(white(0, 0));    // cell (0, 479): screen row 479, the image's first row
    EXPECT_FALSE(white(1, 0));
}

TEST_F(ReplayTest, TablesAreTheRawRecordsAndCounts)
{
    std::string map = write_map();
    ASSERT_EQ(run("--map " + map + " --frames 1 --tables 0:" + path("t0") + " --tables 1:" + path("t1")), 0);
    for (const char* name : {"t0", "t1"}) {
        std::string t = slurp(path(name));
        ASSERT_EQ(t.size(), 81616u) << name;
        ship_entity ship1;
        std::memcpy(&ship1, t.data() + 40, 40);
        EXPECT_EQ(ship1.active, 1);
        EXPECT_EQ(ship1.hp, 10.0f);
        EXPECT_EQ(ship1.hp_max, 10.0f); // from the file
        base_entity base3;
        std::memcpy(&base3, t.data() + 800 + 80000 + 3 * 40, 40);
        EXPECT_EQ(base3.x, 5848.0f);
        int32_t counts[4];
        std::memcpy(counts, t.data() + 81600, 16);
        // ship, vantor, bullet, base: the file's before the first scan, then scanned.
        if (std::string(name) == "t0") {
            EXPECT_EQ(counts[0], 7);
            EXPECT_EQ(ship1.x, 510.0f);
        } else {
            EXPECT_EQ(counts[0], 1);
            EXPECT_EQ(counts[3], 4);
            EXPECT_EQ(ship1.x, 510.97f); // moved by vx 1.0 less the first drag
        }
    }
}

TEST_F(ReplayTest, EscEndsTheRunAfterItsStep)
{
    std::string keys = write_file("keys", "3 9 esc\n");
    std::string out, err;
    ASSERT_EQ(run("--map " + path("none.map") + " --frames 10 --keys " + keys + " --trace -", &out, &err), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
    EXPECT_NE(err.find("not found"), std::string::npos) << "a missing map is reported, and the run goes on";

    EXPECT_EQ(run("--map " + path("none.map") + " --keys " + keys + " --frame 5:" + path("f.png"), nullptr, &err), 2);
    EXPECT_NE(err.find("step 5"), std::string::npos) << err;
}

TEST_F(ReplayTest, BadArgumentsAndUnwritableOutputsExit2WithOneLine)
{
    write_file("badkey", "1 5 z q\n");
    write_file("badrange", "5 1 z\n");
    const char* cases[] = {
        "--frames abc",   "--frames -3",          "--frames",           "--bogus",
        "stray",          "--frame x.png",        "--frame 5:",         "--tables 2:t --frames 1",
        "--keys DIR/nope", "--keys DIR/badkey",    "--keys DIR/badrange", "--trace DIR/no/such/dir",
        "--frames 0 --tables 0:DIR/no/such/t", "--frames 1 --frame 1:DIR/no/such/f.png",
        "--frames 1 --trace /dev/full", "--frames 0 --tables 0:/dev/full",
    };
    for (std::string c : cases) {
        for (std::size_t at; (at = c.find("DIR")) != std::string::npos;)
            c.replace(at, 3, dir);
        std::string err;
        EXPECT_EQ(run("--map " + path("none.map") + " " + c, nullptr, &err), 2) << c;
        // The map report (when the run started) comes first; the error is the last line.
        std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
        EXPECT_EQ(last.rfind("vantor-replay: ", 0), 0u) << c << ": " << err;
        EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << c;
    }
}

} // namespace
