// The fine angle tables entry by entry against the C library: every one of
// the 3,600,000 sines and cosines must be the float of std::sin or std::cos of
// its angle, as the plain loop over them gives, whichever way it was found.
#include "math/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(FineTables, EveryEntryIsTheFloatOfTheLibrarysSinAndCos)
{
    free_fine_trig_tables();
    build_fine_trig_tables();
    ASSERT_NE(fine_sin_table, nullptr);
    ASSERT_NE(fine_cos_table, nullptr);
    long wrong = 0;
    for (int n = 0; n < fine_table_size; ++n) {
        const double rad = (n * degree_k) / 1000.0;
        const float s = static_cast<float>(std::sin(rad)), c = static_cast<float>(std::cos(rad));
        // Bit for bit: a zero of the wrong sign is a different entry.
        const bool same = std::memcmp(&s, &fine_sin_table[n], sizeof s) == 0 &&
                          std::memcmp(&c, &fine_cos_table[n], sizeof c) == 0;
        if (!same && wrong++ < 5)
            ADD_FAILURE() << "entry " << n << ": sin " << fine_sin_table[n] << " for " << s << ", cos "
                          << fine_cos_table[n] << " for " << c;
    }
    EXPECT_EQ(wrong, 0);
}
