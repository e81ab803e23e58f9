// The GDI copy of the frame: the last frame in the DIB's byte order (blue,
// green, red; row 0 at the bottom, as the frame buffer keeps it; 1,920-byte
// rows need no padding), painted at the client area's bottom-left corner.
#include "win32/gdi_copy.h"

#include "raster/frame.h"

bool frames_by_gdi = false;

static unsigned char dib_pixels[frame_bytes];

// Paints the DIB at the client area's bottom-left corner and the rest of a
// larger client area black, as the GL path's clear leaves it.
static void paint_frame(HWND window, HDC dc)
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
    const int top = client.bottom - frame_h;
    SetDIBitsToDevice(dc, 0, top, frame_w, frame_h, 0, 0, 0, frame_h, dib_pixels, &info, DIB_RGB_COLORS);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (client.right > frame_w) {
        RECT right{frame_w, 0, client.right, client.bottom};
        FillRect(dc, &right, black);
    }
    if (top > 0) {
        RECT above{0, 0, frame_w, top};
        FillRect(dc, &above, black);
    }
}

void show_by_gdi(HWND window, HDC dc, const unsigned char* frame)
{
    for (std::size_t i = 0; i < frame_bytes; i += 3) {
        dib_pixels[i] = frame[i + 2];
        dib_pixels[i + 1] = frame[i + 1];
        dib_pixels[i + 2] = frame[i];
    }
    paint_frame(window, dc);
    GdiFlush();
}

bool paint_by_gdi(HWND window)
{
    if (!frames_by_gdi)
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc)
        paint_frame(window, dc);
    EndPaint(window, &paint);
    return true;
}
