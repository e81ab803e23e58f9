// The vantor sites: open cells against a wall within a short walk of a
// reached block, away from the home base, picked farthest point first so
// they spread over the whole cave.
#include "generator/cave_parts.h"

#include "generator/random.h"

int place_vantors(const unsigned char* cells, int w, int h, const reach_map& reach, uint64_t seed, int k, int hx,
                  int hy, int keep_away, cell_pos* out)
{
    static const int step8[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    if (k <= 0)
        return 0;
    map_rng rng = make_rng(seed, stage_vantors);
    std::vector<cell_pos> cand;
    const size_t wanted = static_cast<size_t>(k) * 24;
    const long long tries = 2000LL * k + 200000;
    const long long keep2 = 4LL * keep_away * keep_away;
    auto rock_at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h || cells[static_cast<size_t>(y) * w + x] == 1;
    };
    for (long long t = 0; t < tries && cand.size() < wanted; ++t) {
        int bx = static_cast<int>(below(rng, static_cast<uint32_t>(reach.bw)));
        int by = static_cast<int>(below(rng, static_cast<uint32_t>(reach.bh)));
        int dir = static_cast<int>(below(rng, 8));
        if (!reach.reached[static_cast<size_t>(by) * reach.bw + bx])
            continue;
        // Walk from the block toward a wall; the site is the last open cell.
        int x = bx * reach_block + 1, y = by * reach_block + 1;
        bool hit = false;
        for (int s = 0; s < wall_walk && !hit; ++s) {
            if (rock_at(x + step8[dir][0], y + step8[dir][1]))
                hit = true;
            else {
                x += step8[dir][0];
                y += step8[dir][1];
            }
        }
        if (!hit || !(rock_at(x + 1, y) || rock_at(x - 1, y) || rock_at(x, y + 1) || rock_at(x, y - 1)))
            continue;
        long long ddx = 2LL * x + 1 - 2LL * hx, ddy = 2LL * y + 1 - 2LL * hy; // site centre (x + 0.5, y + 0.5), doubled
        if (ddx * ddx + ddy * ddy <= keep2)
            continue;
        cand.push_back(cell_pos{x, y});
    }
    // Farthest-point picking: each next site is the candidate farthest from all chosen so far.
    int placed = 0;
    std::vector<long long> gap(cand.size(), -1);
    int pick = cand.empty() ? -1 : 0;
    while (pick >= 0 && placed < k) {
        out[placed++] = cand[pick];
        gap[pick] = 0;
        int next = -1;
        for (size_t c = 0; c < cand.size(); ++c) {
            if (gap[c] == 0)
                continue;
            long long d = dist2(cand[c], cand[pick]);
            if (gap[c] < 0 || d < gap[c])
                gap[c] = d;
            if (gap[c] > 0 && (next < 0 || gap[c] > gap[next]))
                next = static_cast<int>(c);
        }
        pick = next;
    }
    return placed;
}
