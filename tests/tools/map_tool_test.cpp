// The vantor-map program end to end: the default map it generates (layout,
// tables, chambers, vantors, reach), the atomic write, info on damaged
// files, preview colours at known places, and draw from a small picture.
#include "reach_check.h"
#include "tools/common/png_file.h"

#include "tests/common/child.h"
#include "tests/common/scratch_dir.h"

#include "world/map.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct run_result {
    int code = -1;   // exit code, or -1 when killed
    int signal = 0;  // the signal that ended it
    std::string out; // stdout and stderr together
};

// Where the tool's standard output goes: with stderr to the captured file,
// to /dev/full (stderr captured), or closed (stderr captured).
enum class stdout_to { captured, full, closed };

// Runs vantor-map with args; optionally with a limit on the size of files it
// writes and stdout elsewhere. A run that hangs is killed after 120 s.
run_result run_tool(const std::vector<std::string>& args, long file_limit = 0, bool ignore_fsize_signal = false,
                    stdout_to where = stdout_to::captured)
{
    const scratch_dir out_dir("map-tool-out");
    const std::string captured = out_dir.path("out");
    std::vector<std::string> argv{VANTOR_MAP_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    child_setup setup;
    setup.err_file = captured;
    setup.file_size_limit = file_limit;
    setup.ignore_file_size_signal = ignore_fsize_signal;
    if (where == stdout_to::full) {
        setup.out_file = "/dev/full";
    } else if (where == stdout_to::closed) {
        // The tool started with its descriptor 1 closed, through a shell.
        argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"});
    } else {
        argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
        setup.out_file = captured;
        setup.err_file.clear();
    }
    run_result r;
    child_run run;
    if (!start_tool(argv, setup, run))
        return r;
    wait_tool(run, 120);
    if (run.timed_out)
        r.signal = SIGKILL;
    else if (WIFEXITED(run.status))
        r.code = WEXITSTATUS(run.status);
    else if (WIFSIGNALED(run.status))
        r.signal = WTERMSIG(run.status);
    r.out = bytes_of(captured);
    return r;
}

// A map file of `size` bytes, all zero (open cells, free records), with
// records written into it at their file offsets.
void write_sparse(const std::string& path, off_t size)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

void put_bytes(const std::string& path, off_t at, const void* data, size_t n)
{
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, data, n, at), static_cast<ssize_t>(n));
    close(fd);
}

struct MapTool : ::testing::Test {
    static std::optional<scratch_dir> scratch; // for the whole suite
    static std::string map_path;
    static std::string map_bytes;
    static run_result generated;

    static void SetUpTestSuite()
    {
        scratch.emplace("maptool");
    }
    static void TearDownTestSuite()
    {
        scratch.reset();
        map_bytes.clear();
        map_path.clear();
    }
    // The default map, made once per process on first use, in a folder that doesn't exist yet.
    static void make_default_map()
    {
        if (!map_path.empty())
            return;
        map_path = scratch->path("made/here/0.map");
        generated = run_tool({"generate", "-o", map_path});
        map_bytes = bytes_of(map_path);
    }
    const unsigned char* grid() const { return reinterpret_cast<const unsigned char*>(map_bytes.data()); }
    template <typename T> T record(size_t at, int i) const
    {
        T r;
        std::memcpy(&r, map_bytes.data() + at + sizeof(T) * i, sizeof(T));
        return r;
    }
    int32_t word(size_t at) const
    {
        int32_t v;
        std::memcpy(&v, map_bytes.data() + at, 4);
        return v;
    }
    bool rock(int x, int y) const { return grid()[static_cast<size_t>(y) * map_size + x] == 1; }
};
std::optional<scratch_dir> MapTool::scratch;
std::string MapTool::map_path, MapTool::map_bytes;
run_result MapTool::generated;

TEST_F(MapTool, GenerateWritesTheFullLayoutWithTheNewGameTables)
{
    make_default_map();
    ASSERT_EQ(generated.code, 0) << generated.out;
    EXPECT_NE(generated.out.find("done"), std::string::npos) << generated.out;
    ASSERT_EQ(map_bytes.size(), 100080812u);

    reset_ships();
    for (int i = 0; i < ship_slots; ++i) {
        ship_entity s = record<ship_entity>(map_ships_at, i);
        if (i == 1) {
            EXPECT_EQ(s.active, 1);
            EXPECT_EQ(s.x, 510.0f);
            EXPECT_EQ(s.y, 510.0f);
            EXPECT_EQ(s.angle, 180.0f);
            EXPECT_EQ(s.hp, 10.0f);
            EXPECT_EQ(s.hp_max, 10.0f);
            EXPECT_EQ(s.vx, 0.0f);
            EXPECT_EQ(s.vy, 0.0f);
        } else {
            EXPECT_EQ(std::memcmp(&s, &ships[i], sizeof s), 0) << "ship " << i;
        }
    }
    reset_bullets();
    EXPECT_EQ(std::memcmp(map_bytes.data() + map_bullets_at, bullets, sizeof bullets), 0);
    std::memset(vantors, 0, sizeof vantors);
    reset_vantors();
    for (int i = 0; i < vantor_slots; ++i) {
        vantor_entity v = record<vantor_entity>(map_vantors_at, i);
        vantor_entity want = vantors[i];
        if (i >= 1 && i <= 60) {
            want.active = 1;
            want.x = v.x;
            want.y = v.y;
        }
        EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << "vantor " << i;
    }
    EXPECT_EQ(word(map_ship_count_at), 1);
    EXPECT_EQ(word(map_vantor_count_at), 60);
    EXPECT_EQ(word(map_bullet_count_at), 0);
}

TEST_F(MapTool, GeneratedMapIsPlayable)
{
    make_default_map();
    ASSERT_EQ(map_bytes.size(), 100080812u);
    for (int i = 0; i < map_size; ++i)
        ASSERT_TRUE(rock(i, 0) && rock(i, map_size - 1) && rock(0, i) && rock(map_size - 1, i)) << i;
    const int places[4][2] = {{500, 500}, {4118, 1736}, {5848, 2976}, {8498, 2270}};
    std::vector<unsigned char> seen = reached_cells(grid(), map_size, map_size, 510, 510);
    for (const auto& p : places) {
        for (int y = p[1] - 80; y <= p[1] + 80; ++y)
            for (int x = p[0] - 80; x <= p[0] + 80; ++x)
                if ((x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]) <= 80 * 80) {
                    ASSERT_FALSE(rock(x, y)) << "base at " << p[0] << ", " << p[1] << ": rock at " << x << ", " << y;
                }
        EXPECT_TRUE(seen[static_cast<size_t>(p[1]) * map_size + p[0]]) << p[0] << ", " << p[1];
    }
    int quarter[4] = {};
    for (int i = 1; i <= 60; ++i) {
        vantor_entity v = record<vantor_entity>(map_vantors_at, i);
        int x = static_cast<int>(v.x), y = static_cast<int>(v.y);
        ASSERT_TRUE(x > 0 && y > 0 && x < map_size - 1 && y < map_size - 1) << i;
        EXPECT_FALSE(rock(x, y)) << i;
        EXPECT_TRUE(rock(x + 1, y) || rock(x - 1, y) || rock(x, y + 1) || rock(x, y - 1)) << "vantor " << i;
        EXPECT_GT(std::hypot(v.x - 500.0, v.y - 500.0), 400.0) << i;
        EXPECT_TRUE(reached_near(seen, map_size, map_size, x, y, 24)) << "vantor " << i;
        ++quarter[(x >= 5000) + 2 * (y >= 5000)];
    }
    for (int q : quarter)
        EXPECT_GE(q, 5);
}

TEST_F(MapTool, GenerateIsTheSameForASeedAndRefusesTooManyVantors)
{
    make_default_map();
    std::string again = scratch->path("again.map"), other = scratch->path("other.map");
    ASSERT_EQ(run_tool({"generate", "-o", again}).code, 0);
    EXPECT_TRUE(bytes_of(again) == map_bytes);
    ASSERT_EQ(run_tool({"generate", "--seed", "2", "--vantors", "99", "-o", other}).code, 0);
    std::string o = bytes_of(other);
    ASSERT_EQ(o.size(), map_bytes.size());
    EXPECT_NE(std::memcmp(o.data(), map_bytes.data(), map_cells), 0);
    int32_t count;
    std::memcpy(&count, o.data() + map_vantor_count_at, 4);
    EXPECT_EQ(count, 99);

    for (const char* k : {"100", "0"}) {
        run_result r = run_tool({"generate", "--vantors", k, "-o", scratch->path("never.map")});
        EXPECT_EQ(r.code, 2) << k << ": a bad argument";
        struct stat st;
        EXPECT_NE(stat(scratch->path("never.map").c_str(), &st), 0);
    }
}

TEST_F(MapTool, AnExistingMapSurvivesAGenerationThatFails)
{
    std::string box = scratch->path("atomic");
    mkdir(box.c_str(), 0755);
    std::string target = box + "/0.map";
    { std::ofstream(target) << "the old map"; }
    // The write fails at 10 MB: once reported (the signal ignored), once by
    // the process being killed mid-write.
    run_result failed = run_tool({"generate", "-o", target}, 10 << 20, true);
    EXPECT_EQ(failed.code, 1) << failed.out;
    EXPECT_EQ(bytes_of(target), "the old map");
    EXPECT_EQ(names_in(box).size(), 1u) << "the temporary file is removed";
    run_result killed = run_tool({"generate", "-o", target}, 10 << 20, false);
    EXPECT_EQ(killed.signal, SIGXFSZ);
    EXPECT_EQ(bytes_of(target), "the old map");
    EXPECT_EQ(names_in(box).size(), 1u) << "the temporary file is removed before the signal ends the run";
    // Into folders not there yet: the folders made for the map go with it.
    const std::string deep = box + "/new/deeper/0.map";
    EXPECT_EQ(run_tool({"generate", "-o", deep}, 10 << 20, true).code, 1);
    EXPECT_EQ(run_tool({"generate", "-o", deep}, 10 << 20, false).signal, SIGXFSZ);
    EXPECT_EQ(names_in(box), std::vector<std::string>{"0.map"}) << "no folder left behind";
}

TEST_F(MapTool, InfoOnTheGeneratedMapHasNoWarnings)
{
    make_default_map();
    run_result r = run_tool({"info", map_path});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("no warnings"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("60 in play"), std::string::npos) << r.out;
}

TEST_F(MapTool, InfoOnTruncatedFilesTellsWhatTheGameLoads)
{
    struct cut {
        off_t size;
        const char* last_complete; // the last section the file still holds in full
        const char* first_short;
    };
    const cut cuts[] = {
        {0, nullptr, "grid"},
        {50000000, nullptr, "grid"},
        {100000000, "grid", "ships"},
        {100000800, "ships", "ship count"},
        {100000804, "ship count", "vantors"},
        {100040804, "vantors", "vantor count"},
        {100040808, "vantor count", "bullets"},
        {100080808, "bullets", "bullet count"},
    };
    std::string path = scratch->path("cut.map");
    for (const cut& c : cuts) {
        SCOPED_TRACE(c.size);
        write_sparse(path, c.size);
        run_result r = run_tool({"info", path});
        EXPECT_EQ(r.code, 1) << r.out;
        if (c.last_complete) {
            EXPECT_NE(r.out.find(std::string(c.last_complete) + " "), std::string::npos);
            std::string line = r.out.substr(r.out.find(std::string("  ") + c.last_complete + " "));
            EXPECT_NE(line.substr(0, line.find('\n')).find("complete"), std::string::npos) << line;
        }
        std::string line = r.out.substr(r.out.find(std::string("  ") + c.first_short + " "));
        line = line.substr(0, line.find('\n'));
        EXPECT_TRUE(line.find("missing") != std::string::npos || line.find("partial") != std::string::npos) << line;
        EXPECT_NE(r.out.find("the game loads only"), std::string::npos);
    }
    write_sparse(path, 100080812 + 100);
    run_result full = run_tool({"info", path});
    EXPECT_EQ(full.code, 0) << full.out;
    EXPECT_NE(full.out.find("100 bytes after the map are never read"), std::string::npos) << full.out;
    EXPECT_EQ(run_tool({"info", scratch->path("no-such.map")}).code, 1);
}

TEST_F(MapTool, InfoWarnsOfWhatTheGameTreatsSurprisingly)
{
    std::string path = scratch->path("odd.map");
    write_sparse(path, 100080812);
    vantor_entity v{1, 0, 100.0f, 100.0f, 0.0f, 0.0f, 10.0f, 10.0f, 2.0f, 1.0f};
    put_bytes(path, map_vantors_at + 40 * 1, &v, sizeof v); // a good one
    vantor_entity odd = v;
    odd.active = 2;
    put_bytes(path, map_vantors_at + 40 * 2, &odd, sizeof odd);
    vantor_entity nan = v;
    nan.x = std::nanf("");
    put_bytes(path, map_vantors_at + 40 * 3, &nan, sizeof nan);
    vantor_entity bad = v;
    bad.hp_max = 0.0f;
    bad.angle = -5.0f;
    bad.y = 12000.0f;
    put_bytes(path, map_vantors_at + 40 * 4, &bad, sizeof bad);
    put_bytes(path, map_vantors_at + 40 * 100, &v, sizeof v);
    int32_t zero = 0;
    put_bytes(path, map_vantor_count_at, &zero, 4);
    run_result r = run_tool({"info", path});
    EXPECT_EQ(r.code, 0) << r.out; // it loads fully, warnings or not
    for (const char* w : {"vantor 2: active 2", "vantor 3: a word that is not a finite number", "vantor 4: hp_max 0",
                          "vantor 4: negative angle", "vantor 4: outside the map", "vantor 100: in play but never used",
                          "stored vantor count 0, but the records give 4", "ship 1: hp_max 0"})
        EXPECT_NE(r.out.find(w), std::string::npos) << w << "\n" << r.out;
    EXPECT_EQ(r.out.find("vantor 1:", r.out.find("warnings")), std::string::npos) << "the good vantor has no warning";
}

TEST_F(MapTool, PreviewColoursKnownPlaces)
{
    // Open everywhere (zeros) but a rock block of 20 x 20 cells at (2000, 3000),
    // and vantor 1 at (7005, 6005).
    std::string path = scratch->path("pv.map");
    write_sparse(path, 100080812);
    std::string rock_row(20, '\1');
    for (int y = 3000; y < 3020; ++y)
        put_bytes(path, static_cast<off_t>(y) * map_size + 2000, rock_row.data(), 20);
    vantor_entity v{1, 1, 7005.0f, 6005.0f, 0.0f, 0.0f, 10.0f, 10.0f, 2.0f, 1.0f};
    put_bytes(path, map_vantors_at + 40, &v, sizeof v);
    std::string png = scratch->path("pv.png");
    ASSERT_EQ(run_tool({"preview", path, "-o", png}).code, 0);
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    std::string error;
    ASSERT_TRUE(read_png(png.c_str(), w, h, rgb, error)) << error;
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 1000);
    // Map row 0 is the picture's bottom row.
    auto colour = [&](int px, int py_from_bottom) {
        const unsigned char* p = &rgb[(static_cast<size_t>(h - 1 - py_from_bottom) * w + px) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(colour(200, 300), 0xffffff); // the rock block
    EXPECT_EQ(colour(201, 301), 0xffffff);
    EXPECT_EQ(colour(202, 300), 0x000000); // open beside it
    EXPECT_EQ(colour(700, 600), 0xff0000); // vantor 1
    EXPECT_EQ(colour(51, 51), 0x0000ff);   // the ship's start
    EXPECT_EQ(colour(411 + 8, 173), 0xffff00); // base 2's ring, 80 cells right of it
    EXPECT_EQ(colour(411, 173), 0x000000);     // and open inside the ring
    EXPECT_EQ(colour(50 + 10, 50), 0xffff00);  // the home base's second ring

    // The default name and another scale.
    ASSERT_EQ(run_tool({"preview", path, "--scale", "100"}).code, 0);
    ASSERT_TRUE(read_png(scratch->path("pv.png").c_str(), w, h, rgb, error)) << error;
    EXPECT_EQ(w, 100);
    EXPECT_EQ(run_tool({"preview", path, "--scale", "0"}).code, 2);
}

// Writes a w x h picture from rows of characters, top row first:
// '#' white, '.' black, 'r' pure red, 'g' mid grey, 'd' dark red.
void picture(const std::string& path, const std::vector<std::string>& rows)
{
    int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<unsigned char> rgb;
    for (const std::string& row : rows)
        for (char c : row) {
            unsigned char p[3] = {0, 0, 0};
            if (c == '#')
                p[0] = p[1] = p[2] = 255;
            else if (c == 'r')
                p[0] = 255;
            else if (c == 'g')
                p[0] = p[1] = p[2] = 200;
            else if (c == 'd')
                p[0] = 120;
            rgb.insert(rgb.end(), p, p + 3);
        }
    std::string error;
    ASSERT_TRUE(write_png(path.c_str(), w, h, rgb.data(), 3 * w, false, error)) << error;
}

TEST_F(MapTool, DrawMakesAMapFromAPicture)
{
    // 20 x 10 pixels: scaled by 500 into 10000 x 5000 cells, centred from y 2500.
    const std::vector<std::string> rows = {
        "####################", //
        "#.........r.......##", //
        "#..................#", //
        "#..................#", //
        "#...######.........#", //
        "#...#gg#r#.........#", //
        "#...######.........#", //
        "#..................#", //
        "#r.d...............#", //
        "####################", //
    };
    std::string png = scratch->path("pic.png"), out = scratch->path("drawn.map");
    picture(png, rows);
    run_result r = run_tool({"draw", png, "-o", out});
    std::string m = bytes_of(out);
    ASSERT_EQ(m.size(), 100080812u) << r.out;
    auto cell = [&](int x, int y) { return static_cast<int>(m[static_cast<size_t>(y) * map_size + x]); };
    EXPECT_EQ(cell(5000, 100), 1);   // below the picture: rock
    EXPECT_EQ(cell(5000, 9900), 1);  // above it
    EXPECT_EQ(cell(250, 2600), 1);   // the picture's bottom-left pixel, white
    EXPECT_EQ(cell(750, 3100), 0);   // the pixel above it, black
    EXPECT_EQ(cell(1750, 3249), 0);  // dark red counts as dark
    EXPECT_EQ(cell(2750, 4750), 1);  // mid grey counts as light
    EXPECT_EQ(cell(9250, 6750), 1);  // the white end of the second row
    // Vantors in reading order from the bottom row: (1, 8), (8, 5), (10, 1).
    const float want[3][2] = {{750.0f, 3250.0f}, {4250.0f, 4750.0f}, {5250.0f, 6750.0f}};
    for (int i = 1; i <= 3; ++i) {
        vantor_entity v;
        std::memcpy(&v, m.data() + map_vantors_at + 40 * i, sizeof v);
        EXPECT_EQ(v.active, 1) << i;
        EXPECT_EQ(v.x, want[i - 1][0]) << i;
        EXPECT_EQ(v.y, want[i - 1][1]) << i;
    }
    int32_t count;
    std::memcpy(&count, m.data() + map_vantor_count_at, 4);
    EXPECT_EQ(count, 3);
    // The start and the bases lie in the rock below the picture, so nothing is in reach.
    EXPECT_EQ(r.code, 3) << r.out;
    for (const char* w : {"the ship's start at (510, 510): ", "base (4118, 1736): ", "vantor 2 at (4250.0, 4750.0): out of"})
        EXPECT_NE(r.out.find(w), std::string::npos) << w << "\n" << r.out;

    run_result carved = run_tool({"draw", png, "-o", out, "--carve"});
    EXPECT_EQ(carved.code, 0) << carved.out;
    m = bytes_of(out);
    std::vector<unsigned char> seen =
        reached_cells(reinterpret_cast<const unsigned char*>(m.data()), map_size, map_size, 510, 510);
    EXPECT_TRUE(seen[static_cast<size_t>(1736) * map_size + 4118]);
    EXPECT_TRUE(reached_near(seen, map_size, map_size, 4250, 4750, 24));
}

TEST_F(MapTool, DrawRefusesMoreThan99Vantors)
{
    std::string png = scratch->path("many.png");
    for (int reds : {100, 400}) {
        picture(png, {std::string(static_cast<std::size_t>(reds), 'r'), std::string(static_cast<std::size_t>(reds), '.')});
        run_result r = run_tool({"draw", png, "-o", scratch->path("many.map")});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("has " + std::to_string(reds) + " pure red pixels"), std::string::npos) << r.out;
        EXPECT_EQ(kind(scratch->path("many.map")), '-');
    }
    EXPECT_EQ(run_tool({"draw", scratch->path("no-such.png"), "-o", scratch->path("many.map")}).code, 1);
}

// A full-size map file of open cells (a sparse file: quick to make).
std::string sparse_map(const std::string& path)
{
    write_sparse(path, static_cast<off_t>(map_file_bytes));
    return path;
}

// A target that is not a regular file is refused by every command that
// writes, before anything is written, and is still there as it was: the
// map commands never put a file in a device's, FIFO's or folder's place.
TEST_F(MapTool, OutputsThatAreNotRegularFilesAreRefused)
{
    const std::string box = scratch->path("special");
    mkdir(box.c_str(), 0755);
    const std::string map = sparse_map(box + "/in.map"), png = box + "/in.png";
    picture(png, {"###", "#r#", "###"});
    ASSERT_EQ(mkfifo((box + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((box + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("fifo", (box + "/to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("nothing-here", (box + "/dangling").c_str()), 0);
    std::vector<std::pair<std::string, std::string>> targets = {
        {"fifo", "not a regular file"},
        {"folder", "is a folder"},
        {"to-fifo", "not a regular file"},
        {"dangling", "a symbolic link to nothing"},
        {"in.map/x", "Not a directory"}, // a file where a folder would be made
    };
    // Only root can make a device node; the node has /dev/null's numbers.
    if (geteuid() == 0 && mknod((box + "/char").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.emplace_back("char", "not a regular file");
    for (const auto& [name, reason] : targets) {
        const std::string target = box + "/" + name;
        const char before = kind(target);
        const std::vector<std::vector<std::string>> commands = {
            {"generate", "-o", target},
            {"draw", png, "-o", target},
            {"preview", map, "-o", target},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " -o " + name);
            run_result r = run_tool(args);
            EXPECT_EQ(r.code, 1) << r.out;
            EXPECT_NE(r.out.find("cannot write " + target + ": " + reason), std::string::npos) << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "refused before any work: " << r.out;
            EXPECT_EQ(kind(target), before);
        }
    }
    EXPECT_EQ(names_in(box + "/folder").size(), 0u);
    // The targets but in.map/x, and the two inputs.
    EXPECT_EQ(names_in(box).size(), targets.size() - 1 + 2) << "no file left beside the targets";
}

// A symbolic link to a regular file is followed: the file it leads to is
// replaced (through a temporary file in that file's folder) and the link stays.
TEST_F(MapTool, ALinkToARegularFileIsWrittenThrough)
{
    const std::string box = scratch->path("links");
    mkdir(box.c_str(), 0755);
    mkdir((box + "/real").c_str(), 0755);
    const std::string map = sparse_map(box + "/in.map");
    { std::ofstream(box + "/real/old.png") << "an old picture"; }
    ASSERT_EQ(symlink("real/old.png", (box + "/link.png").c_str()), 0);
    run_result r = run_tool({"preview", map, "-o", box + "/link.png"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(kind(box + "/link.png"), 'l');
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    std::string error;
    EXPECT_TRUE(read_png((box + "/real/old.png").c_str(), w, h, rgb, error)) << error;
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(names_in(box + "/real").size(), 1u);
    EXPECT_EQ(names_in(box).size(), 3u);
}

// A picture that cannot be written in full (the file size limit standing
// for a full disk) leaves the picture that was there and no temporary file.
TEST_F(MapTool, APreviewThatFailsLeavesTheOldPicture)
{
    const std::string box = scratch->path("preview-fails");
    mkdir(box.c_str(), 0755);
    const std::string map = sparse_map(box + "/in.map"), png = box + "/in.png";
    ASSERT_EQ(run_tool({"preview", map, "-o", png, "--scale", "100"}).code, 0);
    const std::string good = bytes_of(png);
    ASSERT_GT(good.size(), 100u);
    // The small picture fails when its last bytes are written out, the large
    // one inside the PNG encoder; both give the reason.
    const struct {
        const char* scale;
        long limit;
    } cases[] = {{"10", 100}, {"2", 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        run_result r = run_tool({"preview", map, "-o", png, "--scale", c.scale}, c.limit, true);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("cannot write " + png + ": File too large"), std::string::npos) << r.out;
        EXPECT_TRUE(bytes_of(png) == good) << "the old picture";
        EXPECT_EQ(names_in(box).size(), 2u) << "the temporary file is removed";
    }
}

// An output that is an input of the same run (the same path, another name
// through a hard link, or preview's default name) is refused and the input
// left as it was.
TEST_F(MapTool, AnOutputThatIsTheInputIsRefused)
{
    const std::string box = scratch->path("same");
    mkdir(box.c_str(), 0755);
    const std::string map = sparse_map(box + "/m.map");
    const std::string map_named_png = sparse_map(box + "/m.png");
    ASSERT_EQ(link(map.c_str(), (box + "/hard.map").c_str()), 0);
    const std::string pic = box + "/pic.png";
    picture(pic, {"###", "#r#", "###"});
    const std::string pic_bytes = bytes_of(pic);
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{"preview", map, "-o", map}, map},
        {{"preview", map, "-o", box + "/hard.map"}, map},
        {{"preview", map_named_png}, map_named_png},
        {{"draw", pic, "-o", pic}, pic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        run_result r = run_tool(c.args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("the same file as the input"), std::string::npos) << r.out;
    }
    struct stat st;
    ASSERT_EQ(stat(map.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(map_file_bytes));
    ASSERT_EQ(stat(map_named_png.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(map_file_bytes));
    EXPECT_EQ(bytes_of(pic), pic_bytes);
    EXPECT_EQ(names_in(box).size(), 4u);
}

// SIGINT or SIGTERM while the map is being written: the old map stays, the
// temporary file goes, and the run ends by that signal.
TEST_F(MapTool, AnInterruptedGenerationLeavesNoTemporaryFile)
{
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::string box = scratch->path("interrupted-" + std::to_string(sig));
        mkdir(box.c_str(), 0755);
        const std::string target = box + "/0.map";
        { std::ofstream(target) << "the old map"; }
        child_run run;
        ASSERT_TRUE(start_tool({VANTOR_MAP_TOOL, "generate", "-o", target}, "/dev/null", "/dev/null", run));
        // Signalled as soon as the temporary file is there.
        bool seen = false;
        for (int tries = 0; tries < 200000 && !seen; ++tries) {
            seen = names_in(box).size() > 1;
            if (!seen)
                usleep(100);
        }
        kill(static_cast<pid_t>(run.pid), sig);
        wait_tool(run, 120);
        EXPECT_TRUE(seen) << "the temporary file never appeared";
        EXPECT_TRUE(!run.timed_out && WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig) << run.status;
        EXPECT_EQ(bytes_of(target), "the old map");
        EXPECT_EQ(names_in(box).size(), 1u) << "the temporary file is removed";
    }
}

// A FIFO (or another file that is not a regular file) given to read is
// reported at once as not a regular file, as a missing file is: no command waits for a writer.
TEST_F(MapTool, AFifoToReadIsNotWaitedOn)
{
    const std::string fifo = scratch->path("read.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"info", fifo},
        {"preview", fifo, "-o", scratch->path("fifo.png")},
        {"draw", fifo, "-o", scratch->path("fifo.map")},
        {"info", "/dev/zero"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        run_result r = run_tool(args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(args[1]), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
    }
    EXPECT_EQ(kind(scratch->path("fifo.png")), '-');
    EXPECT_EQ(kind(scratch->path("fifo.map")), '-');
}

// A report that cannot be written to stdout (a full device, a closed
// descriptor) is an error: one line on stderr and exit 2, whatever the command.
TEST_F(MapTool, AReportThatCannotBeWrittenExits2)
{
    const std::string map = sparse_map(scratch->path("report.map"));
    const std::vector<std::vector<std::string>> commands = {
        {"info", map},
        {"info", scratch->path("no-such.map")}, // its report (exit 1 when written) is on stdout too
        {"--help"},
        {"preview", map, "-o", scratch->path("report.png"), "--scale", "100"},
    };
    for (const auto& args : commands)
        for (stdout_to where : {stdout_to::full, stdout_to::closed}) {
            SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : "") + (where == stdout_to::full ? " >/dev/full" : " >&-"));
            run_result r = run_tool(args, 0, false, where);
            EXPECT_EQ(r.code, 2) << r.out;
            EXPECT_EQ(r.out.rfind("vantor-map: cannot write to standard output: ", 0), 0u) << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        }
    EXPECT_EQ(run_tool({"info", map}).code, 0) << "written, the report keeps its exit code";
}

// One rule for bad arguments: exit 2 and one line on stderr naming the
// argument, before any work (a generation would print its stages first),
// nothing written and no folder made.
TEST_F(MapTool, BadArgumentsExit2WithOneLineNamingThem)
{
    const std::string out = scratch->path("bad-args.map");
    const std::string new_folder = scratch->path("bad-args-folder");
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"generate", "--vantors", "100"}, "--vantors"},
        {{"generate", "--vantors", "0"}, "--vantors"},
        {{"generate", "--threads", "65"}, "--threads"},
        {{"generate", "--threads", "0"}, "--threads"},
        {{"generate", "--seed", " 5"}, "--seed"},
        {{"generate", "--seed", "+5"}, "--seed"},
        {{"generate", "--seed", "5 "}, "--seed"},
        {{"generate", "--seed", "18446744073709551616"}, "--seed"},
        {{"generate", "--seed"}, "--seed"},
        {{"generate", "--bogus"}, "--bogus"},
        {{"generate", "stray"}, "stray"},
        {{"preview", out, "--scale", "0"}, "--scale"},
        {{"preview", out, "--scale", "10001"}, "--scale"},
        {{"info"}, "info"},
        {{"info", out, "-o", "x"}, "-o"},
        {{"frobnicate"}, "frobnicate"},
        {{"generate", "-o", ""}, "-o '': no file name"},
        {{"generate", "-o", new_folder + "/"}, "no file name"},
        {{"generate", "-o", new_folder + "/deeper/."}, "no file name"},
        {{"generate", "-o", new_folder + "/.."}, "no file name"},
        {{"draw", out, "-o", new_folder + "/"}, "no file name"},
        {{"preview", out, "-o", ""}, "-o '': no file name"},
        {{"generate", "-o", "-"}, "-o '-': writes a file, not standard output"},
        {{"preview", out, "-o", "-"}, "-o '-': writes a file, not standard output"},
        {{"draw", out, "-o", "-"}, "-o '-': writes a file, not standard output"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        if (args[0] == "generate" && std::find(args.begin(), args.end(), "-o") == args.end())
            args.insert(args.end(), {"-o", out});
        std::string shown;
        for (const std::string& a : args)
            shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        run_result r = run_tool(args);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_EQ(r.out.rfind("vantor-map: ", 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
        EXPECT_EQ(kind(out), '-');
        EXPECT_EQ(kind(new_folder), '-');
        EXPECT_EQ(kind("-"), '-') << "a file named - where the tool ran";
    }
    EXPECT_EQ(run_tool({"generate", "--seed", "0", "--threads", "1", "-o", out}).code, 0);
}

// draw keeps a map as it is drawn, but a picture with no vantor is refused as
// generate refuses 0 vantors, and an open edge is warned of and not called playable.
TEST_F(MapTool, DrawRefusesNoVantorAndWarnsOfAnOpenEdge)
{
    const std::string png = scratch->path("dark.png"), out = scratch->path("dark.map");
    picture(png, {"."});
    run_result none = run_tool({"draw", png, "-o", out});
    EXPECT_EQ(none.code, 1) << none.out;
    EXPECT_NE(none.out.find("no pure red pixel"), std::string::npos) << none.out;
    EXPECT_EQ(kind(out), '-');

    picture(png, {"r"}); // one vantor in a grid open everywhere
    run_result open = run_tool({"draw", png, "-o", out});
    EXPECT_EQ(open.code, 3) << open.out;
    EXPECT_NE(open.out.find("the grid's edge: 39996 open cells"), std::string::npos) << open.out;
    EXPECT_EQ(bytes_of(out).size(), map_file_bytes) << "written as drawn";

    picture(png, {"#####", "#...#", "#.r.#", "#...#", "#####"});
    run_result closed = run_tool({"draw", png, "-o", out, "--carve"});
    EXPECT_EQ(closed.code, 0) << closed.out;
    EXPECT_EQ(closed.out.find("edge"), std::string::npos) << closed.out;
}

} // namespace
