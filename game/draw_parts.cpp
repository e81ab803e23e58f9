// The view test, barrels and health bars. Coordinates far off the screen
// saturate at the int range on the way to draw_line, which clips them.
#include "game/draw_parts.h"


#include "game/state.h"
#include "math/convert.h"
#include "math/trig.h"
#include "raster/frame.h"

#include <climits>
#include <cmath>

bool in_view(double sx, double sy) { return sx > 0 && sy > 0 && sx < screen_w && sy < screen_h; }

// A pixel coordinate already truncated to 64 bits, brought into int range.
static int saturate(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

void draw_barrel(double sx, double sy, float angle, int red, int green, int blue)
{
    int a = trunc_int(angle);
    int x2 = trunc_int(sx + static_cast<double>(sin_deg(a)) * 10);
    int y2 = trunc_int(sy + static_cast<double>(cos_deg(a)) * -10);
    draw_line(trunc_int(sx), trunc_int(sy), x2, y2, static_cast<unsigned char>(red), static_cast<unsigned char>(green),
              static_cast<unsigned char>(blue));
}

void draw_health_bar(float x, float y, float hp, float hp_max, int half, int scale, int red, int green, int blue)
{
    int yb = trunc_int((static_cast<double>(y) - 16) - map_sy);
    int xl = trunc_int((static_cast<double>(x) - half) - map_sx);
    int xr = trunc_int((static_cast<double>(x) + half) - map_sx);
    draw_line(xl, yb, xr, yb, 255, 0, 0);
    if (hp_max == 0)
        return;
    double fill = static_cast<double>(hp) * scale / hp_max;
    if (!std::isfinite(fill))
        return;
    // The fill's right end is truncated before the camera is subtracted.
    int xf = saturate(trunc_ll((static_cast<double>(x) - half) + fill) - map_sx);
    draw_line(xl, yb, xf, yb, static_cast<unsigned char>(red), static_cast<unsigned char>(green),
              static_cast<unsigned char>(blue));
}
