// Saturating truncation toward zero.
#include "math/convert.h"

#include <climits>

// Tests NaN and both range ends before casting, since the cast is undefined for those values.
int trunc_int(double v)
{
    if (v != v)
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}

long long trunc_ll(double v)
{
    return trunc_int(v);
}
