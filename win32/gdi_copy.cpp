// The GDI copy of the frame: the last frame in the DIB's byte order (blue,
// green, red; row 0 at the bottom, as the frame buffer keeps it; 1,920-byte
// rows need no padding), painted at its place in the client area. Only the
// rows that differ from the frame before are turned into the DIB's order.
#include "win32/gdi_copy.h"

#include "raster/frame.h"

#include <cstring>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

bool frames_by_gdi = false;

static unsigned char dib_pixels[frame_bytes];

// The frame the DIB holds, as the game drew it; false before the first.
static unsigned char dib_frame[frame_bytes];
static bool dib_holds_frame = false;

constexpr int row_bytes = frame_w * 3;

// One row in the DIB's order: the red and blue of every pixel swapped.
static void swap_row_plain(const unsigned char* src, unsigned char* dst, int from)
{
    for (int i = from; i < row_bytes; i += 3) {
        dst[i] = src[i + 2];
        dst[i + 1] = src[i + 1];
        dst[i + 2] = src[i];
    }
}

#if defined(__x86_64__)
// The same, five pixels a step with one byte shuffle, where the processor has
// it: each 16-byte store holds the five pixels' 15 bytes and one byte that the
// next step writes again; the last pixels, whose store would leave the row, go
// the plain way.
__attribute__((target("ssse3"))) static void swap_row_ssse3(const unsigned char* src, unsigned char* dst)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int i = 0;
    for (; i + 16 <= row_bytes; i += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), order));
    swap_row_plain(src, dst, i);
}

static void swap_row(const unsigned char* src, unsigned char* dst)
{
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle)
        swap_row_ssse3(src, dst);
    else
        swap_row_plain(src, dst, 0);
}
#else
static void swap_row(const unsigned char* src, unsigned char* dst) { swap_row_plain(src, dst, 0); }
#endif

// Fills the part of rect outside picture with brush.
static void fill_around(HDC dc, const RECT& rect, const RECT& picture, HBRUSH brush)
{
    const RECT strips[] = {{rect.left, rect.top, rect.right, picture.top},
                           {rect.left, picture.bottom, rect.right, rect.bottom},
                           {rect.left, picture.top, picture.left, picture.bottom},
                           {picture.right, picture.top, rect.right, picture.bottom}};
    for (const RECT& strip : strips)
        if (strip.right > strip.left && strip.bottom > strip.top)
            FillRect(dc, &strip, brush);
}

// Paints the DIB at place in the client area, each pixel a whole block of
// the scale, and the rest of the client area black, as the GL path's clear
// leaves it.
static void paint_frame(HWND window, HDC dc, frame_place place)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame_w;
    info.bmiHeader.biHeight = frame_h; // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    RECT client;
    GetClientRect(window, &client);
    const int width = frame_w * place.scale, height = frame_h * place.scale;
    const RECT picture{place.x, client.bottom - place.y - height, place.x + width, client.bottom - place.y};
    if (place.scale == 1) {
        SetDIBitsToDevice(dc, picture.left, picture.top, frame_w, frame_h, 0, 0, 0, frame_h, dib_pixels, &info,
                          DIB_RGB_COLORS);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR); // whole pixels repeated, none blended
        StretchDIBits(dc, picture.left, picture.top, width, height, 0, 0, frame_w, frame_h, dib_pixels, &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    fill_around(dc, client, picture, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void show_by_gdi(HWND window, HDC dc, const unsigned char* frame, frame_place place)
{
    for (std::size_t at = 0; at < frame_bytes; at += row_bytes) {
        if (dib_holds_frame && std::memcmp(dib_frame + at, frame + at, row_bytes) == 0)
            continue;
        std::memcpy(dib_frame + at, frame + at, row_bytes);
        swap_row(frame + at, dib_pixels + at);
    }
    dib_holds_frame = true;
    paint_frame(window, dc, place);
    GdiFlush();
}

bool paint_by_gdi(HWND window, frame_place place)
{
    if (!frames_by_gdi)
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc)
        paint_frame(window, dc, place);
    EndPaint(window, &paint);
    return true;
}
