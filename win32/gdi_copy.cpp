// The GDI copy of the frame: the last frame in the DIB's byte order (blue,
// green, red; row 0 at the bottom, as the frame buffer keeps it; 1,920-byte
// rows need no padding), painted at its place in the client area.
#include "win32/gdi_copy.h"

#include "raster/frame.h"

bool frames_by_gdi = false;

static unsigned char dib_pixels[frame_bytes];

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
    for (std::size_t i = 0; i < frame_bytes; i += 3) {
        dib_pixels[i] = frame[i + 2];
        dib_pixels[i + 1] = frame[i + 1];
        dib_pixels[i + 2] = frame[i];
    }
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
