// The choice of the presentation path and the frame's way into a window
// surface: a bottom-up RGB frame turned into the surface's rows and format,
// the rows the last frame already put there left alone.
#include "desktop/present.h"
#include "common/options.h"

#include <cstring>
#if defined(__x86_64__) && defined(__ELF__)
#include <immintrin.h>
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

// The same, eight pixels a step: one 32-byte load holds their 24 bytes, a
// move of 4-byte groups puts the first four pixels' 12 bytes in the low half
// and the next four's in the high half, and each half is shuffled as above.
__attribute__((target("avx2"))) static void write_row_xrgb_avx2(const unsigned char* src, Uint32* dst, int width,
                                                                Uint32 alpha)
{
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5, 4, 3,
                                           -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(alpha));
    int x = 0;
    for (; 3 * x + 32 <= 3 * width; x += 8) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 3 * x));
        const __m256i pixels = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, halves), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_or_si256(pixels, alpha_bits));
    }
    write_row_xrgb_plain(src + 3 * x, dst + x, width - x, alpha);
}

// The widest of the three the processor runs, chosen once.
static void write_row_xrgb(const unsigned char* src, Uint32* dst, int width, Uint32 alpha)
{
    static const int widest = __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
    if (widest == 2)
        write_row_xrgb_avx2(src, dst, width, alpha);
    else if (widest == 1)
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

// True when shown holds the frame last written into surface at place.
static bool holds(const shown_frame* shown, const SDL_Surface* surface, frame_place place)
{
    return shown && shown->valid && shown->pixels == surface->pixels && shown->w == surface->w &&
           shown->h == surface->h && shown->pitch == surface->pitch && shown->format == surface->format->format &&
           shown->place.scale == place.scale && shown->place.x == place.x && shown->place.y == place.y;
}

SDL_Rect write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame, frame_place place,
                                shown_frame* shown)
{
    const SDL_PixelFormat* f = surface->format;
    const int s = place.scale, bpp = f->BytesPerPixel;
    SDL_Rect band = {place.x, 0, 0, 0};
    if (place.x >= surface->w || place.y >= surface->h)
        return band;
    // The frame columns that show at least in part, and the surface pixels they fill.
    const int room = surface->w - place.x;
    const int columns = room >= 640 * s ? 640 : (room + s - 1) / s;
    const int width = room < 640 * s ? room : 640 * s;
    band.w = width;
    auto* bottom_row = static_cast<Uint8*>(surface->pixels) + (surface->h - 1 - place.y) * surface->pitch +
                       place.x * bpp;
    const bool plain_32 = bpp == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    const bool xrgb = plain_32 && f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
    const bool same_surface = holds(shown, surface, place);
    // The surface rows written, counted up from the bottom one at place.y.
    int lowest = -1, highest = -1;
    for (int y = 0; y < 480 && place.y + y * s < surface->h; ++y) {
        const unsigned char* src = frame + y * 640 * 3;
        if (shown) {
            unsigned char* kept = shown->frame + y * 640 * 3;
            if (same_surface && std::memcmp(kept, src, 640 * 3) == 0)
                continue;
            std::memcpy(kept, src, 640 * 3);
        }
        const int rows = place.y + y * s + s <= surface->h ? s : surface->h - place.y - y * s;
        if (lowest < 0)
            lowest = y * s;
        highest = y * s + rows - 1;
        Uint8* top = bottom_row - y * s * surface->pitch;
        if (xrgb && s == 1) {
            // Straight into the surface's row.
            write_row_xrgb(src, reinterpret_cast<Uint32*>(top), columns, f->Amask);
            continue;
        }
        // Built in a row that stays in the cache, then copied whole into each
        // of the frame row's s surface rows.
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
        for (int k = 0; k < rows; ++k)
            std::memcpy(top - k * surface->pitch, line, static_cast<size_t>(width) * bpp);
    }
    if (shown) {
        shown->valid = true;
        shown->place = place;
        shown->pixels = surface->pixels;
        shown->w = surface->w;
        shown->h = surface->h;
        shown->pitch = surface->pitch;
        shown->format = f->format;
    }
    if (lowest >= 0) {
        band.y = surface->h - 1 - place.y - highest;
        band.h = highest - lowest + 1;
    }
    return band;
}
