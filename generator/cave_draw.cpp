// The cave drawn at full size: the design blurred and interpolated between
// design-cell centres, two noise layers added, cut at one half, in parallel
// by rows; the chambers opened and the edges kept rock.
#include "generator/cave_parts.h"

#include "generator/parallel.h"
#include "generator/random.h"

#include <algorithm>

namespace {

constexpr int fine_noise = 20;  // amplitude of the 4-cell noise, of 256
constexpr int broad_noise = 48; // amplitude of the 16-cell noise, of 256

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

void rock_edges(unsigned char* cells, int w, int h)
{
    for (int x = 0; x < w; ++x)
        cells[x] = cells[static_cast<size_t>(h - 1) * w + x] = 1;
    for (int y = 0; y < h; ++y)
        cells[static_cast<size_t>(y) * w] = cells[static_cast<size_t>(y) * w + w - 1] = 1;
}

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
    const design d = design_cave(w, h, seed, sites, n_sites);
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
    rock_edges(cells, w, h);
}
