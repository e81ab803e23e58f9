// The choice of the presentation path and the frame's way into a window
// surface: a bottom-up RGB frame turned into the surface's rows and format.
#include "shell/present.h"

#include <cstring>

bool surface_path = false;

bool software_renderer(const char* renderer)
{
    if (!renderer)
        return false;
    static const char* const names[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};
    for (const char* name : names)
        if (std::strstr(renderer, name))
            return true;
    return false;
}

// The frame's row y (from the bottom) into one 4-byte pixel row: the
// common case, written in one tight loop.
static void write_row_32(const SDL_PixelFormat* f, const unsigned char* src, Uint32* dst, int width)
{
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift;
    const Uint32 alpha = f->Amask;
    for (int x = 0; x < width; ++x, src += 3)
        dst[x] = (Uint32(src[0]) << rs) | (Uint32(src[1]) << gs) | (Uint32(src[2]) << bs) | alpha;
}

void write_frame_to_surface(SDL_Surface* surface, const unsigned char* frame)
{
    const SDL_PixelFormat* f = surface->format;
    const int width = surface->w < 640 ? surface->w : 640;
    const int rows = surface->h < 480 ? surface->h : 480;
    const bool plain_32 = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* src = frame + y * 640 * 3;
        auto* dst = static_cast<Uint8*>(surface->pixels) + (surface->h - 1 - y) * surface->pitch;
        if (plain_32) {
            write_row_32(f, src, reinterpret_cast<Uint32*>(dst), width);
            continue;
        }
        for (int x = 0; x < width; ++x, src += 3, dst += f->BytesPerPixel) {
            const Uint32 v = SDL_MapRGB(f, src[0], src[1], src[2]);
            std::memcpy(dst, &v, f->BytesPerPixel); // little-endian: the low bytes are the pixel's
        }
    }
}
