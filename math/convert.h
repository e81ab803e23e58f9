// Float-to-int conversion used everywhere a position, angle or length becomes
// an integer. Truncates toward zero like a C cast, but is defined for every
// value. Inline: the frame step converts in its innermost loops.
#pragma once

#include <climits>

// trunc toward zero; NaN gives 0, values beyond the int range saturate at
// INT_MIN / INT_MAX (infinities included).
inline int trunc_int(double v)
{
    if (v != v)
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// The same conversion into 64 bits, for pixel arithmetic that adds a camera
// offset to a converted value and must not overflow on the way.
inline long long trunc_ll(double v) { return trunc_int(v); }
