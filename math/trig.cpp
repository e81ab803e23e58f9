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
    // The angle is multiplied by the factor first and divided by 1000 after:
    // the other order rounds differently in the last bit.
    for (int n = 0; n < fine_table_size; ++n) {
        double rad = (n * degree_k) / 1000.0;
        s[n] = static_cast<float>(std::sin(rad));
        c[n] = static_cast<float>(std::cos(rad));
    }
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
