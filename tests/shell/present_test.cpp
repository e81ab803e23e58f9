// The presentation path: which renderer strings are software rasterizers, and
// the frame written into window surfaces of every size and pixel format,
// held to SDL's own conversion of the frame turned upright.
#include "shell/present.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(Present, SoftwareRenderers)
{
    struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(software_renderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

// The surface as it must look: a marker colour outside the frame's rectangle,
// inside it SDL's conversion of the frame with its rows turned top-down.
static std::vector<Uint8> expected_surface(const SDL_Surface* s, const std::vector<unsigned char>& frame, Uint32 marker)
{
    const int bpp = s->format->BytesPerPixel;
    std::vector<Uint8> out(static_cast<size_t>(s->pitch) * s->h);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            SDL_memcpy(&out[static_cast<size_t>(y) * s->pitch + x * bpp], &marker, bpp);
    std::vector<unsigned char> upright(frame.size());
    for (int y = 0; y < 480; ++y)
        SDL_memcpy(&upright[(479 - y) * 1920], &frame[y * 1920], 1920);
    std::vector<Uint8> converted(640 * 480 * 4);
    EXPECT_EQ(SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_RGB24, upright.data(), 1920, s->format->format,
                                converted.data(), 640 * bpp),
              0);
    // Upright row r of the frame is surface row r - (480 - h): the frame's
    // bottom row on the surface's bottom row.
    for (int y = 0; y < s->h; ++y) {
        const int r = y + 480 - s->h;
        if (r < 0 || r >= 480)
            continue;
        const int width = s->w < 640 ? s->w : 640;
        SDL_memcpy(&out[static_cast<size_t>(y) * s->pitch], &converted[static_cast<size_t>(r) * 640 * bpp],
                   static_cast<size_t>(width) * bpp);
    }
    return out;
}

TEST(Present, FrameIntoSurfacesOfEverySizeAndFormat)
{
    std::mt19937 rng(12);
    std::vector<unsigned char> frame(640 * 480 * 3);
    for (auto& b : frame)
        b = static_cast<unsigned char>(rng());
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888,
                              SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_BGR24};
    const int sizes[][2] = {{640, 480}, {800, 600}, {320, 200}, {1, 1}, {641, 479}};
    for (Uint32 format : formats) {
        for (const auto& size : sizes) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size[0], size[1], 0, format);
            ASSERT_NE(s, nullptr) << SDL_GetError();
            const Uint32 marker = SDL_MapRGB(s->format, 12, 200, 77);
            SDL_FillRect(s, nullptr, marker);
            write_frame_to_surface(s, frame.data());
            const std::vector<Uint8> want = expected_surface(s, frame, marker);
            const auto* got = static_cast<const Uint8*>(s->pixels);
            int wrong = 0, first = -1;
            for (int y = 0; y < s->h; ++y)
                for (int i = 0; i < s->w * s->format->BytesPerPixel; ++i) {
                    const size_t at = static_cast<size_t>(y) * s->pitch + i;
                    if (got[at] != want[at] && wrong++ == 0)
                        first = y;
                }
            EXPECT_EQ(wrong, 0) << SDL_GetPixelFormatName(format) << " " << size[0] << "x" << size[1]
                                << ", first wrong row " << first;
            SDL_FreeSurface(s);
        }
    }
}
