// A test frame buffer and text line, and readers for what was drawn into it.
#pragma once

#include "math/trig.h"
#include "raster/frame.h"
#include "raster/text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

struct FrameTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        build_trig_tables();
        build_fine_trig_tables();
        if (!frame_buffer)
            frame_buffer = new unsigned char[frame_bytes];
        if (!text_line)
            text_line = new char[text_line_size];
    }
    void SetUp() override { std::memset(frame_buffer, 0, frame_bytes); }

    static const unsigned char* pixel(int x, int y) { return frame_buffer + (y * 640 + x) * 3; }
    static bool lit(int x, int y)
    {
        const unsigned char* p = pixel(x, y);
        return p[0] || p[1] || p[2];
    }

    // Every lit pixel, bottom row first, left to right.
    static std::vector<std::pair<int, int>> lit_pixels()
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (lit(x, y))
                    out.emplace_back(x, y);
        return out;
    }

    // A w x h block with its bottom-left at (x, y) as text, top row first:
    // '#' lit, '.' dark.
    static std::string picture(int x, int y, int w, int h)
    {
        std::string s;
        for (int row = y + h - 1; row >= y; --row) {
            for (int col = x; col < x + w; ++col)
                s += lit(col, row) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};
