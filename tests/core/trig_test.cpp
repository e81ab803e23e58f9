// Angle tables, lookups, bearing and gap against the game's known values.
#include "math/convert.h"
#include "math/trig.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds both sets of tables once, before the first test of the suite. The tests share them, so
// one that changes an entry must put it back.
struct TrigTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        build_trig_tables();
        build_fine_trig_tables();
    }
};

TEST_F(TrigTest, WholeDegreeTablesHoldTheNamedValues)
{
    EXPECT_EQ(sin_table[0], 0.0f);
    EXPECT_EQ(sin_table[90], 1.0f);
    EXPECT_EQ(sin_table[270], -1.0f);
    EXPECT_EQ(cos_table[0], 1.0f);
    EXPECT_EQ(cos_table[180], -1.0f);
    EXPECT_EQ(sin_table[30], 0.5f);
    EXPECT_EQ(cos_table[60], 0.5f);
    EXPECT_EQ(sin_table[45], 0.70710677f);
    EXPECT_EQ(cos_table[45], 0.70710677f);
    // The degree factor is a little under pi/180, so these are tiny, not zero.
    EXPECT_NEAR(cos_table[90], 2.949e-10, 0.001e-10);
    // The shortfall of the factor grows with the angle: 180 degrees is off by twice the error at
    // 90, and 270 by three times.
    EXPECT_NEAR(sin_table[180], 5.898e-10, 0.001e-10);
    EXPECT_NEAR(cos_table[270], -8.847e-10, 0.001e-10);
}

TEST_F(TrigTest, LookupsReduceAnyWholeDegree)
{
    EXPECT_EQ(sin_deg(360), sin_deg(0));
    // 725 is two full turns plus 5.
    EXPECT_EQ(cos_deg(725), cos_table[5]);
    // Truncation keeps 359.9 at 359; rounding would give 360 and wrap to entry 0.
    EXPECT_EQ(sin_deg(trunc_int(359.9f)), sin_table[359]);
    EXPECT_EQ(sin_deg(trunc_int(0.9f)), sin_table[0]);
    EXPECT_EQ(sin_deg(-90), sin_table[270]);
    EXPECT_EQ(cos_deg(-1), cos_table[359]);
    // The remainder keeps the sign of the dividend, so INT_MIN % 360 is -128, and adding 360 gives
    // entry 232. Negating INT_MIN instead would overflow.
    EXPECT_EQ(sin_deg(INT_MIN), sin_table[((INT_MIN % 360) + 360) % 360]);
}

TEST_F(TrigTest, FineTables)
{
    EXPECT_NEAR(fine_sin_table[1], 1.7453292e-5, 1e-12);
    // Entries are thousandths of a degree, so 90000 is 90 degrees.
    EXPECT_EQ(fine_sin_table[90000], 1.0f);
    EXPECT_EQ(fine_cos_table[180000], -1.0f);
    EXPECT_EQ(fine_sin_table[30000], 0.5f);
    // Multiplied by the factor, then divided by 1000, in double.
    EXPECT_EQ(fine_cos_table[123457], static_cast<float>(std::cos((123457 * degree_k) / 1000)));
    EXPECT_EQ(fine_sin_table[3599999], static_cast<float>(std::sin((3599999 * degree_k) / 1000)));
}

TEST_F(TrigTest, SecondBuildChangesNothing)
{
    float* s = fine_sin_table;
    float* c = fine_cos_table;
    // No sine can be 42, so the value survives only if the second build leaves the entries alone.
    // The pointer checks show that the storage was not replaced either.
    fine_sin_table[7] = 42.0f;
    build_fine_trig_tables();
    EXPECT_EQ(fine_sin_table, s);
    EXPECT_EQ(fine_cos_table, c);
    EXPECT_EQ(fine_sin_table[7], 42.0f);
    // Restores the entry by the formula FineTables checks, as later tests may read the same table.
    fine_sin_table[7] = static_cast<float>(std::sin((7 * degree_k) / 1000));
}

// A start point, an end point and the bearing expected between them. A tolerance of 0 asks for
// exact equality.
struct bearing_case {
    float x1, y1, x2, y2, expect, tolerance;
};

TEST_F(TrigTest, Bearings)
{
    // Bearings run clockwise from +y: a target at +x is 90 and one at -x is 270. Two equal points
    // give 0.
    const bearing_case cases[] = {
        {0, 0, 0, 10, 0, 0},
        {0, 0, 10, 0, 90, 0},
        {0, 0, 0, -10, 180, 0},
        {0, 0, -10, 0, 270, 0},
        {0, 0, 10, 10, 45, 0},
        {0, 0, 10, -10, 135, 0},
        {0, 0, -10, -10, 225, 0},
        {0, 0, -10, 10, 315, 0},
        {0, 0, 3, 4, 36.869896f, 2e-5f},
        {0, 0, 4, 3, 53.130104f, 2e-5f},
        {5, 5, 5, 5, 0, 0},
        {0, 10, 0, 0, 180, 0},
        {10, 0, 0, 0, 270, 0},
        // Float rounding of h makes the acos form lose small offsets near the horizontal.
        {0, 0, 1000, 0.1f, 90, 0},
        {0, 0, 1000, 1, 89.94338f, 2e-4f},
        {0, 0, 0.01f, 1000, 0.00057296f, 1e-8f},
    };
    for (const bearing_case& c : cases) {
        float got = bearing_to(c.x1, c.y1, c.x2, c.y2);
        if (c.tolerance == 0)
            EXPECT_EQ(got, c.expect) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        else
            EXPECT_NEAR(got, c.expect, c.tolerance) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
    // The exact arc tangent differs; the table's forms define the result.
    EXPECT_GT(std::fabs(bearing_to(0, 0, 1000, 1) - 89.94270f), 5e-4f);
}

TEST_F(TrigTest, BearingOfNaNIsDefined)
{
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(bearing_to(nan, 0, 0, 0)));
    // An infinite coordinate also ends in NaN, not in some ordinary angle.
    EXPECT_TRUE(std::isnan(bearing_to(std::numeric_limits<float>::infinity(), 0, 0, 0)));
}

TEST_F(TrigTest, AngleGaps)
{
    // The gap is the shorter way round, at most 180: 10 and 350 differ by 340, so the result is
    // 360 - 340 = 20. The fractions are exact in binary, which allows the exact comparison.
    const float cases[][3] = {
        {10, 350, 20}, {350, 10, 20}, {0, 180, 180}, {0, 360, 0}, {90, 90, 0}, {45, 270, 135}, {100.5f, 99.25f, 1.25f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(angle_gap(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(Convert, TruncatesTowardZeroAndSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Converting an out-of-range double to int is undefined in C++, so the limits are pinned here.
    // 2147483647.9 still truncates to INT_MAX, 3e9 is clamped to it, and NaN becomes 0.
    const struct {
        double in;
        int out;
    } cases[] = {
        {3.7, 3},           {-3.7, -3},          {-0.5, 0},         {2147483647.9, INT_MAX}, {3e9, INT_MAX},
        {-2147483648.9, INT_MIN}, {-3e9, INT_MIN}, {inf, INT_MAX}, {-inf, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trunc_int(c.in), c.out) << c.in;
}

} // namespace
