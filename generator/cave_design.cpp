// The cave's design on an 8-cell grid: cellular natural caves bent by smooth
// noise, chambers at the sites and at spread-out nodes joined by winding
// tunnel worms, then smoothed and cleared of specks. Integer arithmetic only.
#include "generator/cave_parts.h"

#include "generator/directions.h"
#include "generator/random.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int design_border = 2; // design cells of solid rock along every edge
constexpr int cave_grain = 4;    // the natural caves grow on a grid of 4 x 4 design cells
constexpr int design_wobble = 100; // smooth noise (one point per 4 design cells) that bends the caves' walls, of 256
constexpr int rock_low = 440, rock_high = 640; // rock share of the cave seed, per mille, by the density field
constexpr int min_pocket = 80;   // open pockets smaller than this many design cells become rock
constexpr int worm_margin = 10;  // tunnel centres keep this many design cells from the edges

// One smoothing step of a rock/open grid: a cell becomes rock when 5 or more
// of the 9 cells around it (itself included; outside counts as rock) are rock.
// Cells marked in keep stay open.
void smooth(std::vector<unsigned char>& open, int cw, int ch, const unsigned char* keep)
{
    std::vector<unsigned char> next(open.size());
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
            int rock = 0;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    int x = i + di, y = j + dj;
                    rock += (x < 0 || y < 0 || x >= cw || y >= ch) ? 1 : !open[static_cast<size_t>(y) * cw + x];
                }
            size_t at = static_cast<size_t>(j) * cw + i;
            next[at] = (keep && keep[at]) ? 1 : (rock >= 5 ? 0 : 1);
        }
    open.swap(next);
}

// The natural caves: random fill on a grid of 32 cells, denser where a broad
// density field says so, grown into caves by the smoothing rule.
void natural_caves(design& d, uint64_t seed)
{
    int gw = (d.cw + cave_grain - 1) / cave_grain, gh = (d.ch + cave_grain - 1) / cave_grain;
    std::vector<unsigned char> g(static_cast<size_t>(gw) * gh);
    map_rng rng = make_rng(seed, stage_fill);
    // Two layers of density: regions of about 1300 cells (dense rock or wide
    // caverns) and local variation of about 260 cells.
    auto layer = [seed](uint32_t which, int span, int i, int j) {
        int li = i / span, lj = j / span, fi = i % span, fj = j % span;
        int v00 = static_cast<int>(lattice_value(seed, which, li, lj, 256));
        int v10 = static_cast<int>(lattice_value(seed, which, li + 1, lj, 256));
        int v01 = static_cast<int>(lattice_value(seed, which, li, lj + 1, 256));
        int v11 = static_cast<int>(lattice_value(seed, which, li + 1, lj + 1, 256));
        return ((v00 * (span - fi) + v10 * fi) * (span - fj) + (v01 * (span - fi) + v11 * fi) * fj) / (span * span);
    };
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
            int dens = (2 * layer(layer_region, 40, i, j) + layer(layer_density, 8, i, j)) / 3;
            int rock_per_mille = rock_low + dens * (rock_high - rock_low) / 255;
            bool edge = i < 1 || j < 1 || i >= gw - 1 || j >= gh - 1;
            g[static_cast<size_t>(j) * gw + i] = (edge || static_cast<int>(below(rng, 1000)) < rock_per_mille) ? 0 : 1;
        }
    for (int k = 0; k < 4; ++k)
        smooth(g, gw, gh, nullptr);
    // Onto the design grid: the caves interpolated between grain centres and
    // cut at one half with smooth noise added, so the walls come out rounded
    // and bent instead of blocky.
    for (int j = 0; j < d.ch; ++j) {
        int v = 2 * j + 1 - cave_grain, j0 = floor_div(v, 2 * cave_grain), fj = v - 2 * cave_grain * j0;
        int ja = std::clamp(j0, 0, gh - 1), jb = std::clamp(j0 + 1, 0, gh - 1);
        for (int i = 0; i < d.cw; ++i) {
            int u = 2 * i + 1 - cave_grain, i0 = floor_div(u, 2 * cave_grain), fi = u - 2 * cave_grain * i0;
            int ia = std::clamp(i0, 0, gw - 1), ib = std::clamp(i0 + 1, 0, gw - 1);
            const int n = 2 * cave_grain;
            int open = (g[static_cast<size_t>(ja) * gw + ia] * (n - fi) + g[static_cast<size_t>(ja) * gw + ib] * fi) *
                           (n - fj) +
                       (g[static_cast<size_t>(jb) * gw + ia] * (n - fi) + g[static_cast<size_t>(jb) * gw + ib] * fi) * fj;
            int li = i / 4, lj = j / 4, wi = i % 4, wj = j % 4;
            auto lv = [&](int a, int b) {
                return static_cast<int>(lattice_value(seed, layer_wobble, a, b, 2 * design_wobble + 1)) - design_wobble;
            };
            int wobble = ((lv(li, lj) * (4 - wi) + lv(li + 1, lj) * wi) * (4 - wj) +
                          (lv(li, lj + 1) * (4 - wi) + lv(li + 1, lj + 1) * wi) * wj) /
                         16;
            d.open[static_cast<size_t>(j) * d.cw + i] = open * 256 / (n * n) + wobble >= 128 ? 1 : 0;
        }
    }
    smooth(d.open, d.cw, d.ch, nullptr);
}

// Opens a disk on the design grid and marks it carved. The disk covers the
// 7 x 7 square around its centre from radius 4 on (r^2 + r >= 18).
void carve_disk(design& d, int cx, int cy, int r)
{
    int lim = r * r + r;
    for (int y = std::max(0, cy - r); y <= std::min(d.ch - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(d.cw - 1, cx + r); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= lim) {
                size_t at = static_cast<size_t>(y) * d.cw + x;
                d.open[at] = 1;
                d.carved[at] = 1;
            }
}

// The heading of the 64 closest to the direction (dx, dy).
int heading_toward(long long dx, long long dy)
{
    int best = 0;
    long long best_dot = 0;
    for (int k = 0; k < heading_count; ++k) {
        long long dot = dx * heading_vec[k][0] + dy * heading_vec[k][1];
        if (k == 0 || dot > best_dot) {
            best = k;
            best_dot = dot;
        }
    }
    return best;
}

// A winding tunnel from design cell a to design cell b: a worm that steers
// toward b with a wandering offset of up to 45 degrees and a width that
// drifts between 4 and 7 design cells of radius. Consecutive centres are
// joined side by side, never only corner to corner.
void carve_worm(design& d, cell_pos a, cell_pos b, map_rng& rng)
{
    long long px = a.x * 256LL + 128, py = a.y * 256LL + 128;
    const long long tx = b.x * 256LL + 128, ty = b.y * 256LL + 128;
    int heading = heading_toward(tx - px, ty - py);
    int wander = 0, radius = between(rng, 4, 6);
    int cx = a.x, cy = a.y;
    carve_disk(d, cx, cy, radius);
    long long far = std::llabs(tx - px) + std::llabs(ty - py);
    long long steps_left = far / 64 + 400; // half-cell steps: about four times the way
    const long long lo_x = worm_margin * 256LL, hi_x = (d.cw - worm_margin) * 256LL;
    const long long lo_y = worm_margin * 256LL, hi_y = (d.ch - worm_margin) * 256LL;
    for (int step = 0; steps_left-- > 0; ++step) {
        long long ex = tx - px, ey = ty - py;
        if (ex * ex + ey * ey <= 512LL * 512LL)
            break;
        wander = std::clamp(wander + between(rng, -1, 1), -8, 8);
        int goal = (heading_toward(ex, ey) + wander) & (heading_count - 1);
        int turn = ((goal - heading + 96) & 63) - 32; // signed difference in -32..31
        heading = (heading + std::clamp(turn, -2, 2)) & (heading_count - 1);
        px = std::clamp(px + heading_vec[heading][0] / 2, lo_x, hi_x);
        py = std::clamp(py + heading_vec[heading][1] / 2, lo_y, hi_y);
        if (step % 8 == 0)
            radius = std::clamp(radius + between(rng, -1, 1), 4, 7);
        int nx = static_cast<int>(px >> 8), ny = static_cast<int>(py >> 8);
        if (nx != cx && ny != cy)
            carve_disk(d, nx, cy, radius);
        if (nx != cx || ny != cy)
            carve_disk(d, nx, ny, radius);
        cx = nx;
        cy = ny;
    }
    // The last stretch straight in, one axis at a time.
    while (cx != b.x || cy != b.y) {
        if (cx != b.x)
            cx += cx < b.x ? 1 : -1;
        else
            cy += cy < b.y ? 1 : -1;
        carve_disk(d, cx, cy, radius);
    }
}

// The tunnel network: chambers at the sites and at one jittered node per
// 800 x 800 cells, the shortest tree joining all of them, and a tunnel for a
// third of the nodes to their nearest node that the tree did not join, for loops.
void tunnel_network(design& d, uint64_t seed, const cave_site* sites, int n_sites)
{
    map_rng rng = make_rng(seed, stage_nodes);
    std::vector<cell_pos> nodes;
    for (int s = 0; s < n_sites; ++s) {
        cell_pos c{sites[s].x / design_cell, sites[s].y / design_cell};
        nodes.push_back(c);
        carve_disk(d, c.x, c.y, (sites[s].radius + 40) / design_cell);
    }
    constexpr int spacing = 100;
    int inner_w = d.cw - 2 * worm_margin, inner_h = d.ch - 2 * worm_margin;
    int nx = std::max(1, inner_w / spacing), ny = std::max(1, inner_h / spacing);
    for (int gy = 0; gy < ny; ++gy)
        for (int gx = 0; gx < nx; ++gx) {
            int x0 = worm_margin + inner_w * gx / nx, x1 = worm_margin + inner_w * (gx + 1) / nx;
            int y0 = worm_margin + inner_h * gy / ny, y1 = worm_margin + inner_h * (gy + 1) / ny;
            cell_pos c{between(rng, x0 + (x1 - x0) / 5, x1 - (x1 - x0) / 5),
                       between(rng, y0 + (y1 - y0) / 5, y1 - (y1 - y0) / 5)};
            nodes.push_back(c);
            int r = between(rng, 4, 11);
            carve_disk(d, c.x, c.y, r);
            for (int blobs = between(rng, 1, 4); blobs > 0; --blobs) {
                // Drawn one by one, radius first, then y, then x: as arguments of
                // one call their order would be the compiler's choice.
                int blob_r = between(rng, 3, std::max(3, r - 1));
                int blob_y = std::clamp(c.y + between(rng, -r, r), worm_margin, d.ch - worm_margin);
                int blob_x = std::clamp(c.x + between(rng, -r, r), worm_margin, d.cw - worm_margin);
                carve_disk(d, blob_x, blob_y, blob_r);
            }
        }
    int n = static_cast<int>(nodes.size());
    // Prim's tree on squared distances.
    std::vector<int> parent(n, -1);
    std::vector<long long> best(n, -1);
    std::vector<unsigned char> in_tree(n, 0);
    std::vector<std::pair<int, int>> edges;
    in_tree[0] = 1;
    for (int i = 1; i < n; ++i) {
        best[i] = dist2(nodes[0], nodes[i]);
        parent[i] = 0;
    }
    for (int added = 1; added < n; ++added) {
        int pick = -1;
        for (int i = 0; i < n; ++i)
            if (!in_tree[i] && (pick < 0 || best[i] < best[pick]))
                pick = i;
        in_tree[pick] = 1;
        edges.emplace_back(parent[pick], pick);
        for (int i = 0; i < n; ++i)
            if (!in_tree[i] && dist2(nodes[pick], nodes[i]) < best[i]) {
                best[i] = dist2(nodes[pick], nodes[i]);
                parent[i] = pick;
            }
    }
    size_t tree_edges = edges.size();
    for (int i = 0; i < n; ++i) {
        if (below(rng, 3) != 0)
            continue;
        int near = -1;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            bool joined = false;
            for (size_t e = 0; e < tree_edges; ++e)
                if ((edges[e].first == i && edges[e].second == j) || (edges[e].first == j && edges[e].second == i))
                    joined = true;
            if (!joined && (near < 0 || dist2(nodes[i], nodes[j]) < dist2(nodes[i], nodes[near])))
                near = j;
        }
        if (near >= 0)
            edges.emplace_back(i, near);
    }
    map_rng worm_rng = make_rng(seed, stage_worms);
    for (const auto& e : edges)
        carve_worm(d, nodes[e.first], nodes[e.second], worm_rng);
}

// Fills the open pockets of fewer than min_pocket design cells (joined side
// by side) with rock: specks that would look like noise, not caves.
void fill_pockets(design& d)
{
    std::vector<int> label(d.open.size(), -1), members;
    for (size_t seed_at = 0; seed_at < d.open.size(); ++seed_at) {
        if (!d.open[seed_at] || label[seed_at] >= 0)
            continue;
        members.clear();
        members.push_back(static_cast<int>(seed_at));
        label[seed_at] = 1;
        for (size_t head = 0; head < members.size(); ++head) {
            int at = members[head], i = at % d.cw;
            const int next[4] = {i > 0 ? at - 1 : -1, i < d.cw - 1 ? at + 1 : -1, at - d.cw, at + d.cw};
            for (int n : next)
                if (n >= 0 && n < static_cast<int>(d.open.size()) && d.open[n] && label[n] < 0) {
                    label[n] = 1;
                    members.push_back(n);
                }
        }
        if (members.size() < static_cast<size_t>(min_pocket))
            for (int at : members)
                d.open[at] = 0;
    }
}

} // namespace

design design_cave(int w, int h, uint64_t seed, const cave_site* sites, int n_sites)
{
    design d;
    d.cw = (w + design_cell - 1) / design_cell;
    d.ch = (h + design_cell - 1) / design_cell;
    d.open.assign(static_cast<size_t>(d.cw) * d.ch, 0);
    d.carved.assign(d.open.size(), 0);
    natural_caves(d, seed);
    tunnel_network(d, seed, sites, n_sites);
    smooth(d.open, d.cw, d.ch, d.carved.data());
    for (int j = 0; j < d.ch; ++j)
        for (int i = 0; i < d.cw; ++i)
            if (i < design_border || j < design_border || i >= d.cw - design_border || j >= d.ch - design_border)
                d.open[static_cast<size_t>(j) * d.cw + i] = 0;
    fill_pockets(d);
    return d;
}
