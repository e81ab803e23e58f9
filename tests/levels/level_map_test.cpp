// A level's map: the same bytes for one thread and for eight, rock outside
// its rectangle, the start open, the vantors the recipe asks for inside it;
// the recipes' checks; the lines a recording names its level by; the proven
// runs as the tree holds them.
#include "levels/levels.h"

#include "common/tables_image.h"
#include "generator/cave.h"
#include "generator/map_file.h"
#include "version.h"
#include "world/map.h"
#include "world/tables.h"

#include "tests/common/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds each level twice, compares the two grids and the tables each build leaves behind, then
// reads the grid and the vantor and ship records to hold them against the recipe. make_level_map
// writes into a grid its caller owns and also into global tables, so reset_tables comes before
// each build that is compared, and the table checks must follow the build. The remaining tests
// build no map: they cover recipe checking, refused level numbers, the head line of a recording,
// and the stored runs with their pars.
void no_stage(const char*) {}

// The parameter is a level's number, counted from 1, while level_recipes is indexed from 0; hence
// the n - 1 in the lookups.
struct LevelMapTest : ::testing::TestWithParam<int> {};

TEST_P(LevelMapTest, SameForAnyThreadsAndInsideItsRectangle)
{
    const int n = GetParam();
    const level_recipe& r = level_recipes[n - 1];
    // The first grid is left unset and the second is filled with 7, so a cell the second build
    // skipped would keep its 7 and differ from what the first build wrote there.
    std::unique_ptr<unsigned char[]> one(new unsigned char[map_cells]), eight(new unsigned char[map_cells]);
    std::memset(eight.get(), 7, map_cells); // every cell must be written
    std::string error;
    reset_tables(); // the bases, which a map does not hold, alike in both
    ASSERT_TRUE(make_level_map(n, one.get(), 1, no_stage, error)) << error;
    // This has to be a copy, as the second build writes the same global tables again.
    const std::vector<unsigned char> tables_one = tables_image();
    // Without this second reset, entries left by the first build could hide ones that the second
    // failed to make.
    reset_tables();
    ASSERT_TRUE(make_level_map(n, eight.get(), 8, no_stage, error)) << error;
    EXPECT_EQ(std::memcmp(one.get(), eight.get(), map_cells), 0) << "level " << n << ": the grids differ";
    // Compared as a bool so that a failure prints one line and not two whole table images.
    EXPECT_TRUE(tables_image() == tables_one) << "level " << n << ": the tables differ";

    long long rock_outside = 0, outside = 0, open_inside = 0;
    for (int y = 0; y < map_size; ++y) {
        const unsigned char* row = one.get() + static_cast<std::size_t>(y) * map_size;
        // The rectangle is half open: with y0 = 0 and h = 900 the rows 0 to 899 are inside and row
        // 900 is outside.
        const bool row_in = y >= r.y0 && y < r.y0 + r.h;
        for (int x = 0; x < map_size; ++x) {
            const bool in = row_in && x >= r.x0 && x < r.x0 + r.w;
            if (in) {
                open_inside += row[x] == 0;
            } else {
                ++outside;
                // Only the value 1 counts as rock, so any other value outside the rectangle, not
                // just an open 0, leaves this count short of outside.
                rock_outside += row[x] == 1;
            }
        }
    }
    EXPECT_EQ(rock_outside, outside) << "level " << n << ": open cells outside its rectangle";
    EXPECT_GT(open_inside, 0);
    // The ship's start has the clearance the ship needs.
    for (int dy = -ship_clearance; dy <= ship_clearance; ++dy)
        for (int dx = -ship_clearance; dx <= ship_clearance; ++dx)
            ASSERT_EQ(one[static_cast<std::size_t>(start_y + dy) * map_size + start_x + dx], 0)
                << "level " << n << ": rock near the start at (" << start_x + dx << ", " << start_y + dy << ")";
    // vantor_count is read after this call so that it reflects the tables of the eight-thread
    // build, the last one made.
    count_vantors();
    EXPECT_EQ(vantor_count, r.vantors);
    // Vantors are expected in slots 1 to r.vantors without a gap; slot 0 is not looked at.
    for (int i = 1; i <= r.vantors; ++i) {
        const vantor_entity& v = vantors[i];
        EXPECT_EQ(v.active, 1);
        EXPECT_TRUE(v.x > r.x0 && v.x < r.x0 + r.w && v.y > r.y0 && v.y < r.y0 + r.h)
            << "level " << n << ": vantor " << i << " at (" << v.x << ", " << v.y << ")";
        // The casts cut the position down to its cell, so x = 900.5 is looked up in column 900.
        EXPECT_EQ(one[static_cast<std::size_t>(v.y) * map_size + static_cast<std::size_t>(v.x)], 0)
            << "level " << n << ": vantor " << i << " in rock";
        // Out of the home base's chamber at the least (farther on a level with room).
        const float dx = v.x - static_cast<float>(home_x), dy = v.y - static_cast<float>(home_y);
        // Squared distances are compared, which needs no root; a vantor exactly base_room away
        // fails too.
        EXPECT_GT(dx * dx + dy * dy, static_cast<float>(base_room * base_room))
            << "level " << n << ": vantor " << i << " in the home base's chamber";
    }
    EXPECT_EQ(ships[1].x, ship_start_x);
    EXPECT_EQ(ships[1].y, ship_start_y);
}

// Range leaves out its end, so the + 1 is what brings the last level in.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelMapTest, ::testing::Range(1, level_count + 1));

TEST(LevelRecipes, EveryRecipeIsAccepted)
{
    for (int n = 1; n <= level_count; ++n) {
        std::string error;
        EXPECT_TRUE(check_recipe(level_recipes[n - 1], error)) << "level " << n << ": " << error;
    }
}

TEST(LevelRecipes, BadRecipesAreRefusedWithTheirReason)
{
    const level_recipe good{"Test", 5, 0, 0, 1200, 900, 3, 1, {{900, 500, 10}}};
    std::string error;
    // The unchanged recipe must pass first; otherwise a case below could be refused for something
    // other than its own change.
    ASSERT_TRUE(check_recipe(good, error)) << error;
    struct {
        const char* what;
        void (*change)(level_recipe&);
        const char* reason; // a part of the error
    } cases[] = {
        {"no name", [](level_recipe& r) { r.name = ""; }, "1 to 24 characters"},
        {"a name too long", [](level_recipe& r) { r.name = "Twenty-five characters..."; }, "1 to 24 characters"},
        {"a quote in the name", [](level_recipe& r) { r.name = "The \"Cave\""; }, "printable ASCII"},
        {"a tab in the name", [](level_recipe& r) { r.name = "A\tB"; }, "printable ASCII"},
        {"a rectangle past the grid's right edge", [](level_recipe& r) { r.x0 = 9000; }, "not inside the grid"},
        {"a rectangle wider than the grid", [](level_recipe& r) { r.w = 10001; }, "not inside the grid"},
        {"a rectangle of no height", [](level_recipe& r) { r.h = 0; }, "not inside the grid"},
        {"a negative corner", [](level_recipe& r) { r.y0 = -1; }, "not inside the grid"},
        {"100 vantors", [](level_recipe& r) { r.vantors = 100; }, "not 0 to 99"},
        {"-1 vantors", [](level_recipe& r) { r.vantors = -1; }, "not 0 to 99"},
        {"nine bases", [](level_recipe& r) { r.base_count = 9; }, "not 0 to 8"},
        {"a base of 0 hit points", [](level_recipe& r) { r.bases[0].hp = 0; }, "hit points"},
        {"a base whose chamber crosses the edge", [](level_recipe& r) { r.bases[0].x = 1100; }, "(1100, 500)"},
        {"a start outside the rectangle", [](level_recipe& r) { r.x0 = 500; }, "(510, 510)"},
        {"the start's chamber crossing the bottom", [](level_recipe& r) { r.y0 = 420; }, "(510, 510)"},
    };
    // Each case breaks one rule. Two go by distance to an edge: a base at x = 1100 has 100 columns
    // left before the edge at 1200, and with y0 = 420 the start at y = 510 has 90 rows below it,
    // both too few for a chamber.
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the changes from piling up.
        level_recipe r = good;
        c.change(r);
        // Cleared so that a reason left by the case before cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(check_recipe(r, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(LevelRecipes, ALevelThatDoesNotExistIsNamed)
{
    std::unique_ptr<unsigned char[]> grid(new unsigned char[16]); // never written
    // These are the numbers just past either end of the valid range, and a negative one. The tiny
    // grid is enough only because the refusal comes before any cell is written.
    for (int n : {0, -1, level_count + 1}) {
        std::string error;
        EXPECT_FALSE(make_level_map(n, grid.get(), 1, no_stage, error));
        EXPECT_EQ(error, no_such_level(n));
        EXPECT_EQ(level_run(n), nullptr);
        EXPECT_EQ(level_par(n), -1);
    }
    // The loop compares the error with the same function's own result, so this literal is what
    // pins the wording.
    EXPECT_EQ(no_such_level(31), "no level 31: the levels are 1 to " + std::to_string(level_count));
}

TEST(LevelRecordings, TheFirstLineNamesTheLevelAndItsDigest)
{
    const std::string head = level_recording_head(7, "0123456789abcdef", "level-07.keys");
    EXPECT_EQ(head, std::string("# vantor ") + VANTOR_VERSION +
                        ": the keys of each frame step of a game on level 7, digest 0123456789abcdef\n"
                        "# vantor-replay --level 7 --keys level-07.keys --frames N replays it, N the steps below\n");
    std::string digest;
    // The head is two lines long, and the reader is given the first without its newline.
    EXPECT_EQ(recording_level(head.substr(0, head.find('\n')), digest), 7);
    EXPECT_EQ(digest, "0123456789abcdef");
    struct {
        const char* line;
        int level;
        const char* digest;
    } cases[] = {
        {"# vantor 1.0.0: the keys of each frame step of a game on map/0.map", 0, ""},
        {"# vantor 1.0.0: the keys of each frame step of a game on level 12, digest 00ff", 12, "00ff"},
        {"# vantor 1.0.0: the keys of each frame step of a game on level 31, digest x", 31, "x"},
        {"# vantor 1.0.0: the keys of each frame step of a game on level 0, digest 00ff", 0, ""},
        {"# vantor 1.0.0: the keys of each frame step of a game on level 07, digest 00ff", 0, ""},
        {"# vantor 1.0.0: the keys of each frame step of a game on level 7", 0, ""},
        {"# vantor 1.0.0: the keys of each frame step of a game on level seven, digest 00ff", 0, ""},
        {"# someone: a game on level 3, digest 00ff", 0, ""},
        {"", 0, ""},
    };
    // A result of 0 means that the line names no level. A leading zero (07), a word, level 0 or a
    // missing digest all give 0, while the digest's length is not checked: "x" is accepted.
    for (const auto& c : cases) {
        // Emptied first, so a refused line must also leave the digest untouched to match the
        // expected "".
        digest.clear();
        EXPECT_EQ(recording_level(c.line, digest), c.level) << c.line;
        EXPECT_EQ(digest, c.digest) << c.line;
    }
}

TEST(LevelRuns, EachRunIsItsFileAndItsParItsLastLine)
{
    for (int n = 1; n <= level_count; ++n) {
        char name[64];
        // The number is padded to two digits: level 7 is looked up as 07.keys.
        std::snprintf(name, sizeof name, "%s/levels/runs/%02d.keys", VANTOR_SOURCE_DIR, n);
        const std::string file = bytes_of(name);
        const char* run = level_run(n);
        // An empty result stands for a level without a run, which must then have no text and a par
        // of -1.
        if (file.empty()) {
            EXPECT_EQ(run, nullptr) << "level " << n;
            EXPECT_EQ(level_par(n), -1) << "level " << n;
            continue;
        }
        ASSERT_NE(run, nullptr) << "level " << n;
        EXPECT_EQ(std::string(run), file) << "level " << n;
        // Trailing newlines are skipped before the last line is cut out. For "1 30 z\n# 30
        // steps\n" end is 16 and begin is 6, so the 10 characters from 7 on give "# 30 steps". If
        // there is no earlier newline, begin is npos and end - begin wraps around to end + 1, the
        // length of the whole line.
        const std::size_t end = file.find_last_not_of('\n');
        const std::size_t begin = file.rfind('\n', end);
        const std::string last = file.substr(begin == std::string::npos ? 0 : begin + 1, end - begin);
        long long par = -1;
        char tail[8] = {};
        // Both fields must be read; %7s leaves room for the terminating zero in tail's 8 bytes,
        // and a longer word than "steps" fails the comparison below.
        ASSERT_EQ(std::sscanf(last.c_str(), "# %lld %7s", &par, tail), 2) << "level " << n << ": " << last;
        EXPECT_EQ(std::string(tail), "steps");
        EXPECT_EQ(level_par(n), par) << "level " << n;
    }
}

} // namespace
