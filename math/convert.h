// Float-to-int conversion used everywhere a position, angle or length becomes
// an integer. Truncates toward zero like a C cast, but is defined for every value.
#pragma once

// trunc toward zero; NaN gives 0, values beyond the int range saturate at
// INT_MIN / INT_MAX (infinities included).
int trunc_int(double v);

// The same conversion into 64 bits, for pixel arithmetic that adds a camera
// offset to a converted value and must not overflow on the way.
long long trunc_ll(double v);
