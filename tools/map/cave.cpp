// The cave generator: design on an 8-cell grid (cellular caves, chambers,
// tunnel worms), drawing at full size through a blurred field and two noise
// layers, the block-wise reach check, passage carving and vantor sites.
// Integer arithmetic only, so every machine draws the same cave.
#include "tools/map/cave.h"

#include "tools/map/directions.h"
#include "tools/map/parallel.h"
#include "tools/map/random.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int design_cell = 8;   // cells per side of one design cell
constexpr int design_border = 2; // design cells of solid rock along every edge
constexpr int cave_grain = 4;    // the natural caves grow on a grid of 4 x 4 design cells
constexpr int design_wobble = 100; // smooth noise (one point per 4 design cells) that bends the caves' walls, of 256
constexpr int rock_low = 440, rock_high = 640; // rock share of the cave seed, per mille, by the density field
constexpr int min_pocket = 80;   // open pockets smaller than this many design cells become rock
constexpr int worm_margin = 10;  // tunnel centres keep this many design cells from the edges
constexpr int fine_noise = 20;   // amplitude of the 4-cell noise, of 256
constexpr int broad_noise = 48;  // amplitude of the 16-cell noise, of 256
constexpr int passage_radius = 28; // wide enough that a diagonal passage leaves side-by-side clear blocks
constexpr int max_carve_rounds = 16;

// Stage numbers: each stage draws from its own generator.
enum : uint64_t { stage_fill = 1, stage_nodes, stage_worms, stage_vantors };
enum : uint32_t { layer_density = 1, layer_broad, layer_fine, layer_wobble, layer_region };

struct design {
    int cw, ch;
    std::vector<unsigned char> open;   // 1 open, 0 rock
    std::vector<unsigned char> carved; // chambers and tunnels: kept open by the smoothing
};

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

long long dist2(cell_pos a, cell_pos b)
{
    long long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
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
            for (int blobs = between(rng, 1, 4); blobs > 0; --blobs)
                carve_disk(d, std::clamp(c.x + between(rng, -r, r), worm_margin, d.cw - worm_margin),
                           std::clamp(c.y + between(rng, -r, r), worm_margin, d.ch - worm_margin),
                           between(rng, 3, std::max(3, r - 1)));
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

// The design grid blurred by 1-2-1 in both directions: 0 (rock all round)
// to 256 (open all round); outside the grid counts as rock.
std::vector<int> blur_design(const design& d)
{
    static const int weight[3] = {1, 2, 1};
    std::vector<int> b(d.open.size());
    for (int j = 0; j < d.ch; ++j)
        for (int i = 0; i < d.cw; ++i) {
            int sum = 0;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    int x = i + di, y = j + dj;
                    if (x >= 0 && y >= 0 && x < d.cw && y < d.ch)
                        sum += weight[di + 1] * weight[dj + 1] * d.open[static_cast<size_t>(y) * d.cw + x];
                }
            b[static_cast<size_t>(j) * d.cw + i] = sum * 16;
        }
    return b;
}

// A noise lattice of values 0..2a, one point every `spacing` cells plus a spare row and column.
std::vector<int> noise_lattice(uint64_t seed, uint32_t layer, int w, int h, int spacing, int a, int& lw)
{
    lw = w / spacing + 2;
    int lh = h / spacing + 2;
    std::vector<int> l(static_cast<size_t>(lw) * lh);
    for (int j = 0; j < lh; ++j)
        for (int i = 0; i < lw; ++i)
            l[static_cast<size_t>(j) * lw + i] =
                static_cast<int>(lattice_value(seed, layer, i, j, static_cast<uint32_t>(2 * a + 1)));
    return l;
}

// What the drawing at full size reads, shared by the threads.
struct render_job {
    unsigned char* cells;
    int w, h;
    const design* d;
    const int* blur;
    const int* broad;
    int broad_w;
    const int* fine;
    int fine_w;
    const int* xa; // per column: the design columns left and right of it and the weight of the right one (0..15)
    const int* xb;
    const int* xf;
};

// Draws rows y0..y1-1 at full size. A cell is open where the blurred design,
// interpolated between design-cell centres, plus the two noise layers
// (interpolated between their lattice points) reaches one half; everything
// is counted in 1/65536. Each row first interpolates the lattices vertically,
// so the inner loop per cell is three weighted pairs and a compare.
void render_rows(const render_job& job, int y0, int y1)
{
    const design& d = *job.d;
    std::vector<int> row_b(d.cw), row_broad(job.broad_w), row_fine(job.fine_w);
    const int threshold = (128 + broad_noise + fine_noise) * 256;
    for (int y = y0; y < y1; ++y) {
        int v = 2 * y - 7; // centre of cell y in 1/16 design cells, from the first design centre
        int j0 = floor_div(v, 16), fy = v - 16 * j0;
        int ja = std::clamp(j0, 0, d.ch - 1), jb = std::clamp(j0 + 1, 0, d.ch - 1);
        for (int i = 0; i < d.cw; ++i)
            row_b[i] = job.blur[static_cast<size_t>(ja) * d.cw + i] * (16 - fy) +
                       job.blur[static_cast<size_t>(jb) * d.cw + i] * fy;
        int bj = y >> 4, bf = y & 15;
        for (int i = 0; i < job.broad_w; ++i)
            row_broad[i] = job.broad[static_cast<size_t>(bj) * job.broad_w + i] * (16 - bf) +
                           job.broad[static_cast<size_t>(bj + 1) * job.broad_w + i] * bf;
        int fj = y >> 2, ff = y & 3;
        for (int i = 0; i < job.fine_w; ++i)
            row_fine[i] = job.fine[static_cast<size_t>(fj) * job.fine_w + i] * (4 - ff) +
                          job.fine[static_cast<size_t>(fj + 1) * job.fine_w + i] * ff;
        unsigned char* out = job.cells + static_cast<size_t>(y) * job.w;
        for (int x = 0; x < job.w; ++x) {
            int b = row_b[job.xa[x]] * (16 - job.xf[x]) + row_b[job.xb[x]] * job.xf[x];
            int n2 = row_broad[x >> 4] * (16 - (x & 15)) + row_broad[(x >> 4) + 1] * (x & 15);
            int n1 = row_fine[x >> 2] * (4 - (x & 3)) + row_fine[(x >> 2) + 1] * (x & 3);
            out[x] = (b + n2 + 16 * n1 >= threshold) ? 0 : 1;
        }
    }
}

} // namespace

void open_chambers(unsigned char* cells, int w, int h, const cave_site* sites, int n_sites)
{
    for (int s = 0; s < n_sites; ++s) {
        const cave_site& c = sites[s];
        long long lim = static_cast<long long>(c.radius) * c.radius;
        for (int y = std::max(0, c.y - c.radius); y <= std::min(h - 1, c.y + c.radius); ++y)
            for (int x = std::max(0, c.x - c.radius); x <= std::min(w - 1, c.x + c.radius); ++x) {
                long long dx = x - c.x, dy = y - c.y;
                if (dx * dx + dy * dy <= lim)
                    cells[static_cast<size_t>(y) * w + x] = 0;
            }
    }
}

void build_cave(unsigned char* cells, int w, int h, uint64_t seed, const cave_site* sites, int n_sites, int threads)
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

    std::vector<int> blur = blur_design(d);
    int broad_w = 0, fine_w = 0;
    std::vector<int> broad = noise_lattice(seed, layer_broad, w, h, 16, broad_noise, broad_w);
    std::vector<int> fine = noise_lattice(seed, layer_fine, w, h, 4, fine_noise, fine_w);
    std::vector<int> xa(w), xb(w), xf(w);
    for (int x = 0; x < w; ++x) {
        int u = 2 * x - 7, i0 = floor_div(u, 16);
        xf[x] = u - 16 * i0;
        xa[x] = std::clamp(i0, 0, d.cw - 1);
        xb[x] = std::clamp(i0 + 1, 0, d.cw - 1);
    }
    render_job job{cells, w, h, &d, blur.data(), broad.data(), broad_w, fine.data(), fine_w,
                   xa.data(), xb.data(), xf.data()};
    in_parallel(h, threads, [&job](int lo, int hi) { render_rows(job, lo, hi); });

    open_chambers(cells, w, h, sites, n_sites);
    for (int x = 0; x < w; ++x)
        cells[x] = cells[static_cast<size_t>(h - 1) * w + x] = 1;
    for (int y = 0; y < h; ++y)
        cells[static_cast<size_t>(y) * w] = cells[static_cast<size_t>(y) * w + w - 1] = 1;
}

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
        // Keep the edges rock where a passage came close.
        for (int x = 0; x < w; ++x)
            cells[x] = cells[static_cast<size_t>(h - 1) * w + x] = 1;
        for (int y = 0; y < h; ++y)
            cells[static_cast<size_t>(y) * w] = cells[static_cast<size_t>(y) * w + w - 1] = 1;
        find_reach(cells, w, h, sx, sy, reach, threads);
    }
    return carved;
}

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
