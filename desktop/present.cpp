// The choice of the presentation path and the frame's way into a window
// surface: a bottom-up RGB frame turned into the surface's rows and format.
#include "desktop/present.h"
#include "common/options.h"

#include <cstring>
#if defined(__x86_64__) && defined(__ELF__)
#include <tmmintrin.h>
#endif

bool surface_path = false;
int window_scale = 1;

// One row of the frame into one row of 4-byte pixels, red at bit 16 and blue
// at bit 0 (the X server's usual layout), the alpha bits set.
static void write_row_xrgb_plain(const unsigned char* src, Uint32* dst, int width, Uint32 alpha)
{
    for (int x = 0; x < width; ++x)
        dst[x] = (Uint32(src[3 * x]) << 16) | (Uint32(src[3 * x + 1]) << 8) | Uint32(src[3 * x + 2]) | alpha;
}

#if defined(__x86_64__) && defined(__ELF__)
// The same, four pixels a step with one byte shuffle (which plain x86-64
// lacks, so only where the processor has it). Each 16-byte load takes the
// four pixels' 12 bytes and 4 more of the same row; the last few pixels, whose
// load would leave the row, go the plain way.
__attribute__((target("ssse3"))) static void write_row_xrgb_ssse3(const unsigned char* src, Uint32* dst, int width,
                                                                  Uint32 alpha)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(alpha));
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_shuffle_epi8(bytes, order), alpha_bits));
    }
    write_row_xrgb_plain(src + 3 * x, dst + x, width - x, alpha);
}

static void write_row_xrgb(const unsigned char* src, Uint32* dst, int width, Uint32 alpha)
{
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        write_row_xrgb_ssse3(src, dst, width, alpha);
    else
        write_row_xrgb_plain(src, dst, width, alpha);
}
#else
static void write_row_xrgb(const unsigned char* src, Uint32* dst, int width, Uint32 alpha)
{
    write_row_xrgb_plain(src, dst, width, alpha);
}
#endif

// The same for any other 4-byte layout of 8-bit channels.
static void write_row_32(const SDL_PixelFormat* f, const unsigned char* src, Uint32* dst, int width)
{
    for (int x = 0; x < width; ++x)
        dst[x] = (Uint32(src[3 * x]) << f->Rshift) | (Uint32(src[3 * x + 1]) << f->Gshift) |
                 (Uint32(src[3 * x + 2]) << f->Bshift) | f->Amask;
}

// Each of the first n 4-byte pixels of row repeated scale times into wide.
static void widen_row(const Uint32* row, Uint32* wide, int n, int scale)
{
    for (int x = 0; x < n; ++x)
        for (int k = 0; k < scale; ++k)
            *wide++ = row[x];
}

void write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame, frame_place place)
{
    const SDL_PixelFormat* f = surface->format;
    const int s = place.scale, bpp = f->BytesPerPixel;
    if (place.x >= surface->w || place.y >= surface->h)
        return;
    // The frame columns that show at least in part, and the surface pixels they fill.
    const int room = surface->w - place.x;
    const int columns = room >= 640 * s ? 640 : (room + s - 1) / s;
    const int width = room < 640 * s ? room : 640 * s;
    auto* bottom_row = static_cast<Uint8*>(surface->pixels) + (surface->h - 1 - place.y) * surface->pitch +
                       place.x * bpp;
    const bool plain_32 = bpp == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    const bool xrgb = plain_32 && f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
    for (int y = 0; y < 480; ++y) {
        const unsigned char* src = frame + y * 640 * 3;
        // Built in a row that stays in the cache, then copied whole into each
        // of the frame row's s surface rows: the copy fills the surface's lines
        // without reading them first, which matters as the X server has just
        // read them on another core.
        Uint32 row[640], wide[640 * max_scale];
        Uint8 bytes[640 * max_scale * 4];
        const void* line = row;
        if (xrgb) {
            write_row_xrgb(src, row, columns, f->Amask);
        } else if (plain_32) {
            write_row_32(f, src, row, columns);
        } else {
            for (int x = 0; x < columns; ++x) {
                const Uint32 v = SDL_MapRGB(f, src[3 * x], src[3 * x + 1], src[3 * x + 2]);
                for (int k = 0; k < s; ++k) // little-endian: the low bytes are the pixel's
                    std::memcpy(bytes + (x * s + k) * bpp, &v, bpp);
            }
            line = bytes;
        }
        if (plain_32 && s > 1) {
            widen_row(row, wide, columns, s);
            line = wide;
        }
        for (int k = 0; k < s; ++k) {
            const int r = place.y + y * s + k;
            if (r >= surface->h)
                return;
            std::memcpy(bottom_row - (y * s + k) * surface->pitch, line, static_cast<size_t>(width) * bpp);
        }
    }
}
