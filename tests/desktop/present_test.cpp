// The presentation path: which renderer strings are software rasterizers, and
// the frame written into window surfaces of every size and pixel format,
// scaled and placed, held to SDL's own conversion of the frame, and where
// the frame lands in windows and on whole displays.
#include "desktop/present.h"
#include "gl/gl_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"GDI Generic", true}, // the OpenGL 1.1 of Windows itself
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(software_renderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

// The surface as it must look: a marker colour outside the frame's picture,
// inside it SDL's conversion of the frame (its row 0 the picture's bottom
// row), each frame pixel a scale x scale
// block with the picture's bottom-left corner at place, y up from the bottom.
static std::vector<Uint8> expected_surface(const SDL_Surface* s, const std::vector<unsigned char>& frame, Uint32 marker,
                                           frame_place place)
{
    const int bpp = s->format->BytesPerPixel;
    std::vector<Uint8> converted(640 * 480 * 4);
    EXPECT_EQ(SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_RGB24, frame.data(), 1920, s->format->format,
                                converted.data(), 640 * bpp),
              0);
    std::vector<Uint8> out(static_cast<size_t>(s->pitch) * s->h);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const int up = s->h - 1 - y; // rows counted from the bottom
            const int fx = x >= place.x ? (x - place.x) / place.scale : -1;
            const int fy = up >= place.y ? (up - place.y) / place.scale : -1;
            const bool inside = fx >= 0 && fx < 640 && fy >= 0 && fy < 480;
            const Uint8* from = inside ? &converted[(static_cast<size_t>(fy) * 640 + fx) * bpp]
                                       : reinterpret_cast<const Uint8*>(&marker);
            SDL_memcpy(&out[static_cast<size_t>(y) * s->pitch + x * bpp], from, bpp);
        }
    return out;
}

TEST(Present, FramePlaces)
{
    struct {
        int width, height, scale;
        bool fill;
        frame_place want;
    } cases[] = {
        {640, 480, 1, false, {1, 0, 0}},
        {800, 600, 1, false, {1, 0, 0}},   // a resized window keeps the picture bottom-left
        {1280, 960, 2, false, {2, 0, 0}},
        {1000, 700, 3, false, {3, 0, 0}},  // a window smaller than the picture cuts it off
        {1920, 1080, 1, true, {2, 320, 60}},
        {1920, 1200, 4, true, {2, 320, 120}}, // fullscreen takes what fits, not --scale
        {2560, 1440, 1, true, {3, 320, 0}},
        {3840, 2160, 1, true, {4, 640, 120}},
        {1400, 1050, 1, true, {2, 60, 45}},
        {1279, 959, 1, true, {1, 319, 239}},
        {640, 480, 1, true, {1, 0, 0}},
        {600, 400, 1, true, {1, 0, 0}},    // smaller than the frame: scale 1 at the corner
        {5120, 3840, 1, true, {8, 0, 0}},
        {7680, 4320, 1, true, {8, 1280, 240}}, // no larger than the largest --scale
        {7000, 5000, 1, true, {8, 940, 580}},
    };
    for (const auto& c : cases) {
        const frame_place got = place_frame(c.width, c.height, c.scale, c.fill);
        EXPECT_EQ(got.scale, c.want.scale) << c.width << "x" << c.height << " fill " << c.fill;
        EXPECT_EQ(got.x, c.want.x) << c.width << "x" << c.height << " fill " << c.fill;
        EXPECT_EQ(got.y, c.want.y) << c.width << "x" << c.height << " fill " << c.fill;
    }
}

TEST(Present, FrameIntoSurfacesOfEverySizeFormatAndPlace)
{
    std::mt19937 rng(12);
    std::vector<unsigned char> frame(640 * 480 * 3);
    for (auto& b : frame)
        b = static_cast<unsigned char>(rng());
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888,
                              SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_BGR24};
    const struct {
        int w, h;
        frame_place place;
    } cases[] = {
        {640, 480, {1, 0, 0}},     {800, 600, {1, 0, 0}},    {320, 200, {1, 0, 0}},  {1, 1, {1, 0, 0}},
        {641, 479, {1, 0, 0}},     {1280, 960, {2, 0, 0}},   {1300, 970, {2, 7, 5}}, {1000, 700, {2, 0, 0}},
        {1400, 1050, {2, 60, 65}}, {1921, 1441, {3, 0, 1}},  {700, 500, {1, 30, 10}}, {1283, 962, {2, 3, 2}},
        {2000, 1500, {3, 100, 60}}, {50, 50, {8, 10, 10}},   {640, 480, {1, 640, 0}}, {640, 480, {1, 0, 480}},
    };
    for (Uint32 format : formats) {
        for (const auto& c : cases) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 0, format);
            ASSERT_NE(s, nullptr) << SDL_GetError();
            const Uint32 marker = SDL_MapRGB(s->format, 12, 200, 77);
            SDL_FillRect(s, nullptr, marker);
            write_frame_to_surface(s, frame.data(), c.place);
            const std::vector<Uint8> want = expected_surface(s, frame, marker, c.place);
            const auto* got = static_cast<const Uint8*>(s->pixels);
            int wrong = 0, first = -1;
            for (int y = 0; y < s->h; ++y)
                for (int i = 0; i < s->w * s->format->BytesPerPixel; ++i) {
                    const size_t at = static_cast<size_t>(y) * s->pitch + i;
                    if (got[at] != want[at] && wrong++ == 0)
                        first = y;
                }
            EXPECT_EQ(wrong, 0) << SDL_GetPixelFormatName(format) << " " << c.w << "x" << c.h << " scale "
                                << c.place.scale << " at " << c.place.x << "," << c.place.y << ", first wrong row "
                                << first;
            SDL_FreeSurface(s);
        }
    }
}

// Frames written one after another with what the surface was last given: the
// surface ends as the last frame alone would make it, only the rows of the
// frame that changed are written (a row the frame leaves as it was keeps
// whatever the surface holds there), and the band returned is theirs. A
// surface given anything else since, or the frame at another place, takes the
// frame whole.
TEST(Present, OnlyTheChangedRowsOfTheNextFrame)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> first(640 * 480 * 3);
    for (auto& b : first)
        b = static_cast<unsigned char>(rng());
    const struct {
        Uint32 format;
        int w, h;
        frame_place place;
        std::vector<int> changed; // frame rows, counted from the bottom
    } cases[] = {
        {SDL_PIXELFORMAT_RGB888, 640, 480, {1, 0, 0}, {0}},
        {SDL_PIXELFORMAT_RGB888, 640, 480, {1, 0, 0}, {479}},
        {SDL_PIXELFORMAT_RGB888, 640, 480, {1, 0, 0}, {3, 200, 201, 350}},
        {SDL_PIXELFORMAT_RGB888, 640, 480, {1, 0, 0}, {}},
        {SDL_PIXELFORMAT_ARGB8888, 700, 500, {1, 30, 10}, {10, 11, 479}},
        {SDL_PIXELFORMAT_RGB888, 1300, 970, {2, 7, 5}, {0, 240}},
        {SDL_PIXELFORMAT_RGB565, 800, 600, {1, 0, 0}, {100, 101}},
        {SDL_PIXELFORMAT_RGB24, 641, 479, {1, 0, 0}, {5, 478, 479}}, // row 479 is cut off
    };
    static shown_frame shown;
    for (const auto& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 0, c.format);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        const Uint32 marker = SDL_MapRGB(s->format, 12, 200, 77);
        SDL_FillRect(s, nullptr, marker);
        shown.valid = false;
        write_frame_to_surface(s, first.data(), c.place, &shown);
        ASSERT_EQ(expected_surface(s, first, marker, c.place),
                  std::vector<Uint8>(static_cast<Uint8*>(s->pixels),
                                     static_cast<Uint8*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h));

        // The next frame changes the rows of the case; a mark in a surface row
        // of every frame row shows which rows the write touched.
        std::vector<unsigned char> next = first;
        for (int y : c.changed)
            for (int i = 0; i < 1920; ++i)
                next[static_cast<size_t>(y) * 1920 + i] ^= 0x5A;
        const int bpp = s->format->BytesPerPixel;
        auto surface_row = [&](int frame_row) { // the top surface row of a frame row
            return static_cast<Uint8*>(s->pixels) + (s->h - 1 - c.place.y - frame_row * c.place.scale) * s->pitch;
        };
        int lowest = -1, highest = -1;
        for (int y = 0; y < 480 && c.place.y + y * c.place.scale < s->h; ++y) {
            surface_row(y)[c.place.x * bpp] ^= 0xFF;
            if (std::find(c.changed.begin(), c.changed.end(), y) != c.changed.end()) {
                lowest = lowest < 0 ? y : lowest;
                highest = y;
            }
        }
        const SDL_Rect band = write_frame_to_surface(s, next.data(), c.place, &shown);
        std::vector<Uint8> want = expected_surface(s, next, marker, c.place);
        for (int y = 0; y < 480 && c.place.y + y * c.place.scale < s->h; ++y)
            if (std::find(c.changed.begin(), c.changed.end(), y) == c.changed.end())
                want[static_cast<size_t>(surface_row(y) - static_cast<Uint8*>(s->pixels)) + c.place.x * bpp] ^= 0xFF;
        EXPECT_EQ(want, std::vector<Uint8>(static_cast<Uint8*>(s->pixels),
                                           static_cast<Uint8*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h))
            << SDL_GetPixelFormatName(c.format) << " " << c.w << "x" << c.h << ", " << c.changed.size() << " rows";
        if (lowest < 0) {
            EXPECT_EQ(band.h, 0);
        } else {
            const int bottom = s->h - c.place.y - lowest * c.place.scale; // one past the band
            const int top = std::max(0, s->h - c.place.y - (highest + 1) * c.place.scale);
            EXPECT_EQ(band.y, top) << c.w << "x" << c.h;
            EXPECT_EQ(band.h, bottom - top) << c.w << "x" << c.h;
            EXPECT_EQ(band.x, c.place.x);
        }

        // Anything else in the surface since, or another place: the frame whole.
        SDL_FillRect(s, nullptr, marker);
        shown.valid = false;
        write_frame_to_surface(s, next.data(), c.place, &shown);
        EXPECT_EQ(expected_surface(s, next, marker, c.place),
                  std::vector<Uint8>(static_cast<Uint8*>(s->pixels),
                                     static_cast<Uint8*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h));
        const frame_place moved = {c.place.scale, c.place.x + 1, c.place.y};
        SDL_FillRect(s, nullptr, marker);
        write_frame_to_surface(s, next.data(), moved, &shown);
        EXPECT_EQ(expected_surface(s, next, marker, moved),
                  std::vector<Uint8>(static_cast<Uint8*>(s->pixels),
                                     static_cast<Uint8*>(s->pixels) + static_cast<size_t>(s->pitch) * s->h));
        SDL_FreeSurface(s);
    }
}
