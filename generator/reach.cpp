// The block-wise reach check: which 4 x 4 blocks fit the ship (no rock within
// 12 cells) and which of those join the start's block side by side, and the
// question whether a place lies near a reached block.
#include "generator/cave_parts.h"

#include "generator/parallel.h"

#include <algorithm>
#include <cstring>

void find_reach(const unsigned char* cells, int w, int h, int sx, int sy, reach_map& reach, int threads)
{
    const int bw = (w + reach_block - 1) / reach_block, bh = (h + reach_block - 1) / reach_block;
    reach.bw = bw;
    reach.bh = bh;
    // Rock blocks: any rock cell in the block, or a block that sticks out of the grid.
    std::vector<unsigned char> rock(static_cast<size_t>(bw) * bh);
    in_parallel(bh, threads, [&](int lo, int hi) {
        for (int by = lo; by < hi; ++by) {
            unsigned char* out = &rock[static_cast<size_t>(by) * bw];
            std::memset(out, 0, bw);
            if ((by + 1) * reach_block > h) {
                std::memset(out, 1, bw);
                continue;
            }
            for (int r = 0; r < reach_block; ++r) {
                const unsigned char* row = cells + static_cast<size_t>(by * reach_block + r) * w;
                for (int x = 0; x < w; ++x)
                    out[x / reach_block] |= row[x] == 1;
            }
            if (w % reach_block)
                out[bw - 1] = 1;
        }
    });
    // Clear: no rock block within 3 blocks per axis, which covers every cell
    // within 12 of every cell of the block. Rows first, then columns.
    const int span = (ship_clearance + reach_block - 1) / reach_block;
    std::vector<unsigned char> near_rows(rock.size());
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            unsigned char any = 0;
            for (int k = bx - span; k <= bx + span && !any; ++k)
                any = (k < 0 || k >= bw) ? 1 : rock[static_cast<size_t>(by) * bw + k];
            near_rows[static_cast<size_t>(by) * bw + bx] = any;
        }
    reach.clear.assign(rock.size(), 0);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            unsigned char any = 0;
            for (int k = by - span; k <= by + span && !any; ++k)
                any = (k < 0 || k >= bh) ? 1 : near_rows[static_cast<size_t>(k) * bw + bx];
            reach.clear[static_cast<size_t>(by) * bw + bx] = !any;
        }
    // Flood from the start's block through side-by-side clear blocks.
    reach.reached.assign(rock.size(), 0);
    int s_bx = sx / reach_block, s_by = sy / reach_block;
    if (sx < 0 || sy < 0 || s_bx >= bw || s_by >= bh || !reach.clear[static_cast<size_t>(s_by) * bw + s_bx])
        return;
    std::vector<int> queue;
    queue.push_back(s_by * bw + s_bx);
    reach.reached[queue[0]] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        int at = queue[head], bx = at % bw, by = at / bw;
        const int next[4] = {bx > 0 ? at - 1 : -1, bx < bw - 1 ? at + 1 : -1, by > 0 ? at - bw : -1,
                             by < bh - 1 ? at + bw : -1};
        for (int n : next)
            if (n >= 0 && reach.clear[n] && !reach.reached[n]) {
                reach.reached[n] = 1;
                queue.push_back(n);
            }
    }
}

bool reaches(const reach_map& reach, int x, int y, int near)
{
    int bx0 = std::max(0, floor_div(x - near, reach_block)), bx1 = std::min(reach.bw - 1, floor_div(x + near, reach_block));
    int by0 = std::max(0, floor_div(y - near, reach_block)), by1 = std::min(reach.bh - 1, floor_div(y + near, reach_block));
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx)
            if (reach.reached[static_cast<size_t>(by) * reach.bw + bx])
                return true;
    return false;
}
