// The cave generator on a 2000 x 2000 grid, checked cell by cell by the
// independent reach check: chambers open, outer cells rock, every site and
// vantor reachable with room for the ship, the same cave for the same seed
// whatever the threads, another cave for another seed.
#include "reach_check.h"
#include "generator/cave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds caves through the generator's own stages and judges the finished cells. make_map passes
// one grid and one reach map through build_cave, find_reach, carve_passages and place_vantors, in
// that order, since the later stages use what the earlier ones left. The tests check reachability,
// spread, repeatability across thread counts, and the joining of two isolated chambers. Cells are
// stored row by row, 0 open and 1 rock.
constexpr int side = 2000;
const cave_site sites[5] = {{310, 310, 96}, {300, 300, 96}, {1200, 500, 96}, {1700, 1400, 96}, {600, 1650, 96}};

struct small_map {
    std::vector<unsigned char> cells;
    std::vector<cell_pos> vantors;
    int carved = 0;
};

// The whole generation as `generate` runs it, on the small grid.
small_map make_map(uint64_t seed, int threads, int k)
{
    small_map m;
    // The fill of 7 is neither open nor rock, so a cell the generator never writes fails the later
    // check that each is at most 1.
    m.cells.assign(static_cast<size_t>(side) * side, 7);
    build_cave(m.cells.data(), side, side, seed, sites, 5, threads);
    reach_map reach;
    find_reach(m.cells.data(), side, side, sites[0].x, sites[0].y, reach, threads);
    reach_target targets[5];
    for (int s = 0; s < 5; ++s)
        targets[s] = reach_target{sites[s].x, sites[s].y, 0};
    m.carved = carve_passages(m.cells.data(), side, side, sites[0].x, sites[0].y, targets, 5, reach, threads);
    // place_vantors writes into this buffer, so it needs k entries beforehand; the second resize
    // keeps just the count returned, which the tests compare with the request.
    m.vantors.resize(k);
    m.vantors.resize(place_vantors(m.cells.data(), side, side, reach, seed, k, 300, 300, 400, m.vantors.data()));
    return m;
}

bool rock(const small_map& m, int x, int y) { return m.cells[static_cast<size_t>(y) * side + x] == 1; }

TEST(Cave, EverySiteAndVantorIsReachableWithRoomForTheShip)
{
    for (uint64_t seed : {1u, 2u, 77u}) {
        SCOPED_TRACE(seed);
        small_map m = make_map(seed, 2, 30);
        ASSERT_EQ(m.vantors.size(), 30u);
        long long open = 0;
        for (unsigned char c : m.cells) {
            ASSERT_LE(c, 1);
            open += c == 0;
        }
        // Caves, not solid rock nor one big hall.
        EXPECT_GT(open, static_cast<long long>(side) * side / 5);
        EXPECT_LT(open, static_cast<long long>(side) * side * 7 / 10);
        for (int i = 0; i < side; ++i) {
            ASSERT_TRUE(rock(m, i, 0) && rock(m, i, side - 1) && rock(m, 0, i) && rock(m, side - 1, i)) << i;
        }
        // Worked out from the finished cells alone, without the reach map that guided carving and
        // placing, so a mistake in that map cannot hide itself.
        std::vector<unsigned char> seen = reached_cells(m.cells.data(), side, side, sites[0].x, sites[0].y);
        for (const cave_site& s : sites) {
            for (int y = s.y - 80; y <= s.y + 80; ++y)
                for (int x = s.x - 80; x <= s.x + 80; ++x)
                    if ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) <= 80 * 80) {
                        ASSERT_FALSE(rock(m, x, y)) << "ring of (" << s.x << ", " << s.y << ") at " << x << ", " << y;
                    }
            EXPECT_TRUE(seen[static_cast<size_t>(s.y) * side + s.x]) << s.x << ", " << s.y;
        }
        for (const cell_pos& v : m.vantors) {
            EXPECT_FALSE(rock(m, v.x, v.y));
            // An open cell lies off the rock border checked above, so its four neighbours are
            // inside the grid.
            EXPECT_TRUE(rock(m, v.x + 1, v.y) || rock(m, v.x - 1, v.y) || rock(m, v.x, v.y + 1) || rock(m, v.x, v.y - 1))
                << v.x << ", " << v.y << " has no rock beside it";
            // Measured from the cell's centre against the 300, 300 and 400 that make_map gives
            // place_vantors; change them together.
            double dx = v.x + 0.5 - 300, dy = v.y + 0.5 - 300;
            EXPECT_GT(dx * dx + dy * dy, 400.0 * 400.0);
            EXPECT_TRUE(reached_near(seen, side, side, v.x, v.y, vantor_reach)) << v.x << ", " << v.y;
        }
    }
}

TEST(Cave, VantorsAreSpreadOverTheMap)
{
    small_map m = make_map(5, 2, 16);
    ASSERT_EQ(m.vantors.size(), 16u);
    // Every quarter of the grid gets some, and no two sit close together.
    int quarter[4] = {};
    // The index runs from 0 to 3: cell (1200, 300) gives 1 + 0 = 1, cell (300, 1500) gives 0 + 2 =
    // 2.
    for (const cell_pos& v : m.vantors)
        ++quarter[(v.x >= side / 2) + 2 * (v.y >= side / 2)];
    for (int q : quarter)
        EXPECT_GE(q, 1);
    for (size_t a = 0; a < m.vantors.size(); ++a)
        for (size_t b = a + 1; b < m.vantors.size(); ++b) {
            long long dx = m.vantors[a].x - m.vantors[b].x, dy = m.vantors[a].y - m.vantors[b].y;
            // Squares spare the root: offsets of 90 and 120 give 22,500, exactly the limit, and
            // would fail.
            EXPECT_GT(dx * dx + dy * dy, 150LL * 150);
        }
}

TEST(Cave, SameSeedSameCaveWhateverTheThreadsAnotherSeedAnotherCave)
{
    // a and b differ only in thread count, so any difference between them comes from the
    // threading.
    small_map a = make_map(9, 1, 20), b = make_map(9, 4, 20), c = make_map(10, 2, 20);
    EXPECT_TRUE(a.cells == b.cells);
    ASSERT_EQ(a.vantors.size(), b.vantors.size());
    for (size_t i = 0; i < a.vantors.size(); ++i)
        EXPECT_TRUE(a.vantors[i].x == b.vantors[i].x && a.vantors[i].y == b.vantors[i].y);
    size_t differ = 0;
    for (size_t i = 0; i < a.cells.size(); ++i)
        differ += a.cells[i] != c.cells[i];
    EXPECT_GT(differ, a.cells.size() / 10);
}

TEST(Cave, PassagesJoinChambersThatTheCaveLeftApart)
{
    // Solid rock with two chambers: the carving has to join them.
    std::vector<unsigned char> cells(static_cast<size_t>(side) * side, 1);
    const cave_site two[2] = {{300, 300, 60}, {1600, 1500, 60}};
    open_chambers(cells.data(), side, side, two, 2);
    reach_map reach;
    find_reach(cells.data(), side, side, 300, 300, reach, 2);
    EXPECT_FALSE(reaches(reach, 1600, 1500, 0));
    reach_target t{1600, 1500, 0};
    // The call must also bring reach up to date, because the next check reads it without a new
    // find_reach.
    EXPECT_EQ(carve_passages(cells.data(), side, side, 300, 300, &t, 1, reach, 2), 1);
    EXPECT_TRUE(reaches(reach, 1600, 1500, 0));
    std::vector<unsigned char> seen = reached_cells(cells.data(), side, side, 300, 300);
    EXPECT_TRUE(seen[static_cast<size_t>(1500) * side + 1600]);
}

} // namespace
