// Pixels, lines and circles, pixel for pixel.
#include "frame_fixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

using points = std::vector<std::pair<int, int>>;

// The lines' pixels in drawing order come out of a frame sorted; compare as sets.
points sorted(points p)
{
    // Row first and then column, the order in which lit_pixels() scans the frame. Repeated points
    // stay in, so a shape that meets itself needs them removed before comparing.
    std::sort(p.begin(), p.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return p;
}

using PixelTest = FrameTest;

TEST_F(PixelTest, BoundsAndCorners)
{
    plot_pixel(639, 479, 1, 2, 3);
    EXPECT_EQ(frame_buffer[921597], 1);
    EXPECT_EQ(frame_buffer[921598], 2);
    EXPECT_EQ(frame_buffer[921599], 3);
    plot_pixel(0, 0, 4, 5, 6);
    EXPECT_EQ(frame_buffer[0], 4);
    EXPECT_EQ(frame_buffer[2], 6);
    // One step outside each edge. Without a check on x, (640, 0) would land on (0, 1) and (-1, 5)
    // on (639, 4), which the list of lit pixels would show.
    plot_pixel(640, 0, 9, 9, 9);
    plot_pixel(0, 480, 9, 9, 9);
    plot_pixel(-1, 5, 9, 9, 9);
    plot_pixel(5, -1, 9, 9, 9);
    EXPECT_EQ(lit_pixels(), (points{{0, 0}, {639, 479}}));
}

TEST_F(PixelTest, OnlyTheLowEightBitsOfAComponent)
{
    plot_pixel(10, 10, 256, 511, 0x1234);
    EXPECT_EQ(pixel(10, 10)[0], 0);
    EXPECT_EQ(pixel(10, 10)[1], 255);
    EXPECT_EQ(pixel(10, 10)[2], 0x34);
}

TEST_F(PixelTest, ClearBlackensEveryByte)
{
    // SetUp() has already zeroed the frame, so without this fill a clear that did nothing would
    // pass.
    std::memset(frame_buffer, 0xAB, frame_bytes);
    clear_frame();
    EXPECT_EQ(std::count(frame_buffer, frame_buffer + frame_bytes, 0), static_cast<long>(frame_bytes));
}

struct line_case {
    int x1, y1, x2, y2;
    points expect;
};

using LineTest = FrameTest;

TEST_F(LineTest, StepPatternDependsOnDirection)
{
    // The first two cases are one line walked both ways: from (0, 0) it passes (1, 0) and (4, 1),
    // from (5, 2) it passes (4, 2) and (1, 1). Swapping the ends inside draw_line would break
    // this.
    const line_case cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 7, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}}},
        {10, 10, 12, 3, {{10, 10}, {10, 9}, {10, 8}, {11, 7}, {11, 6}, {11, 5}, {11, 4}, {12, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {4, 4, 4, 4, {{4, 4}}},
        {100, 50, 104, 50, {{100, 50}, {101, 50}, {102, 50}, {103, 50}, {104, 50}}},
        {638, 10, 642, 12, {{638, 10}, {639, 10}}},
    };
    for (const line_case& c : cases) {
        clear_frame();
        draw_line(c.x1, c.y1, c.x2, c.y2, 255, 255, 255);
        EXPECT_EQ(lit_pixels(), sorted(c.expect)) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

// The walk that starts where a line enters the frame must land on exactly the
// pixels the full walk from the first end gives: compare with a plain stepper.
points plain_line(long long x1, long long y1, long long x2, long long y2)
{
    points out;
    long long adx = std::llabs(x2 - x1), ady = std::llabs(y2 - y1);
    long long sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    long long x = x1, y = y1;
    // Points off the frame are skipped but the walk goes on, so the error term stays that of the
    // whole line.
    auto put = [&] {
        if (x >= 0 && y >= 0 && x < 640 && y < 480)
            out.emplace_back(static_cast<int>(x), static_cast<int>(y));
    };
    put();
    if (adx > ady) {
        // The error starts at the short side's length and must exceed the long side before y
        // moves. From (0, 0) to (5, 2) it goes 2, 4, then 6 leaves 1 and y is 1 at x = 2; then 3,
        // 5 (not above 5), and 7 leaves 2 with y = 2 at x = 5.
        long long e = ady;
        for (long long n = 0; n < adx; ++n) {
            e += ady;
            if (e > adx) {
                e -= adx;
                y += sy;
            }
            x += sx;
            put();
        }
    } else {
        // Equal sides come here too, and e then exceeds ady at every step, giving a true diagonal.
        // With both sides zero the loop does not run and one point remains.
        long long e = adx;
        for (long long n = 0; n < ady; ++n) {
            e += adx;
            if (e > ady) {
                e -= ady;
                x += sx;
            }
            y += sy;
            put();
        }
    }
    return sorted(out);
}

TEST_F(LineTest, ClippedWalkMatchesTheFullWalk)
{
    // The fixed seed gives the same 3000 lines on each run, so a failure can be repeated.
    unsigned seed = 7;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo + 1));
    };
    for (int n = 0; n < 3000; ++n) {
        int x1 = next(-3000, 3600), y1 = next(-3000, 3500), x2 = next(-3000, 3600), y2 = next(-3000, 3500);
        clear_frame();
        draw_line(x1, y1, x2, y2, 255, 255, 255);
        ASSERT_EQ(lit_pixels(), plain_line(x1, y1, x2, y2)) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    }
}

TEST_F(LineTest, FarOffEndsDrawOnlyWhatLandsAndReturnAtOnce)
{
    draw_line(-2000000000, 5, 2000000000, 5, 255, 255, 255);
    points row5;
    for (int x = 0; x < 640; ++x)
        row5.emplace_back(x, 5);
    EXPECT_EQ(lit_pixels(), row5);

    // The widest possible spans, in both directions, must not overflow.
    clear_frame();
    draw_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 255, 255, 255);
    draw_line(INT_MAX, 3, INT_MIN, 3, 255, 255, 255);
    draw_line(7, INT_MAX, 7, INT_MIN, 255, 255, 255);
    points expect;
    for (int i = 0; i < 640; ++i)
        expect.emplace_back(i, 3);
    for (int i = 0; i < 480; ++i) {
        expect.emplace_back(7, i);
        expect.emplace_back(i, i);
    }
    // The row, the column and the diagonal meet at (7, 3), (3, 3) and (7, 7), listed twice here
    // but lit once. Sorting first makes the twins adjacent, as std::unique needs.
    expect = sorted(expect);
    expect.erase(std::unique(expect.begin(), expect.end()), expect.end());
    EXPECT_EQ(lit_pixels(), expect);
}

using CircleTest = FrameTest;

// The right-hand points of a radius-8 circle at (100, 100), as offsets in drawing order.
const points radius8_right = {{0, -8}, {0, -7}, {1, -7}, {2, -7}, {3, -7}, {4, -6}, {4, -6}, {5, -5}, {6, -5}, {6, -4},
                              {7, -3}, {7, -2}, {7, -2}, {7, -1}, {7, 0},  {7, 0},  {7, 1},  {7, 2},  {7, 3},  {7, 3},
                              {6, 4},  {6, 5},  {5, 5},  {4, 6},  {4, 6},  {3, 7},  {2, 7},  {1, 7},  {0, 7}};

TEST_F(CircleTest, RadiusEightStopsAt175Degrees)
{
    // Angle 0 is the bottom point and each offset is mirrored to the left. The 29 offsets are 6.25
    // degrees apart, so the last is at 28 * 6.25 = 175 and another step would pass 180.
    draw_circle(100.0, 100.0, 8.0, 0, 0, 255);
    points expect;
    for (auto [dx, dy] : radius8_right) {
        expect.emplace_back(100 + dx, 100 + dy);
        expect.emplace_back(100 - dx, 100 + dy);
    }
    std::sort(expect.begin(), expect.end());
    expect.erase(std::unique(expect.begin(), expect.end()), expect.end());
    EXPECT_EQ(lit_pixels(), sorted(expect));
    // The circle is not symmetric top to bottom: only angle 0 reaches the full offset of 8, the
    // lone pixel in row 92, while the top ends at offset 7, row 107.
    EXPECT_EQ(picture(92, 92, 17, 16),
              ".....#######.....\n" // row 107
              "....#.......#....\n"
              "..##.........##..\n"
              "..#...........#..\n"
              ".#.............#.\n"
              ".#.............#.\n"
              ".#.............#.\n"
              ".#.............#.\n"
              ".#.............#.\n"
              ".#.............#.\n"
              ".#.............#.\n"
              "..#...........#..\n"
              "..##.........##..\n"
              "....#.......#....\n"
              ".....#######.....\n"
              "........#........\n"); // row 92
}

TEST_F(CircleTest, RadiusEightyReaches180)
{
    // At 30 degrees the offsets are 80 * 0.5 = 40 across and 80 * 0.866 = 69.28 down, cut to 69;
    // 150 degrees mirrors that upward.
    draw_circle(320.0, 240.0, 80.0, 255, 255, 0);
    for (int dx : {-40, 40}) {
        EXPECT_TRUE(lit(320 + dx, 240 - 69)) << "30 degrees";
        EXPECT_TRUE(lit(320 + dx, 240 + 69)) << "150 degrees";
    }
    EXPECT_TRUE(lit(400, 240));
    EXPECT_TRUE(lit(240, 240));
    EXPECT_TRUE(lit(320, 320)) << "the top point, angle 180 itself";
    EXPECT_TRUE(lit(320, 160));
}

TEST_F(CircleTest, CentreTruncatesTowardZero)
{
    draw_circle(-3.7, 100.0, 0.0, 255, 255, 255);
    draw_circle(3.7, 50.0, 0.0, 255, 255, 255);
    EXPECT_EQ(lit_pixels(), (points{{3, 50}}));
    clear_frame();
    // Centre x -3.7 gives column -3, and the 90-degree point of radius 80 adds
    // its own truncated offset 80: column 77. Truncating the sum would give 76.
    draw_circle(-3.7, 240.0, 80.0, 255, 255, 255);
    EXPECT_TRUE(lit(77, 240));
    EXPECT_FALSE(lit(78, 240));
}

TEST_F(CircleTest, DegenerateRadii)
{
    // NaN compares false with everything, so a plain test for a negative radius does not catch it.
    // Each of these radii must leave just the centre pixel.
    for (double r : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        clear_frame();
        draw_circle(50.0, 60.0, r, 255, 255, 255);
        EXPECT_EQ(lit_pixels(), (points{{50, 60}})) << r;
    }
    // A huge radius draws what 9999 draws: compare whole frames.
    clear_frame();
    // The top of this circle is at -9800 + 9999 = 199, inside the frame. A radius of 20000 used as
    // given would put it at 10200, so equal frames show the limit at work.
    draw_circle(320.0, -9800.0, 9999.0, 255, 255, 255);
    std::vector<unsigned char> big(frame_buffer, frame_buffer + frame_bytes);
    clear_frame();
    draw_circle(320.0, -9800.0, 20000.0, 255, 255, 255);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), frame_buffer));
    // Two blank frames would also be equal.
    EXPECT_FALSE(lit_pixels().empty());
}

TEST_F(CircleTest, NothingWithoutTheFineTables)
{
    // The pointer is shared by the whole program, so it is put back before the check for the tests
    // that follow.
    float* s = fine_sin_table;
    fine_sin_table = nullptr;
    draw_circle(100.0, 100.0, 8.0, 255, 255, 255);
    fine_sin_table = s;
    EXPECT_TRUE(lit_pixels().empty());
}

TEST_F(CircleTest, FarCentresDoNotOverflow)
{
    // Converting a double that does not fit an int is undefined in C++, so such centres must be
    // dealt with before the conversion.
    draw_circle(1e30, -1e30, 8.0, 255, 255, 255);
    draw_circle(std::numeric_limits<double>::infinity(), 5.0, 9999.0, 255, 255, 255);
    EXPECT_TRUE(lit_pixels().empty());
}

} // namespace
