// Damaged map files, each made here from the generated map and replayed for
// 2,000 frame steps by vantor-replay (the sanitized one in the sanitized
// tree): it must exit 0 having run every step, with no sanitizer report, and
// must report a short file as short. A hang runs into the test's timeout.
#include "tests/common/child.h"
#include "tests/common/file_bytes.h"
#include "world/entity.h"
#include "world/map.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The three stored tables as they lie in the file after the grid.
struct map_tables {
    ship_entity ships[20];
    int32_t ship_count;
    vantor_entity vantors[1000];
    int32_t vantor_count;
    bullet_entity bullets[1000];
    int32_t bullet_count;
};
static_assert(sizeof(map_tables) == map_file_bytes - map_ships_at, "the tables as the file holds them");

constexpr int replay_steps = 2000;

// Thrust, both turns and fire, and a new game half way, which reads the
// damaged file a second time.
const char* key_script = "1 2000 x\n"
                         "1 300 z\n"
                         "200 400 comma\n"
                         "350 600 period\n"
                         "800 900 z comma\n"
                         "1000 1000 f2\n"
                         "1200 1500 z period\n";

using patch_fn = void (*)(map_tables&);

struct damage_case {
    std::string name;
    long long keep;       // bytes of the generated map kept (-1 all); a size past
                          // the end grows the file with a hole
    bool all_ff;          // every byte 0xFF instead of the generated map
    patch_fn patch;       // changes to the tables, or null
    int open_x, open_y;   // a grid cell made open for the patch, or -1
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const damage_case& d, std::ostream* os) { *os << d.name; }

// Every ship, vantor 1 to 99 and bullet 1 to 999 in play, the bullets with
// both kinds of flags, so whatever the tables hold reaches every pass.
void all_in_play(map_tables& t)
{
    for (ship_entity& s : t.ships)
        s.active = 1;
    for (int i = 1; i < 100; ++i)
        t.vantors[i].active = 1;
    for (int i = 1; i < 1000; ++i) {
        bullet_entity& b = t.bullets[i];
        b.active = 1;
        b.from_player = i & 1;
        b.owner = (i & 2) ? i % 20 : 0;
    }
}

// Vantor 1 and ships 0 and 2 in the first view, so their bodies, barrels and
// bars are drawn with the values under test.
void in_view(map_tables& t)
{
    t.vantors[1].x = 560;
    t.vantors[1].y = 540;
    t.ships[0].x = 600;
    t.ships[0].y = 470;
    t.ships[2].x = 480;
    t.ships[2].y = 560;
}

// Every float word of every ship, vantor and bullet record set to the one
// value (NaN, +inf, -inf, 1e30, -1e30 in turn), everything in play.
template <int Which> void every_float(map_tables& t)
{
    static const float values[5] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1e30f, -1e30f};
    const float v = values[Which];
    all_in_play(t);
    for (ship_entity& s : t.ships)
        s.x = s.y = s.angle = s.vx = s.vy = s.spare7 = s.hp = s.hp_max = v;
    for (vantor_entity& e : t.vantors)
        e.x = e.y = e.angle = e.spare5 = e.hp = e.hp_max = e.spare8 = e.spare9 = v;
    for (bullet_entity& b : t.bullets)
        b.x = b.y = b.angle = b.vx = b.vy = b.damage = v;
}

void hp_max_zero(map_tables& t)
{
    all_in_play(t);
    in_view(t);
    for (ship_entity& s : t.ships) {
        s.hp = 5;
        s.hp_max = 0;
    }
    for (vantor_entity& e : t.vantors) {
        e.hp = 5;
        e.hp_max = 0;
    }
}

void negative_angles(map_tables& t)
{
    all_in_play(t);
    in_view(t);
    for (int i = 0; i < 20; ++i)
        t.ships[i].angle = -(static_cast<float>(i) * 7.3f + 0.5f);
    t.ships[1].angle = -2.5f;
    for (int i = 0; i < 1000; ++i) {
        t.vantors[i].angle = -(static_cast<float>(i) * 7.3f + 0.5f);
        t.bullets[i].angle = -static_cast<float>(i);
    }
}

void huge_angles(map_tables& t)
{
    static const float values[8] = {1e30f, -1e30f, 3e9f, -3e9f, 2147483648.0f, -2147483904.0f, FLT_MAX, -FLT_MAX};
    all_in_play(t);
    in_view(t);
    for (int i = 0; i < 20; ++i)
        t.ships[i].angle = values[i % 8];
    for (int i = 0; i < 1000; ++i)
        t.vantors[i].angle = t.bullets[i].angle = values[i % 8];
}

void active_two(map_tables& t)
{
    for (ship_entity& s : t.ships)
        s.active = 2;
    for (vantor_entity& e : t.vantors)
        e.active = 2;
    for (bullet_entity& b : t.bullets)
        b.active = 2;
}

void counts_huge(map_tables& t) { t.ship_count = t.vantor_count = t.bullet_count = INT_MAX; }

void counts_negative(map_tables& t)
{
    t.ship_count = INT_MIN;
    t.vantor_count = -1;
    t.bullet_count = -999;
}

void ship_velocity(map_tables& t)
{
    t.ships[1].vx = 1e30f;
    t.ships[1].vy = -1e30f;
}

// Bullets 1 to 999 standing still on one open cell near the start, flagged
// for all three sweeps: every bullet's call sweeps all 999 for 2,000 frames.
void bullets_at_one_point(map_tables& t)
{
    for (int i = 1; i < 1000; ++i)
        t.bullets[i] = bullet_entity{1, i, 560.5f, 520.5f, 0.0f, 0.0f, 0.0f, 2.0f, 1, 1};
}

std::vector<damage_case> all_cases()
{
    std::vector<damage_case> c;
    c.push_back({"Empty", 0, false, nullptr, -1, -1});
    c.push_back({"OneByte", 1, false, nullptr, -1, -1});
    const long long bounds[] = {map_ships_at,        map_ship_count_at,  map_vantors_at, map_vantor_count_at,
                                map_bullets_at,      map_bullet_count_at, map_file_bytes};
    for (long long b : bounds) {
        c.push_back({"Cut" + std::to_string(b) + "Less1", b - 1, false, nullptr, -1, -1});
        c.push_back({"Cut" + std::to_string(b), b, false, nullptr, -1, -1});
        c.push_back({"Cut" + std::to_string(b) + "More1", b + 1, false, nullptr, -1, -1});
    }
    c.push_back({"Grown200MB", 200000000, false, nullptr, -1, -1});
    c.push_back({"AllBytesFF", 0, true, nullptr, -1, -1});
    c.push_back({"EveryFloatNaN", -1, false, every_float<0>, -1, -1});
    c.push_back({"EveryFloatPlusInf", -1, false, every_float<1>, -1, -1});
    c.push_back({"EveryFloatMinusInf", -1, false, every_float<2>, -1, -1});
    c.push_back({"EveryFloat1e30", -1, false, every_float<3>, -1, -1});
    c.push_back({"EveryFloatMinus1e30", -1, false, every_float<4>, -1, -1});
    c.push_back({"HpMaxZeroHp5", -1, false, hp_max_zero, -1, -1});
    c.push_back({"NegativeAngles", -1, false, negative_angles, -1, -1});
    c.push_back({"HugeAngles", -1, false, huge_angles, -1, -1});
    c.push_back({"ActiveTwoEverywhere", -1, false, active_two, -1, -1});
    c.push_back({"CountsHuge", -1, false, counts_huge, -1, -1});
    c.push_back({"CountsNegative", -1, false, counts_negative, -1, -1});
    c.push_back({"Ship1Velocity1e30", -1, false, ship_velocity, -1, -1});
    c.push_back({"Bullets999AtOnePoint", -1, false, bullets_at_one_point, 560, 520});
    return c;
}

// Copies the first n bytes of one open file into another.
bool copy_prefix(int from, int to, long long n)
{
    loff_t in = 0, out = 0;
    while (n > 0) {
        ssize_t got = copy_file_range(from, &in, to, &out, static_cast<size_t>(n), 0);
        if (got <= 0)
            return false;
        n -= got;
    }
    return true;
}

// Writes the damaged file of case d at path; false on any failure.
bool make_damaged(const damage_case& d, const std::string& path)
{
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return false;
    bool ok = true;
    if (d.all_ff) {
        std::vector<unsigned char> ff(1 << 20, 0xFF);
        for (long long left = map_file_bytes; ok && left > 0;) {
            size_t n = left < static_cast<long long>(ff.size()) ? static_cast<size_t>(left) : ff.size();
            ok = write(out, ff.data(), n) == static_cast<ssize_t>(n);
            left -= static_cast<long long>(n);
        }
    } else {
        int in = open(VANTOR_GENERATED_MAP, O_RDONLY);
        struct stat st;
        ok = in >= 0 && fstat(in, &st) == 0 && st.st_size == static_cast<off_t>(map_file_bytes);
        long long keep = d.keep < 0 ? static_cast<long long>(map_file_bytes) : d.keep;
        if (keep > static_cast<long long>(map_file_bytes))
            keep = map_file_bytes;
        ok = ok && copy_prefix(in, out, keep);
        if (ok && d.patch) {
            map_tables t;
            ok = pread(in, &t, sizeof t, map_ships_at) == static_cast<ssize_t>(sizeof t);
            d.patch(t);
            ok = ok && pwrite(out, &t, sizeof t, map_ships_at) == static_cast<ssize_t>(sizeof t);
        }
        if (ok && d.open_x >= 0) {
            unsigned char open_cell = 0;
            off_t at = d.open_x + static_cast<off_t>(d.open_y) * map_size;
            ok = pwrite(out, &open_cell, 1, at) == 1;
        }
        if (in >= 0)
            close(in);
    }
    if (ok && d.keep > static_cast<long long>(map_file_bytes))
        ok = ftruncate(out, d.keep) == 0;
    return close(out) == 0 && ok;
}

std::string last_line(const std::string& text)
{
    std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

struct DamagedMap : ::testing::TestWithParam<damage_case> {
    std::string dir;

    void SetUp() override
    {
        dir = std::string(VANTOR_ROBUST_WORK) + "/damaged-" + GetParam().name;
        mkdir(VANTOR_ROBUST_WORK, 0755);
        mkdir(dir.c_str(), 0755);
    }
    void TearDown() override
    {
        for (const char* f : {"/map", "/keys", "/trace", "/stderr"})
            unlink((dir + f).c_str());
        rmdir(dir.c_str());
    }
};

TEST_P(DamagedMap, ReplaysTwoThousandStepsCleanly)
{
    const damage_case& d = GetParam();
    const std::string map = dir + "/map", keys = dir + "/keys", trace = dir + "/trace", err = dir + "/stderr";
    ASSERT_TRUE(make_damaged(d, map)) << "cannot make " << map << " from " << VANTOR_GENERATED_MAP;
    {
        FILE* k = std::fopen(keys.c_str(), "w");
        ASSERT_TRUE(k);
        std::fputs(key_script, k);
        std::fclose(k);
    }
    struct stat st;
    ASSERT_EQ(stat(map.c_str(), &st), 0);
    const long long size = st.st_size;

    child_run run;
    ASSERT_TRUE(start_tool({VANTOR_REPLAY, "--map", map, "--frames", std::to_string(replay_steps), "--keys", keys,
                             "--trace", trace},
                            "/dev/null", err, run));
    wait_tool(run, 240);
    unlink(map.c_str());

    const std::string errors = bytes_of(err);
    EXPECT_FALSE(run.timed_out) << "no end after 240 s: a hang";
    EXPECT_TRUE(exited_zero(run)) << "status " << run.status << "\n" << errors;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;

    const std::string steps = bytes_of(trace);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), '\n'), replay_steps);
    const std::string last = last_line(steps);
    EXPECT_NE(last.find("\"step\":" + std::to_string(replay_steps) + ","), std::string::npos) << last;

    const std::string short_report = "short: " + std::to_string(size) + " of 100,080,812 bytes";
    if (size < static_cast<long long>(map_file_bytes))
        EXPECT_NE(errors.find(short_report), std::string::npos) << errors;
    else
        EXPECT_EQ(errors.find("vantor: map"), std::string::npos) << errors;

    std::printf("outcome %s (%lld bytes): %s\n", d.name.c_str(), size, last.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedMap, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<damage_case>& p) { return p.param.name; });

} // namespace
