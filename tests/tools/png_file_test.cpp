// The tools' PNG writer and reader: rows taken top first or bottom first, the
// sRGB note only when asked for (then the same file as libpng's simplified
// writer gives), and the messages when a file cannot be written or read.
#include "tools/common/png_file.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct PngFile : testing::Test {
    scratch_dir scratch{"png-test"};
};

// A 5 x 3 picture, top row first, every byte different.
std::vector<unsigned char> sample(int w, int h)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(7 + 13 * i);
    return rgb;
}

TEST_F(PngFile, RowsTopFirstOrBottomFirst)
{
    const int w = 5, h = 3;
    const std::vector<unsigned char> top_first = sample(w, h);
    std::vector<unsigned char> bottom_first;
    for (int y = h - 1; y >= 0; --y)
        bottom_first.insert(bottom_first.end(), top_first.begin() + y * w * 3, top_first.begin() + (y + 1) * w * 3);
    const struct {
        const char* name;
        const unsigned char* top;
        std::ptrdiff_t step;
    } cases[] = {
        {"top-first", top_first.data(), 3 * w},
        {"bottom-first", bottom_first.data() + (h - 1) * w * 3, -3 * w},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.path(std::string(c.name) + ".png");
        std::string error;
        ASSERT_TRUE(write_png(path.c_str(), w, h, c.top, c.step, false, error)) << error;
        int rw = 0, rh = 0;
        std::vector<unsigned char> back;
        ASSERT_TRUE(read_png(path.c_str(), rw, rh, back, error)) << error;
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(back, top_first);
    }
}

TEST_F(PngFile, SrgbNoteOnlyWhenAskedFor)
{
    const int w = 40, h = 30;
    const std::vector<unsigned char> rgb = sample(w, h);
    std::string error;
    for (bool srgb : {false, true}) {
        SCOPED_TRACE(srgb);
        const std::string path = scratch.path("p.png");
        ASSERT_TRUE(write_png(path.c_str(), w, h, rgb.data(), 3 * w, srgb, error)) << error;
        const std::string bytes = bytes_of(path);
        // The chunk after IHDR (8 signature + 25 IHDR bytes) names itself at byte 37.
        ASSERT_GT(bytes.size(), 41u);
        EXPECT_EQ(bytes.compare(37, 4, "sRGB") == 0, srgb);
    }

    // With the note, the file is byte for byte what libpng's simplified writer makes.
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = PNG_FORMAT_RGB;
    const std::string simple = scratch.path("simple.png");
    ASSERT_TRUE(png_image_write_to_file(&img, simple.c_str(), 0, rgb.data(), 3 * w, nullptr)) << img.message;
    EXPECT_EQ(bytes_of(scratch.path("p.png")), bytes_of(simple));
}

TEST_F(PngFile, FailuresAreReported)
{
    const std::vector<unsigned char> rgb = sample(5, 3);
    const struct {
        std::string path, message;
    } cases[] = {
        {scratch.path("no-folder/p.png"),
         "cannot write " + scratch.path("no-folder/p.png") + ": No such file or directory"},
        {"/dev/full", "cannot write /dev/full: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(write_png(c.path.c_str(), 5, 3, rgb.data(), 15, false, error));
        EXPECT_EQ(error, c.message);
    }
    struct stat st;
    EXPECT_EQ(stat("/dev/full", &st), 0) << "a device is never removed";

    int w = 0, h = 0;
    std::vector<unsigned char> back;
    std::string error;
    EXPECT_FALSE(read_png("/dev/zero", w, h, back, error));
    EXPECT_EQ(error, "cannot read /dev/zero: not a regular file");
}

} // namespace
