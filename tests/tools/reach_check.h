// An independent check of what the ship can reach, cell by cell: a cell is
// clear when no rock cell (value 1, or outside the grid) lies within 12
// cells of it, and reached when clear and joined to the start through
// side-by-side clear cells. Slow and plain, unlike the generator's blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

inline std::vector<unsigned char> reached_cells(const unsigned char* cells, int w, int h, int sx, int sy)
{
    const int r = 12;
    // Per column, the distance to the nearest rock below (down) and above
    // (up), up to 13; swept a row at a time to keep to memory order.
    std::vector<unsigned char> up(static_cast<std::size_t>(w) * h), down(up.size());
    std::vector<unsigned char> d(w, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t at = static_cast<std::size_t>(y) * w + x;
            d[x] = cells[at] == 1 ? 0 : static_cast<unsigned char>(std::min(d[x] + 1, r + 1));
            down[at] = d[x];
        }
    std::fill(d.begin(), d.end(), 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            std::size_t at = static_cast<std::size_t>(y) * w + x;
            d[x] = cells[at] == 1 ? 0 : static_cast<unsigned char>(std::min(d[x] + 1, r + 1));
            up[at] = std::min(d[x], down[at]);
        }
    // Outside the grid counts as rock: the sweeps start at distance 0 there.
    // Clear: for every column offset dx within 12, the nearest rock in that
    // column lies more than 12 away: v^2 + dx^2 > 144, or v >= need[|dx|].
    int need[13];
    for (int dx = 0; dx <= r; ++dx) {
        int v = 0;
        while (v * v + dx * dx <= r * r)
            ++v;
        need[dx] = v;
    }
    std::vector<unsigned char> clear(up.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = r; x < w - r; ++x) {
            const unsigned char* v = &up[static_cast<std::size_t>(y) * w + x];
            bool ok = v[0] >= need[0];
            for (int dx = 1; dx <= r && ok; ++dx)
                ok = v[dx] >= need[dx] && v[-dx] >= need[dx];
            clear[static_cast<std::size_t>(y) * w + x] = ok;
        }
    std::vector<unsigned char> seen(up.size(), 0);
    if (!clear[static_cast<std::size_t>(sy) * w + sx])
        return seen;
    std::vector<int> queue{sy * w + sx};
    seen[queue[0]] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        int at = queue[head], x = at % w;
        const int next[4] = {x > 0 ? at - 1 : -1, x < w - 1 ? at + 1 : -1, at - w, at + w};
        for (int n : next)
            if (n >= 0 && n < w * h && clear[n] && !seen[n]) {
                seen[n] = 1;
                queue.push_back(n);
            }
    }
    return seen;
}

// True when a reached cell lies within `dist` cells of (x, y).
inline bool reached_near(const std::vector<unsigned char>& seen, int w, int h, int x, int y, int dist)
{
    for (int yy = std::max(0, y - dist); yy <= std::min(h - 1, y + dist); ++yy)
        for (int xx = std::max(0, x - dist); xx <= std::min(w - 1, x + dist); ++xx)
            if ((xx - x) * (xx - x) + (yy - y) * (yy - y) <= dist * dist && seen[static_cast<std::size_t>(yy) * w + xx])
                return true;
    return false;
}
