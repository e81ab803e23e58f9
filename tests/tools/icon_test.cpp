// The icon tool: the area-averaging scaler on pictures whose results are known
// by hand, and the icon's scene as the game's code draws it, written and read
// back at every installed size, opaque and with its rock transparent.
#include "tools/common/png_file.h"
#include "tools/icon/icon.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A w x h grey picture whose pixel (x, y) is value(x, y) in all three channels.
template <typename F>
std::vector<unsigned char> grey(int w, int h, F value)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.insert(out.end(), 3, static_cast<unsigned char>(value(x, y)));
    return out;
}

std::vector<unsigned char> first_channel(const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        out.push_back(rgb[i]);
    return out;
}

} // namespace

TEST(Icon, ScaleByAreaAveraging)
{
    struct {
        const char* what;
        std::vector<unsigned char> in;
        int w, h, out_w, out_h;
        std::vector<unsigned char> want; // the first channel of the result
    } cases[] = {
        {"same size", grey(2, 2, [](int x, int y) { return 10 * x + 100 * y; }), 2, 2, 2, 2, {0, 10, 100, 110}},
        {"2x2 checker to 1x1", grey(2, 2, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }), 2, 2, 1, 1, {128}},
        {"whole factor up", grey(2, 1, [](int x, int) { return x ? 200 : 40; }), 2, 1, 4, 2,
         {40, 40, 200, 200, 40, 40, 200, 200}},
        // Output (0, 0) covers [0, 1.5) both ways: weights 1, .5, .5, .25 on 0, 1, 3, 4.
        {"3x3 to 2x2", grey(3, 3, [](int x, int y) { return x + 3 * y; }), 3, 3, 2, 2, {1, 3, 5, 7}},
        {"4x1 to 3x1", grey(4, 1, [](int x, int) { return x * 60; }), 4, 1, 3, 1, {15, 90, 165}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first_channel(scale_picture(c.in, c.w, c.h, c.out_w, c.out_h)), c.want) << c.what;
}

TEST(Icon, UniformPictureKeepsItsColourAtEverySize)
{
    std::vector<unsigned char> in;
    for (int i = 0; i < icon_crop * icon_crop; ++i)
        in.insert(in.end(), {12, 200, 77});
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::vector<unsigned char> out = scale_picture(in, icon_crop, icon_crop, size, size);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(size * size * 3));
        for (std::size_t i = 0; i < out.size(); i += 3)
            ASSERT_TRUE(out[i] == 12 && out[i + 1] == 200 && out[i + 2] == 77) << size << " at " << i / 3;
    }
}

// The scene: the ship (blue) in a chamber (black) of rock (white), nothing
// else, the ship's outline around the middle of the crop.
TEST(Icon, ShipInItsCave)
{
    const std::vector<unsigned char> crop = draw_icon_crop();
    ASSERT_EQ(crop.size(), static_cast<std::size_t>(icon_crop * icon_crop * 3));
    int white = 0, black = 0, blue = 0, other = 0;
    for (std::size_t i = 0; i < crop.size(); i += 3) {
        const int r = crop[i], g = crop[i + 1], b = crop[i + 2];
        if (r == 255 && g == 255 && b == 255)
            ++white;
        else if (r == 0 && g == 0 && b == 0)
            ++black;
        else if (r == 0 && g == 0 && b == 255)
            ++blue;
        else
            ++other;
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 200);
    EXPECT_GT(blue, 40);
    EXPECT_EQ(other, 0);
    // The outline of radius 8 (the nose inside it) spans about 16 pixels
    // each way around the middle of the crop.
    int left = icon_crop, right = -1, top = icon_crop, bottom = -1;
    for (int y = 0; y < icon_crop; ++y)
        for (int x = 0; x < icon_crop; ++x)
            if (crop[static_cast<std::size_t>((y * icon_crop + x) * 3)] == 0 &&
                crop[static_cast<std::size_t>((y * icon_crop + x) * 3 + 2)] == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(right - left + 1, 14);
    EXPECT_LE(right - left + 1, 17);
    EXPECT_GE(bottom - top + 1, 14);
    EXPECT_LE(bottom - top + 1, 17);
    EXPECT_NEAR((left + right) / 2.0, icon_crop / 2.0, 1.5);
    EXPECT_NEAR((top + bottom) / 2.0, icon_crop / 2.0, 1.5);
}

TEST(Icon, WrittenAtEachSize)
{
    const scratch_dir scratch("icon");
    for (int size : {16, 48, 256})
        for (bool alpha : {false, true}) {
            const std::string path = scratch.path(std::to_string(size) + (alpha ? "a" : "") + ".png");
            std::string error;
            ASSERT_TRUE(write_icon(path.c_str(), size, alpha, error)) << error;
            int w = 0, h = 0;
            std::vector<unsigned char> rgb;
            ASSERT_TRUE(read_png(path.c_str(), w, h, rgb, error)) << error;
            EXPECT_EQ(w, size);
            EXPECT_EQ(h, size);
            if (!alpha)
                continue;
            // Laid over white, the icon with alpha is the opaque one: its
            // rock was white.
            const std::vector<unsigned char> crop = draw_icon_crop();
            const std::vector<unsigned char> opaque = scale_picture(crop, icon_crop, icon_crop, size, size);
            const std::vector<unsigned char> icon = icon_rgba(crop, size);
            ASSERT_EQ(icon.size() / 4, opaque.size() / 3);
            long worst = 0;
            for (std::size_t i = 0; i < opaque.size() / 3; ++i)
                for (int c = 0; c < 3; ++c) {
                    const long a = icon[i * 4 + 3];
                    const long over_white = (icon[i * 4 + c] * a + 255 * (255 - a) + 127) / 255;
                    worst = std::max(worst, std::labs(over_white - opaque[i * 3 + c]));
                }
            EXPECT_LE(worst, 2) << size;
        }
}

// The alpha: the rock clear, the cave and the ship opaque at the crop's own
// size; scaled, the edges part covered and the covered share kept.
TEST(Icon, RockTransparent)
{
    const std::vector<unsigned char> crop = draw_icon_crop();
    ASSERT_EQ(crop.size(), static_cast<std::size_t>(icon_crop * icon_crop * 3));
    long open = 0;
    for (std::size_t i = 0; i < crop.size(); i += 3)
        open += !(crop[i] == rock_colour[0] && crop[i + 1] == rock_colour[1] && crop[i + 2] == rock_colour[2]);
    ASSERT_GT(open, 0);
    ASSERT_LT(open, icon_crop * icon_crop); // rock and cave both in the picture

    const std::vector<unsigned char> same = icon_rgba(crop, icon_crop);
    for (std::size_t i = 0; i < crop.size() / 3; ++i) {
        const bool rock = crop[i * 3] == rock_colour[0] && crop[i * 3 + 1] == rock_colour[1] &&
                          crop[i * 3 + 2] == rock_colour[2];
        ASSERT_EQ(same[i * 4 + 3], rock ? 0 : 255) << i;
        for (int c = 0; c < 3 && !rock; ++c)
            ASSERT_EQ(same[i * 4 + c], crop[i * 3 + c]) << i;
    }
    for (int size : {16, 20, 24, 40, 256}) {
        const std::vector<unsigned char> icon = icon_rgba(crop, size);
        double cover = 0;
        int part = 0, clear = 0;
        for (std::size_t i = 3; i < icon.size(); i += 4) {
            cover += icon[i] / 255.0;
            part += icon[i] > 0 && icon[i] < 255;
            clear += icon[i] == 0;
        }
        EXPECT_NEAR(cover / (size * size), static_cast<double>(open) / (icon_crop * icon_crop), 0.01) << size;
        EXPECT_GT(clear, 0) << size;
        if (size % icon_crop != 0) {
            EXPECT_GT(part, 0) << size; // cells cut by the scaling
        }
    }
}
