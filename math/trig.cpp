// Whole-degree and fine sine/cosine tables, bearing and angle gap.
// Everything is computed in double and stored as float, with degree_k for
// the degree factor, so the tables hold exactly the same floats on every run.
#include "math/trig.h"

#include <cmath>
#include <cstdlib>

float sin_table[360];
float cos_table[360];
float* fine_sin_table = nullptr;
float* fine_cos_table = nullptr;

void build_trig_tables()
{
    for (int i = 0; i < 360; ++i) {
        sin_table[i] = static_cast<float>(std::sin(i * degree_k));
        cos_table[i] = static_cast<float>(std::cos(i * degree_k));
    }
}

static int reduce_degree(int a)
{
    int r = a % 360;
    return r < 0 ? r + 360 : r;
}

float sin_deg(int a) { return sin_table[reduce_degree(a)]; }
float cos_deg(int a) { return cos_table[reduce_degree(a)]; }

// The fine tables' sines and cosines come from a short series of our own, and
// each is kept only when its float is certain: when every value within a
// bound of the error of the series and of the C library's own sin and cos
// rounds to the same float. The few others (about one in four thousand) are
// the C library's own. So every entry is exactly the float of std::sin or
// std::cos of its angle, at a fraction of the cost of calling them.
namespace {

// pi / 2 in three parts: the first two of 33 significant bits, so that their
// products with a quadrant number below 2^20 are exact.
constexpr double half_pi_1 = 1.57079632673412561417e+00;
constexpr double half_pi_2 = 6.07710050630396597660e-11;
constexpr double half_pi_3 = 2.02226624879595063154e-21;
constexpr double two_over_pi = 6.36619772367581382433e-01;

// The bound: the relative error of the series (below 2^-48 over a quadrant's
// width on either side of zero) and of any C library's sin and cos (within an
// ulp, 2^-52), with a wide margin, and an absolute part for a library that
// reduces the angle with a shorter pi (the x87's 66 bits: below 2^-60 here).
constexpr double relative_bound = 1.0 / (1ull << 36);
constexpr double absolute_bound = 1.0 / (1ull << 56);

// The float of v, if every value within the bound of it rounds to that float.
bool certain_float(double v, float& out)
{
    const double reach = std::fabs(v) * relative_bound + absolute_bound;
    const float low = static_cast<float>(v - reach), high = static_cast<float>(v + reach);
    out = low;
    return low == high;
}

// Taylor series of sin and cos about 0, for |r| <= pi / 4 (and a little more):
// their first omitted terms are below 2^-53 of the value there. For doubles
// and for the vectors of them below (taken and given by reference, which
// keeps the vectors out of the calling convention).
template <typename T> __attribute__((always_inline)) inline void series(const T& r, T& sin_r, T& cos_r)
{
    const T q = r * r;
    sin_r = r + r * q *
                    (-1.0 / 6 + q * (1.0 / 120 + q * (-1.0 / 5040 + q * (1.0 / 362880 + q * (-1.0 / 39916800 +
                    q * (1.0 / 6227020800 + q * (-1.0 / 1307674368000.0 + q * (1.0 / 355687428096000.0))))))));
    cos_r = 1.0 + q * (-1.0 / 2 + q * (1.0 / 24 + q * (-1.0 / 720 + q * (1.0 / 40320 + q * (-1.0 / 3628800 +
                  q * (1.0 / 479001600 + q * (-1.0 / 87178291200.0 + q * (1.0 / 20922789888000.0 +
                  q * (-1.0 / 6402373705728000.0)))))))));
}

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to a whole number.
constexpr double round_shift = 6755399441055744.0;

// The quadrant of an angle: the whole number k nearest to it in units of pi / 2.
double quadrant_of(double rad) { return (rad * two_over_pi + round_shift) - round_shift; }

// The angle of entry n. The angle is multiplied by the factor first and
// divided by 1000 after: the other order rounds differently in the last bit.
double fine_angle(int n) { return (n * degree_k) / 1000.0; }

// Four doubles, floats, ints and 64-bit words side by side: the compiler's
// vector types, which become the widest vector instructions the build targets.
typedef double four_doubles __attribute__((vector_size(32)));
typedef float four_floats __attribute__((vector_size(16)));
typedef int four_ints __attribute__((vector_size(16)));
typedef long long four_words __attribute__((vector_size(32)));

// Entries from..to (all in quadrant k) of both fine tables: the series and
// the certain floats four entries at a time; then the C library for the
// entries left uncertain. sin(k pi / 2 + r) and cos(k pi / 2 + r) are sin r
// and cos r swapped and signed by the quadrant.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void fill_quadrant(float* s, float* c, int from, int to, double k)
{
    const int q = static_cast<int>(k) & 3;
    const bool swap = (q & 1) != 0;
    const double sign_s = q & 2 ? -1.0 : 1.0, sign_c = (q + 1) & 2 ? -1.0 : 1.0;
    const four_words magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL,
                                  0x7fffffffffffffffLL};
    int n = from;
    for (; n + 4 <= to; n += 4) {
        const four_ints index = {n, n + 1, n + 2, n + 3};
        const four_doubles rad = (__builtin_convertvector(index, four_doubles) * degree_k) / 1000.0;
        const four_doubles r = ((rad - k * half_pi_1) - k * half_pi_2) - k * half_pi_3;
        four_doubles sr, cr;
        series(r, sr, cr);
        const four_doubles values[2] = {sign_s * (swap ? cr : sr), sign_c * (swap ? sr : cr)};
        float* tables[2] = {s, c};
        for (int t = 0; t < 2; ++t) {
            const four_doubles v = values[t];
            const four_doubles size = (four_doubles)((four_words)v & magnitude);
            const four_doubles reach = size * relative_bound + absolute_bound;
            const four_floats low = __builtin_convertvector(v - reach, four_floats);
            const four_floats high = __builtin_convertvector(v + reach, four_floats);
            const four_ints sure = low == high;
            for (int j = 0; j < 4; ++j)
                tables[t][n + j] = sure[j] ? low[j] : static_cast<float>(t == 0 ? std::sin(rad[j]) : std::cos(rad[j]));
        }
    }
    for (; n < to; ++n) {
        const double rad = fine_angle(n);
        const double r = ((rad - k * half_pi_1) - k * half_pi_2) - k * half_pi_3;
        double sr, cr;
        series(r, sr, cr);
        if (!certain_float(sign_s * (swap ? cr : sr), s[n]))
            s[n] = static_cast<float>(std::sin(rad));
        if (!certain_float(sign_c * (swap ? sr : cr), c[n]))
            c[n] = static_cast<float>(std::cos(rad));
    }
}

// Both fine tables, a quadrant at a time (the quadrant rises with the entry).
void fill_fine(float* s, float* c)
{
    int from = 0;
    while (from < fine_table_size) {
        const double k = quadrant_of(fine_angle(from));
        // The first entry of the next quadrant, by halving.
        int low = from, high = fine_table_size;
        while (high - low > 1) {
            const int mid = low + (high - low) / 2;
            if (quadrant_of(fine_angle(mid)) == k)
                low = mid;
            else
                high = mid;
        }
        fill_quadrant(s, c, from, high, k);
        from = high;
    }
}

} // namespace

void build_fine_trig_tables()
{
    if (fine_sin_table || fine_cos_table)
        return;
    float* s = static_cast<float*>(std::malloc(sizeof(float) * fine_table_size));
    float* c = static_cast<float*>(std::malloc(sizeof(float) * fine_table_size));
    if (!s || !c) {
        std::free(s);
        std::free(c);
        return;
    }
    fill_fine(s, c);
    fine_sin_table = s;
    fine_cos_table = c;
}

void free_fine_trig_tables()
{
    std::free(fine_sin_table);
    std::free(fine_cos_table);
    fine_sin_table = nullptr;
    fine_cos_table = nullptr;
}

static double to_degrees(double rad) { return rad * 180.0 / 3.141592653; }

float bearing_to(float x1, float y1, float x2, float y2)
{
    float dx = static_cast<float>(static_cast<double>(x1) - x2);
    float dy = static_cast<float>(static_cast<double>(y1) - y2);
    float ax = std::fabs(dx);
    float ay = std::fabs(dy);
    if (ax == 0 && ay == 0)
        return 0;
    float h = static_cast<float>(std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay));
    double q = static_cast<double>(ax) / h;

    // Nearer the horizontal the acos form, nearer the vertical the asin form.
    // A NaN difference falls to the "> 0" side and gives a NaN bearing.
    double r;
    bool wide = ax > ay;
    if (dx <= 0) {
        if (dy <= 0)
            r = wide ? 90 - to_degrees(std::acos(q)) : to_degrees(std::asin(q));
        else
            r = wide ? to_degrees(std::acos(q)) + 90 : 180 - to_degrees(std::asin(q));
    } else {
        if (dy > 0)
            r = wide ? 270 - to_degrees(std::acos(q)) : to_degrees(std::asin(q)) + 180;
        else
            r = wide ? to_degrees(std::acos(q)) + 270 : 360 - to_degrees(std::asin(q));
    }
    return static_cast<float>(r);
}

float angle_gap(float a, float b)
{
    double d, w;
    if (!(a < b)) {
        d = static_cast<double>(a) - b;
        w = (360.0 - a) + b;
    } else {
        d = static_cast<double>(b) - a;
        w = (360.0 - b) + a;
    }
    return static_cast<float>(d > w ? w : d);
}
