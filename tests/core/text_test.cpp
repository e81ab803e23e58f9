// Bitmap text: glyph pixels, pen advance, clipping.
#include "frame_fixture.h"

#include <cstdio>

namespace {

using TextTest = FrameTest;

// Fills text_line, where draw_text finds its characters, so each test calls this first. The "%s"
// format keeps a percent sign literal, which matters once the loops below pass every printable
// code.
void say(const char* s) { std::snprintf(text_line, text_line_size, "%s", s); }

TEST_F(TextTest, TheLetterA)
{
    say("A");
    draw_text(100, 465, 0, 0, 255);
    // Counted over the whole frame, so ink outside the 8 by 12 cell compared next would also fail.
    EXPECT_EQ(lit_pixels().size(), 36u);
    EXPECT_EQ(picture(100, 453, 8, 12),
              "........\n" // row 464: glyph row 1 is empty
              "..##....\n"
              ".####...\n"
              "##..##..\n"
              "##..##..\n"
              "##..##..\n"
              "######..\n"
              "##..##..\n"
              "##..##..\n"
              "##..##..\n"
              "........\n"
              "........\n");
    EXPECT_EQ(pixel(102, 463)[2], 255);
    EXPECT_EQ(pixel(102, 463)[0], 0);
}

TEST_F(TextTest, PenAdvancesEightAndSpacesDrawNothing)
{
    say("AB");
    draw_text(100, 465, 255, 255, 255);
    auto both = lit_pixels();
    clear_frame();
    say(" B");
    draw_text(100, 465, 255, 255, 255);
    auto b = lit_pixels();
    for (auto [x, y] : b)
        EXPECT_GE(x, 108);
    clear_frame();
    say("A");
    draw_text(100, 465, 255, 255, 255);
    // The sum holds only because the two cells share no pixel: A stays in columns 100 to 107 and B
    // starts at 108.
    EXPECT_EQ(both.size(), lit_pixels().size() + b.size());
}

TEST_F(TextTest, EmptyLineAndCodesWithoutGlyphs)
{
    say("");
    draw_text(100, 465, 255, 255, 255);
    EXPECT_TRUE(lit_pixels().empty());
    // The literal is split because a hex escape takes every hex digit after it, and A is one.
    // Three codes at 8 pixels each put the A at 100 + 24 = 124.
    say("\x01\x7f\xc3" "A");
    draw_text(100, 465, 255, 255, 255);
    for (auto [x, y] : lit_pixels())
        EXPECT_GE(x, 124) << "three codes without a glyph move the pen 24";
}

TEST_F(TextTest, GlyphsStayInsideTheirCell)
{
    // Every glyph drawn alone at x = 8 inks only columns 8 to 15, rows y-1 to y-12.
    int row1 = 0, row12 = 0;
    for (int code = 33; code <= 126; ++code) {
        clear_frame();
        char s[2] = {static_cast<char>(code), 0};
        say(s);
        draw_text(8, 100, 255, 255, 255);
        for (auto [x, y] : lit_pixels()) {
            ASSERT_TRUE(x >= 8 && x <= 15 && y >= 88 && y <= 99) << static_cast<char>(code);
            row1 += y == 99;
            row12 += y == 88;
        }
    }
    // Some glyph must reach each extreme row, which shows that the bounds 88 and 99 are tight.
    EXPECT_GT(row1, 0);
    EXPECT_GT(row12, 0);
}

TEST_F(TextTest, RowOneAndRowTwelveUsers)
{
    std::string top, bottom;
    for (int code = 33; code <= 126; ++code) {
        // The table starts at the space, code 32, so 'A' (65) is entry 33.
        const unsigned char* rows = glyph_table[code - 32];
        if (rows[0])
            top += static_cast<char>(code);
        if (rows[11])
            bottom += static_cast<char>(code);
    }
    EXPECT_EQ(top, "$[]^bd~");
    EXPECT_EQ(bottom, "gjpqy");
}

TEST_F(TextTest, ClippedAtTheEdges)
{
    say("M");
    draw_text(636, 465, 255, 255, 255);
    for (auto [x, y] : lit_pixels())
        EXPECT_LE(x, 639);
    // Without this, a draw that inks nothing would pass the loop above.
    EXPECT_FALSE(lit_pixels().empty());
    clear_frame();
    say("H");
    // Glyph rows 1 to 5 land on screen rows 4 to 0, and rows 6 to 12 fall below the frame.
    draw_text(10, 5, 255, 255, 255);
    for (auto [x, y] : lit_pixels())
        EXPECT_LE(y, 4);
    EXPECT_EQ(picture(10, 0, 8, 5),
              "........\n" // glyph row 1, screen row 4
              "##..##..\n"
              "##..##..\n"
              "##..##..\n"
              "##..##..\n");
}

} // namespace
