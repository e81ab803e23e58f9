// Passages carved where the ship cannot get: from every unreached target a
// straight passage to the nearest reached block, then the reach worked out
// again, round after round.
#include "generator/cave_parts.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int passage_radius = 28; // wide enough that a diagonal passage leaves side-by-side clear blocks
constexpr int max_carve_rounds = 16;

} // namespace

int carve_passages(unsigned char* cells, int w, int h, int sx, int sy, const reach_target* targets, int n,
                   reach_map& reach, int threads)
{
    int carved = 0;
    std::vector<unsigned char> seen;
    std::vector<int> queue;
    for (int round = 0; round < max_carve_rounds; ++round) {
        bool changed = false;
        bool anything_reached = false;
        for (unsigned char r : reach.reached)
            if (r) {
                anything_reached = true;
                break;
            }
        if (!anything_reached)
            return carved; // the start itself has no room: nothing to join to
        for (int t = 0; t < n; ++t) {
            const reach_target& tg = targets[t];
            if (reaches(reach, tg.x, tg.y, tg.near))
                continue;
            // The nearest reached block, breadth-first over all blocks from the target's.
            const int bw = reach.bw, bh = reach.bh;
            seen.assign(static_cast<size_t>(bw) * bh, 0);
            queue.clear();
            int first = std::clamp(tg.y / reach_block, 0, bh - 1) * bw + std::clamp(tg.x / reach_block, 0, bw - 1);
            seen[first] = 1;
            queue.push_back(first);
            int found = -1;
            for (size_t head = 0; head < queue.size() && found < 0; ++head) {
                int at = queue[head], bx = at % bw, by = at / bw;
                const int next[4] = {bx > 0 ? at - 1 : -1, bx < bw - 1 ? at + 1 : -1, by > 0 ? at - bw : -1,
                                     by < bh - 1 ? at + bw : -1};
                for (int nb : next)
                    if (nb >= 0 && !seen[nb]) {
                        seen[nb] = 1;
                        if (reach.reached[nb]) {
                            found = nb;
                            break;
                        }
                        queue.push_back(nb);
                    }
            }
            if (found < 0)
                continue;
            // A straight passage from the target to that block's centre: a disk
            // of radius 28 every 4 cells along the way.
            const long long fx = (found % bw) * reach_block + reach_block / 2, fy = (found / bw) * reach_block + reach_block / 2;
            const long long len = std::max(std::llabs(fx - tg.x), std::llabs(fy - tg.y));
            for (long long k = 0; k <= len; k += reach_block) {
                cave_site disk{static_cast<int>(tg.x + (fx - tg.x) * k / std::max(1LL, len)),
                               static_cast<int>(tg.y + (fy - tg.y) * k / std::max(1LL, len)), passage_radius};
                open_chambers(cells, w, h, &disk, 1);
            }
            cave_site end{static_cast<int>(fx), static_cast<int>(fy), passage_radius};
            open_chambers(cells, w, h, &end, 1);
            ++carved;
            changed = true;
        }
        if (!changed)
            return carved;
        rock_edges(cells, w, h); // where a passage came close
        find_reach(cells, w, h, sx, sy, reach, threads);
    }
    return carved;
}
