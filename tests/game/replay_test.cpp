// vantor-replay end to end, on small map files written here: a sparse file of
// the full size with only the records and rock cells a test needs.
#include "common/record.h"
#include "common/watch.h"
#include "game/load_map.h"
#include "game/start.h"
#include "world/entity.h"
#include "world/map.h"

#include "tests/common/child.h"
#include "tests/common/scratch_dir.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ReplayTest : ::testing::Test {
    scratch_dir scratch{"replay-test"};
    ship_entity file_ships[20] = {};
    int32_t file_ship_count = 7;

    void SetUp() override { file_ships[1] = ship_entity{1, 1, 0, 0, 0, 1.0f, 0, 0, 3, 10}; }

    // The map file: open cells but the rock listed, file_ships, no vantors
    // or bullets.
    std::string write_map(const std::vector<std::pair<int, int>>& rock = {})
    {
        std::string p = scratch.path("test.map");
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
        std::string p = scratch.path(name);
        std::ofstream(p) << text;
        return p;
    }

    // Runs the tool with args through sh (in folder cwd when given, after
    // the shell words in before, e.g. a ulimit); returns its exit status,
    // stdout in out and stderr in err. A run that hangs is killed after 120 s.
    int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr,
            const std::string& cwd = "", const std::string& before = "")
    {
        std::string cmd = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + before + "timeout 120 " + VANTOR_REPLAY +
                          " " + args + " >" + scratch.path("out") + " 2>" + scratch.path("err");
        int status = std::system(cmd.c_str());
        if (out)
            *out = bytes_of(scratch.path("out"));
        if (err)
            *err = bytes_of(scratch.path("err"));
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
    std::string png = scratch.path("f.png");
    ASSERT_EQ(run("--map " + map + " --frames 1 --frame 1:" + png), 0);
    std::string printed;
    ASSERT_EQ(run("--map " + map + " --frames 1 --frame 1:-", &printed, nullptr, scratch.dir), 0);
    EXPECT_TRUE(printed == bytes_of(png)) << "- is standard output, the frame a PNG";
    EXPECT_EQ(kind(scratch.path("-")), '-');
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
    ASSERT_EQ(
        run("--map " + map + " --frames 1 --tables 0:" + scratch.path("t0") + " --tables 1:" + scratch.path("t1")), 0);
    std::string printed;
    ASSERT_EQ(run("--map " + map + " --frames 1 --tables 1:-", &printed, nullptr, scratch.dir), 0);
    EXPECT_TRUE(printed == bytes_of(scratch.path("t1"))) << "- is standard output";
    EXPECT_EQ(kind(scratch.path("-")), '-');
    for (const char* name : {"t0", "t1"}) {
        std::string t = bytes_of(scratch.path(name));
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
    // No --map, and no map/0.map: the game's rule, a missing map reported and solid rock played.
    ASSERT_EQ(run("--frames 10 --keys " + keys + " --trace -", &out, &err, scratch.dir), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
    EXPECT_NE(err.find("vantor: map map/0.map: not found"), std::string::npos)
        << "a missing map is reported, and the run goes on";

    EXPECT_EQ(run("--keys " + keys + " --frame 5:" + scratch.path("f.png"), nullptr, &err, scratch.dir), 2);
    EXPECT_NE(err.find("step 5"), std::string::npos) << err;
}

// The little-endian 32-bit word at offset at of bytes.
uint32_t word_at(const std::string& bytes, std::size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
    return v;
}

TEST_F(ReplayTest, WavHoldsEveryStepsSoundFromTheShotOnAndEndsWithEsc)
{
    const std::string map = write_map();
    const std::string keys = write_file("keys", "3 3 x\n");
    const std::string wav = scratch.path("shot.wav");
    ASSERT_EQ(run("--map " + map + " --frames 8 --keys " + keys + " --wav " + wav), 0);
    const std::string bytes = bytes_of(wav);
    ASSERT_EQ(bytes.size(), 44u + 8 * 3200);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(word_at(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(word_at(bytes, 20), 0x00020001u) << "PCM, two channels";
    EXPECT_EQ(word_at(bytes, 24), 48000u);
    EXPECT_EQ(word_at(bytes, 32), 0x00100004u) << "4 bytes a frame, 16 bits a sample";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(word_at(bytes, 40), 8u * 3200);
    // Silent until the shot of step 3, which sounds in that step.
    const std::string zeros(3200, '\0');
    EXPECT_EQ(bytes.substr(44, 6400), zeros + zeros);
    EXPECT_NE(bytes.substr(44 + 6400, 3200), zeros);

    // Esc at step 2 ends the run there: the header counts the steps played.
    const std::string esc = write_file("esc", "2 2 esc\n");
    ASSERT_EQ(run("--map " + map + " --frames 8 --keys " + esc + " --wav " + wav), 0);
    const std::string ended = bytes_of(wav);
    ASSERT_EQ(ended.size(), 44u + 2 * 3200);
    EXPECT_EQ(word_at(ended, 4), ended.size() - 8);
    EXPECT_EQ(word_at(ended, 40), 2u * 3200);

    std::string err;
    EXPECT_EQ(run("--map " + map + " --wav -", nullptr, &err), 2);
    EXPECT_NE(err.find("--wav"), std::string::npos) << err;
    EXPECT_EQ(run("--map " + map + " --frames 1342178 --wav " + wav, nullptr, &err), 2);
    EXPECT_NE(err.find("1342177"), std::string::npos) << err;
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
        "--frames ' 5'", "--frames +5", "--frames '5 '", "--frame ' 1:x.png'",
        "--frames 1 --wav DIR/no/such/s.wav", "--frames 1 --trace - --tables 1:-", "--frames 2 --frame 1:- --tables 2:-", "--frames 2 --tables 1:- --tables 2:-",
    };
    const std::string map = write_map();
    for (std::string c : cases) {
        for (std::size_t at; (at = c.find("DIR")) != std::string::npos;)
            c.replace(at, 3, scratch.dir);
        std::string err;
        EXPECT_EQ(run("--map " + map + " " + c, nullptr, &err), 2) << c;
        // The map report (when the run started) comes first; the error is the last line.
        std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
        EXPECT_EQ(last.rfind("vantor-replay: ", 0), 0u) << c << ": " << err;
        EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << c;
    }
}

// Every output (trace, frame, tables) refuses a target that is an input of
// the run: the map (named or the default one, also under another name through
// a hard link) or the key script. The input is left as it was.
TEST_F(ReplayTest, AnOutputThatIsAnInputIsRefused)
{
    const std::string map = write_map();
    ASSERT_EQ(link(map.c_str(), scratch.path("hard.map").c_str()), 0);
    const std::string keys = write_file("keys", "1 1 z\n");
    ASSERT_EQ(mkdir(scratch.path("map").c_str(), 0755), 0);
    ASSERT_EQ(link(map.c_str(), scratch.path("map/0.map").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(map.c_str(), &before), 0);
    const std::string named = "--map " + map + " --frames 1 --keys " + keys + " ";
    const struct {
        std::string args, input;
    } cases[] = {
        {named + "--trace " + map, map},
        {named + "--tables 1:" + map, map},
        {named + "--frame 1:" + map, map},
        {named + "--trace " + scratch.path("hard.map"), map},
        {named + "--trace " + keys, keys},
        {"--frames 1 --trace map/0.map", "map/0.map"}, // the default map, in the scratch folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(run(c.args, nullptr, &err, scratch.dir), 2) << err;
        EXPECT_NE(err.find("the same file as the input " + c.input), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    struct stat after;
    ASSERT_EQ(stat(map.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(bytes_of(keys), "1 1 z\n");
}

// Two outputs of one run that are the same file (by the same name, another
// name, a link, or a hard link when it exists) and an output whose folder is
// not there are refused before the run: nothing is written, an existing file
// is left as it was.
TEST_F(ReplayTest, OutputsThatClashOrHaveNoFolderAreRefusedBeforeTheRun)
{
    const std::string map = write_map();
    const std::string old_file = write_file("old", "what was there");
    ASSERT_EQ(link(old_file.c_str(), scratch.path("old-hard").c_str()), 0);
    ASSERT_EQ(symlink("old", scratch.path("old-link").c_str()), 0);
    ASSERT_EQ(mkdir(scratch.path("sub").c_str(), 0755), 0);
    const std::string named = "--map " + map + " --frames 2 ";
    const struct {
        std::string args, refused;
    } cases[] = {
        {"--trace new.rgb --frame 1:new.rgb", "cannot write new.rgb: the same file as the output new.rgb"},
        {"--trace new --frame 1:./new.rgb --frame 2:sub/../new.rgb",
         "cannot write sub/../new.rgb: the same file as the output ./new.rgb"},
        {"--frame 1:a.rgb --tables 2:a.rgb", "cannot write a.rgb: the same file as the output a.rgb"},
        {"--trace old --frame 1:old-hard.rgb --tables 2:old-hard", "cannot write old-hard: the same file as the output old"},
        {"--trace old-link --tables 1:old", "cannot write old: the same file as the output old-link"},
        {"--trace t --frame 2:no-such/f.rgb", "cannot write no-such/f.rgb: No such file or directory"},
        {"--trace t --frame 2:old/f.rgb", "cannot write old/f.rgb: Not a directory"},
    };
    ASSERT_EQ(run("--version"), 0); // the run's own out and err files, there from now on
    const std::vector<std::string> before = names_in(scratch.dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(run(named + c.args, nullptr, &err, scratch.dir), 2);
        EXPECT_EQ(err, "vantor-replay: " + c.refused + "\n");
        EXPECT_EQ(names_in(scratch.dir), before) << "nothing written";
        EXPECT_EQ(bytes_of(old_file), "what was there");
    }
}

// A target that exists and is not a regular file (FIFO, folder, a link to
// one or to nothing, a device) is refused before the run and left as it was.
TEST_F(ReplayTest, OutputsThatAreNotRegularFilesAreRefused)
{
    const std::string map = write_map();
    ASSERT_EQ(mkfifo(scratch.path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(scratch.path("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("fifo", scratch.path("to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("nothing-here", scratch.path("dangling").c_str()), 0);
    std::vector<std::string> names = {"fifo", "folder", "to-fifo", "dangling"};
    // Only root can make a device node; the node has /dev/null's numbers.
    if (geteuid() == 0 && mknod(scratch.path("char").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        names.push_back("char");
    const std::vector<std::string> before = names_in(scratch.dir);
    for (const std::string& name : names)
        for (const char* option : {"--trace ", "--frame 1:", "--tables 1:"}) {
            const std::string target = scratch.path(name);
            SCOPED_TRACE(option + name);
            const char was = kind(target);
            std::string err;
            EXPECT_EQ(run("--map " + map + " --frames 1 " + option + target, nullptr, &err), 2) << err;
            EXPECT_EQ(err.rfind("vantor-replay: cannot write " + target + ": ", 0), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(kind(target), was);
        }
    std::vector<std::string> now = names_in(scratch.dir);
    now.erase(std::remove_if(now.begin(), now.end(), [](const std::string& n) { return n == "out" || n == "err"; }),
              now.end());
    EXPECT_EQ(now, before);
}

// An output that cannot be written in full (here the file size limit of the
// shell, its signal ignored, in place of a full disk) leaves what was there
// before and no temporary file, and the reason is given.
TEST_F(ReplayTest, FailedOutputsLeaveTheOldFileAndNoTemporaryFile)
{
    const std::string map = write_map();
    for (const char* option : {"--trace ", "--frame 3:", "--tables 3:"}) {
        SCOPED_TRACE(option);
        const std::string target = write_file("target", "what was there");
        std::string err;
        EXPECT_EQ(run("--map " + map + " --frames 3 " + option + target, nullptr, &err, "",
                      "ulimit -f 1 && trap '' XFSZ && "),
                  2)
            << err;
        EXPECT_NE(err.find("vantor-replay: cannot write " + target + ": File too large"), std::string::npos) << err;
        EXPECT_EQ(bytes_of(target), "what was there");
        const std::vector<std::string> want = {"err", "out", "target", "test.map"};
        EXPECT_EQ(names_in(scratch.dir), want);
    }
}

// SIGINT or SIGTERM during a run: the trace being written is removed, the
// old trace stays, and the run ends by that signal.
TEST_F(ReplayTest, AnInterruptedRunLeavesNoTemporaryFile)
{
    const std::string map = write_map();
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::string trace = write_file("trace", "the old trace");
        child_run run;
        ASSERT_TRUE(start_tool({VANTOR_REPLAY, "--map", map, "--frames", "2147483647", "--trace", trace}, "/dev/null",
                                "/dev/null", run));
        bool seen = false;
        for (int tries = 0; tries < 20000 && !seen; ++tries) {
            seen = names_in(scratch.dir).size() > 2;
            if (!seen)
                usleep(1000);
        }
        usleep(100000); // well into the run
        kill(static_cast<pid_t>(run.pid), sig);
        wait_tool(run, 120);
        EXPECT_TRUE(seen) << "the temporary file never appeared";
        EXPECT_TRUE(!run.timed_out && WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig) << run.status;
        EXPECT_EQ(bytes_of(trace), "the old trace");
        const std::vector<std::string> want = {"test.map", "trace"};
        EXPECT_EQ(names_in(scratch.dir), want);
    }
}

// A map that is a FIFO is not waited on: named with --map it is an error
// (exit 1), as the default map it is reported as the game reports it and the run goes on.
TEST_F(ReplayTest, AFifoAsTheMapIsNotWaitedOn)
{
    ASSERT_EQ(mkfifo(scratch.path("fifo.map").c_str(), 0644), 0);
    std::string err;
    EXPECT_EQ(run("--map " + scratch.path("fifo.map") + " --frames 1", nullptr, &err), 1);
    EXPECT_EQ(err, "vantor-replay: cannot read map " + scratch.path("fifo.map") + ": not a regular file\n");

    ASSERT_EQ(mkdir(scratch.path("map").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(scratch.path("map/0.map").c_str(), 0644), 0);
    EXPECT_EQ(run("--frames 1", nullptr, &err, scratch.dir), 0);
    EXPECT_EQ(err, "vantor: map map/0.map: not a regular file\n");
}

// --play plays a recording to its "# N steps" line; a steps line past what
// a run can reach, or none, leaves the last step a key is held in as the end.
TEST_F(ReplayTest, PlayEndsAtTheStepsLineOrTheLastHeldStep)
{
    const std::string map = write_map();
    const std::string head = "# vantor 1: the keys of each frame step of a game on " + map + "\n1 30 z\n";
    const struct {
        std::string tail;
        int steps;
    } cases[] = {{"# 50 steps\n", 50},
                 {"# 99999999999999999999 steps\n", 30},
                 {"# 2147483648 steps\n\n\n", 30},
                 {"", 30},
                 {"# 40 steps\n\n", 40},
                 {"# 40 steps\n \n", 30}};
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const std::string recording = write_file("played.keys", head + c.tail);
        std::string named, error;
        ASSERT_TRUE(watch_open(recording.c_str(), named, error)) << error;
        set_map_file(named.c_str());
        start_run();
        int stepped = 0;
        for (int tick = 0; tick < 120; ++tick)
            stepped += watch_tick(true).stepped;
        EXPECT_EQ(stepped, c.steps);
    }
    free_run_buffers();
}

// A recording saved with Windows' line ends plays as it was written: its
// first line names the map without the '\r', and its steps line counts.
TEST_F(ReplayTest, PlayReadsARecordingWithWindowsLineEnds)
{
    const std::string map = write_map();
    const std::string recording = write_file(
        "crlf.keys", "# vantor 1: the keys of each frame step of a game on " + map + "\r\n1 30 z\r\n# 50 steps\r\n");
    ASSERT_EQ(allocate_run_buffers(), nullptr);
    std::string named, error;
    ASSERT_TRUE(watch_open(recording.c_str(), named, error)) << error;
    EXPECT_EQ(named, map);
    set_map_file(named.c_str());
    start_run();
    int stepped = 0;
    for (int tick = 0; tick < 120; ++tick)
        stepped += watch_tick(true).stepped;
    EXPECT_EQ(stepped, 50) << "the steps line \"# 50 steps\\r\" ends the watched run";
    free_run_buffers();
}

// An output in a folder that takes no new files (/proc) says so whichever
// option names it, --record too: the system's "no such file" alone spoke of
// a file that is there. Without root's rights the folder's permissions
// refuse it first, and that is said.
TEST_F(ReplayTest, AnOutputWhereNoFileCanBeMadeSaysWhy)
{
    if (access("/proc/version", R_OK) != 0)
        GTEST_SKIP() << "no /proc/version";
    const std::string reason =
        geteuid() == 0 ? "its folder /proc takes no new files (No such file or directory)" : "Permission denied";
    const std::string map = write_map();
    const struct {
        const char* option;
        std::string target;
    } cases[] = {{"--wav ", "/proc/version"},      {"--trace ", "/proc/version"}, {"--frame 1:", "/proc/version"},
                 {"--frame 1:", "/proc/version.rgb"}, {"--tables 1:", "/proc/version"}};
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(run("--map " + map + " --frames 1 " + c.option + c.target, nullptr, &err), 2) << c.option;
        EXPECT_EQ(err, "vantor-replay: cannot write " + c.target + ": " + reason + "\n") << c.option;
    }
    std::string error;
    EXPECT_FALSE(record_open("/proc/version", map.c_str(), "", error));
    EXPECT_EQ(error, "--record /proc/version: " + reason);
}

// A map named with --map that cannot be read is an error, exit 1 with the reason.
TEST_F(ReplayTest, ANamedMapThatCannotBeReadExits1)
{
    const struct {
        std::string map, reason;
    } cases[] = {
        {"/nonexistent", "No such file or directory"},
        {scratch.path("no/such/folder.map"), "No such file or directory"},
        {scratch.dir, "is a folder"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(run("--map " + c.map + " --frames 1", nullptr, &err), 1) << c.map;
        EXPECT_EQ(err, "vantor-replay: cannot read map " + c.map + ": " + c.reason + "\n");
    }
}

// Key scripts are read within bounds: a line of 16,384 bytes, a script of 64
// MiB; past either, one line and exit 2, also from a device or a pipe that
// never ends. A script of exactly the bounds is read.
TEST_F(ReplayTest, KeyScriptsAreBounded)
{
    const std::string map = write_map();
    const std::string at_line_bound = "1 1 z # " + std::string(16384 - 8, 'c') + "\n";
    write_file("line-ok", at_line_bound);
    write_file("line-long", "2 2 x\n1 1 z # " + std::string(16384 - 7, 'c') + "\n");
    {
        std::string big;
        const std::string comment = "# " + std::string(1021, 'c') + "\n"; // 1024 bytes
        while (big.size() < (64u << 20) - 6)
            big += comment;
        big.resize((64u << 20) - 6, '#');
        big += "\n1 1 z";
        write_file("size-ok", big);
    }
    {
        int fd = open(scratch.path("size-big").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (64 << 20) + 1), 0);
        close(fd);
    }
    const struct {
        std::string keys, before;
        int code;
        std::string error;
    } cases[] = {
        {scratch.path("line-ok"), "", 0, ""},
        {scratch.path("size-ok"), "", 0, ""},
        {scratch.path("line-long"), "", 2, scratch.path("line-long") + ":2: a line longer than 16384 bytes"},
        {scratch.path("size-big"), "", 2,
         "key script " + scratch.path("size-big") + " is larger than 64 MiB (67108865 bytes)"},
        {"/dev/zero", "", 2, "/dev/zero:1: a line longer than 16384 bytes"},
        {"/dev/stdin", "yes '1 1 z' | ", 2, "key script /dev/stdin is larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string out, err;
        EXPECT_EQ(run("--map " + map + " --frames 1 --keys " + c.keys + " --trace -", &out, &err, "", c.before), c.code)
            << err;
        if (c.code == 0) {
            EXPECT_NE(out.find("\"step\":1,"), std::string::npos) << out;
        } else {
            EXPECT_EQ(err, "vantor-replay: " + c.error + "\n");
        }
    }
}

// The game's own recording replays, in vantor-replay and --play alike,
// however long the names of its map and of its file: here both as long as a
// path the system opens can be, in folders made for it, its second line
// naming both near 8 KiB. Names too long for the readers' lines (no file the
// system opens has one) are refused before a file is made.
TEST_F(ReplayTest, TheGamesOwnRecordingReplaysWhateverItsNames)
{
    std::string deep = scratch.dir;
    while (deep.size() + 201 < PATH_MAX - 40)
        deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(PATH_MAX - 40 - deep.size() - 1, 'e');
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    const std::string map = deep + "/test.map", recording = deep + "/game.keys";
    ASSERT_EQ(std::rename(write_map().c_str(), map.c_str()), 0);
    std::string error;
    ASSERT_TRUE(record_open(recording.c_str(), map.c_str(), "", error)) << error;
    // Thrust, then thrust and fire, then turning, then nothing.
    for (long long step = 1; step <= 90; ++step)
        record_step(step, step <= 20 ? 1u : step <= 40 ? 9u : step <= 60 ? 4u : 0u);
    ASSERT_TRUE(record_close(error)) << error;
    const std::string text = bytes_of(recording);
    const std::size_t second = text.find('\n') + 1;
    EXPECT_GT(text.find('\n', second) - second, 2 * (PATH_MAX - 40u)) << "the second line names both";

    std::string out, err, plain;
    EXPECT_EQ(run("--map '" + map + "' --frames 90 --keys '" + recording + "' --trace -", &out, &err), 0) << err;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 90);
    const std::string keys = write_file("plain.keys", "1 20 z\n21 40 z x\n41 60 period\n");
    ASSERT_EQ(run("--map '" + map + "' --frames 90 --keys " + keys + " --trace -", &plain, &err), 0) << err;
    EXPECT_TRUE(out == plain) << "the recording replays as the keys it recorded";
    ASSERT_EQ(run("--map '" + map + "' --frames 90 --trace -", &plain, &err), 0) << err;
    EXPECT_FALSE(out == plain) << "the keys move the ship";

    std::string named;
    EXPECT_TRUE(watch_open(recording.c_str(), named, error)) << error;
    EXPECT_EQ(named, map) << "--play finds the map its first line names";

    const std::string target = scratch.path("long.keys"), long_map(20000, 'm');
    EXPECT_FALSE(record_open(target.c_str(), long_map.c_str(), "", error));
    EXPECT_EQ(error, "--record " + target + ": the names of the map and the recording are too long for its lines (" +
                         std::to_string(71 + long_map.size() + target.size()) + " bytes, at most 16384)");
    EXPECT_EQ(access(target.c_str(), F_OK), -1) << "nothing made";
}

// A script takes memory for the steps at which its keys change, not for its
// words or its text: 64 MiB of key words, every line holding z for two
// steps, takes no more than a line of them does (it took 528 MB more, two
// changes of 8 bytes for each word of 2 bytes).
TEST_F(ReplayTest, AScriptTakesMemoryForItsStepsNotItsWords)
{
    const std::string map = write_map();
    std::string line = "1 2";
    while (line.size() + 2 < 4096)
        line += " z";
    line += "\n";
    std::string words;
    while (words.size() + line.size() <= (64u << 20))
        words += line;
    const std::string script = write_file("words.keys", words), small = write_file("small.keys", line);
    words.clear();
    words.shrink_to_fit();
    long peak_kb[2] = {};
    for (int k = 0; k < 2; ++k) {
        child_run run;
        ASSERT_TRUE(start_tool({VANTOR_REPLAY, "--map", map, "--frames", "3", "--keys", k ? script : small, "--trace",
                                scratch.path("trace")},
                               "/dev/null", scratch.path("err"), run));
        wait_tool(run, 120);
        ASSERT_TRUE(exited_zero(run)) << bytes_of(scratch.path("err"));
        peak_kb[k] = run.max_rss_kb;
    }
    EXPECT_LT(peak_kb[1] - peak_kb[0], 8 * 1024) << "peak resident kB: " << peak_kb[0] << " for a line, " << peak_kb[1]
                                                 << " for 64 MiB of its words";
}

// --frames is bounded by what the frame counter counts, with a clear error;
// the largest count is accepted, in a key script too (the run here ended by
// Esc at once).
TEST_F(ReplayTest, FramesAreBoundedByTheFrameCounter)
{
    const std::string map = write_map();
    for (const char* frames : {"2147483648", "9223372036854775807", "99999999999999999999"}) {
        std::string err;
        EXPECT_EQ(run("--map " + map + " --frames " + frames, nullptr, &err), 2) << frames;
        EXPECT_NE(err.find("--frames: a whole number of steps from 0 to 2147483647"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    std::string err;
    EXPECT_EQ(run("--map " + map + " --frames 10 --frame 2147483648:" + scratch.path("f.png"), nullptr, &err), 2);
    EXPECT_NE(err.find("--frame: expected N:FILE with N from 0 to 2147483647"), std::string::npos) << err;

    const std::string keys = write_file("keys", "1 2147483647 z\n1 1 esc\n");
    std::string out;
    EXPECT_EQ(run("--map " + map + " --frames 2147483647 --keys " + keys + " --trace -", &out, &err), 0) << err;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

// Standard output that cannot be written (a full device, a closed
// descriptor) is an error: one line on stderr, exit 2.
TEST_F(ReplayTest, StdoutThatCannotBeWrittenExits2)
{
    const std::string map = write_map();
    for (const std::string& args : {std::string("--help"), "--map " + map + " --frames 3 --trace -",
                                    "--map " + map + " --frames 3 --tables 2:-", "--map " + map + " --frames 3 --frame 2:-"})
        for (const char* where : {">/dev/full", ">&-"}) {
            SCOPED_TRACE(args + " " + where);
            std::string cmd =
                "timeout 120 " + std::string(VANTOR_REPLAY) + " " + args + " " + where + " 2>" + scratch.path("err");
            int status = std::system(cmd.c_str());
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
            const std::string err = bytes_of(scratch.path("err"));
            EXPECT_EQ(err.rfind("vantor-replay: cannot write to standard output: ", 0), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
}

// Errors give their reason, and a key name is shown whole, a NUL byte in it escaped.
TEST_F(ReplayTest, ErrorsGiveTheReasonAndTheWholeName)
{
    const std::string map = write_map();
    write_file("nul-key", std::string("1 5 z\0q period\n", 15));
    write_file("no-key", "1 5\n");
    ASSERT_EQ(mkdir(scratch.path("keys-folder").c_str(), 0755), 0);
    // Steps past the last one a run can reach are refused whatever their size.
    const std::string steps = ": expected FROM TO KEY... with steps 1 <= FROM <= TO <= 2147483647";
    write_file("to-2e32", "1 1 x\n1 4294967296 z\n");
    write_file("to-2e64", "1 18446744073709551615 z\n");
    write_file("from-2e31", "2147483648 2147483648 z\n");
    const struct {
        std::string args, error;
    } cases[] = {
        {"--keys " + scratch.path("nul-key"),
         scratch.path("nul-key") + ":1: unknown key 'z\\x00q' (z, comma, period, x, f2, esc)"},
        {"--keys " + scratch.path("no-key"), scratch.path("no-key") + ":1: no key after the steps 1 5"},
        {"--keys " + scratch.path("to-2e32"), scratch.path("to-2e32") + ":2" + steps},
        {"--keys " + scratch.path("to-2e64"), scratch.path("to-2e64") + ":1" + steps},
        {"--keys " + scratch.path("from-2e31"), scratch.path("from-2e31") + ":1" + steps},
        {"--keys " + scratch.path("keys-folder"),
         "cannot read key script " + scratch.path("keys-folder") + ": Is a directory"},
        {"--keys " + scratch.path("none"),
         "cannot read key script " + scratch.path("none") + ": No such file or directory"},
        {"--trace " + scratch.path("no/such/trace"),
         "cannot write " + scratch.path("no/such/trace") + ": No such file or directory"},
        {"--trace ''", "cannot write '': no file name"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(run("--map " + map + " --frames 1 " + c.args, nullptr, &err), 2) << c.args;
        EXPECT_EQ(err, "vantor-replay: " + c.error + "\n");
    }
}

} // namespace
