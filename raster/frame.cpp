// Frame buffer primitives. Every write goes through the same bounds test as
// plot_pixel, so anything partly outside the frame is clipped pixel by pixel.
#include "raster/frame.h"

#include "math/convert.h"
#include "math/trig.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

unsigned char* frame_buffer = nullptr;

void clear_frame() { std::memset(frame_buffer, 0, frame_bytes); }

void plot_pixel(int x, int y, int red, int green, int blue)
{
    if (x < 0 || y < 0 || x > 639 || y > 479)
        return;
    unsigned char* p = frame_buffer + (y * 640 + x) * 3;
    p[0] = static_cast<unsigned char>(red);
    p[1] = static_cast<unsigned char>(green);
    p[2] = static_cast<unsigned char>(blue);
}

static void plot_wide(long long x, long long y, int r, int g, int b)
{
    if (x < 0 || y < 0 || x > 639 || y > 479)
        return;
    plot_pixel(static_cast<int>(x), static_cast<int>(y), r, g, b);
}

// Walks one line along its major axis from step k0 to step k1 (k = 0 is the
// first end). The error after k steps is minor * (k + 1) minus the minor steps
// taken so far times major, each minor step taken as soon as the error would
// exceed major; so the state at k0 has a closed form and the walk can start
// there instead of at the first end.
static void walk(long long major, long long minor, long long k0, long long k1, long long m0, int sm, long long n0,
                 int sn, bool x_major, int r, int g, int b)
{
    // With P = minor * (k0 + 1): taken = floor((P - 1) / major) and the error
    // e = P - taken * major lies in (0, major]. P can pass 2^64, so it is split
    // as minor * (q * major + r) with r < major.
    long long taken = 0;
    long long e = minor;
    if (minor > 0 && k0 > 0) {
        uint64_t a = static_cast<uint64_t>(k0) + 1, mj = static_cast<uint64_t>(major), mn = static_cast<uint64_t>(minor);
        uint64_t pr = mn * (a % mj);
        uint64_t q = mn * (a / mj) + pr / mj, rest = pr % mj;
        taken = static_cast<long long>(rest == 0 ? q - 1 : q);
        e = static_cast<long long>(rest == 0 ? mj : rest);
    }
    long long m = m0 + sm * k0;
    long long n = n0 + sn * taken;
    for (long long k = k0;;) {
        if (x_major)
            plot_wide(m, n, r, g, b);
        else
            plot_wide(n, m, r, g, b);
        if (++k > k1)
            break;
        e += minor;
        if (e > major) {
            e -= major;
            n += sn;
        }
        m += sm;
    }
}

// The steps k in [0, steps] whose coordinate start + s * k lies in [0, limit].
static bool visible_steps(long long start, int s, long long steps, long long limit, long long& k0, long long& k1)
{
    if (s == 0) {
        k0 = 0;
        k1 = steps;
        return start >= 0 && start <= limit;
    }
    long long lo = s > 0 ? -start : start - limit;
    long long hi = s > 0 ? limit - start : start;
    k0 = lo > 0 ? lo : 0;
    k1 = hi < steps ? hi : steps;
    return k0 <= k1;
}

void draw_line(int x1, int y1, int x2, int y2, unsigned char red, unsigned char green, unsigned char blue)
{
    long long adx = static_cast<long long>(x2) - x1;
    long long ady = static_cast<long long>(y2) - y1;
    if (adx < 0)
        adx = -adx;
    if (ady < 0)
        ady = -ady;
    int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    int sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    long long k0, k1;
    if (adx > ady) {
        if (visible_steps(x1, sx, adx, 639, k0, k1))
            walk(adx, ady, k0, k1, x1, sx, y1, sy, true, red, green, blue);
    } else {
        if (visible_steps(y1, sy, ady, 479, k0, k1))
            walk(ady, adx, k0, k1, y1, sy, x1, sx, false, red, green, blue);
    }
}

void draw_circle(double cx, double cy, double r, int red, int green, int blue)
{
    if (!(r >= 0))
        r = 0;
    if (r > 9999)
        r = 9999;
    if (!fine_sin_table || !fine_cos_table)
        return;
    double step = (1 / r) * 50;
    long long X = trunc_ll(cx);
    long long cyt = trunc_ll(cy);
    const unsigned char colour[3] = {static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                                     static_cast<unsigned char>(blue)};
    for (double angle = 0; angle <= 180; angle += step) {
        int i = static_cast<int>(angle * 1000);
        double ox = fine_sin_table[i] * r;
        double oy = -r * fine_cos_table[i];
        long long Y = cyt + trunc_ll(oy);
        // Both points of the pair lie on row Y.
        if (Y < 0 || Y > 479)
            continue;
        long long dx = trunc_ll(ox);
        unsigned char* row = frame_buffer + Y * 640 * 3;
        for (long long x : {X + dx, X - dx})
            if (x >= 0 && x <= 639)
                std::memcpy(row + x * 3, colour, 3);
    }
}

void present_frame() { platform_show_frame(frame_buffer); }
