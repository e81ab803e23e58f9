// Resets and count scans of the object tables.
#include "world/tables.h"

#include <gtest/gtest.h>

namespace {

// Each reset, called one by one or all four through reset_tables(), leaves
// its table as a new game wants it.
TEST(Tables, ResetStates)
{
    // A lambda without captures converts to a plain function pointer, so both ways fit the same
    // field.
    const struct {
        const char* name;
        void (*reset)();
    } ways[] = {
        {"one by one",
         [] {
             reset_vantors();
             reset_bullets();
             reset_ships();
             reset_bases();
         }},
        {"reset_tables", reset_tables},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Entries are dirtied anew on each pass, since the first way has already reset them and
        // the second could otherwise do nothing and pass.
        vantors[5].spare5 = 7.5f;
        vantors[5].active = 1;
        bullets[3].owner = 4;
        ships[7].active = 1;
        ships[1].x = 9.0f;
        bases[2].hp = 1.0f;
        bases[6].active = 1;
        way.reset();

        EXPECT_EQ(vantors[5].spare5, 7.5f) << "spare5 survives the reset";
        EXPECT_EQ(vantors[5].active, 0);
        // The last entry shows that the reset runs to the end of the table.
        EXPECT_EQ(vantors[999].id, 999);
        EXPECT_EQ(vantors[5].hp, 10.0f);
        EXPECT_EQ(vantors[5].hp_max, 10.0f);
        EXPECT_EQ(vantors[5].spare8, 2.0f);
        EXPECT_EQ(vantors[5].spare9, 1.0f);

        EXPECT_EQ(bullets[3].owner, 0);
        EXPECT_EQ(bullets[3].id, 3);

        EXPECT_EQ(ships[7].active, 0);
        EXPECT_EQ(ships[7].id, 7);
        EXPECT_EQ(ships[1].active, 1);
        EXPECT_EQ(ships[1].x, 300.0f);
        EXPECT_EQ(ships[1].y, 300.0f);
        EXPECT_EQ(ships[1].hp, 10.0f);
        EXPECT_EQ(ships[1].hp_max, 10.0f);
        EXPECT_EQ(ships[1].angle, 0.0f);

        // Columns are x, y and hp, which is also hp_max. Row 0 is filler so that rows match the
        // base numbers 1 to 4.
        const float expect[5][3] = {{0, 0, 0}, {500, 500, 10}, {4118, 1736, 100}, {5848, 2976, 500}, {8498, 2270, 400}};
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(bases[i].active, 1);
            EXPECT_EQ(bases[i].x, expect[i][0]);
            EXPECT_EQ(bases[i].y, expect[i][1]);
            EXPECT_EQ(bases[i].hp, expect[i][2]);
            EXPECT_EQ(bases[i].hp_max, expect[i][2]);
        }
        EXPECT_EQ(bases[0].active, 0);
        EXPECT_EQ(bases[5].active, 0);
        EXPECT_EQ(bases[6].active, 0);
    }
}

TEST(Tables, CountScans)
{
    // The tables are globals still holding what earlier tests left, so the scans start from a
    // known state.
    reset_tables();
    vantors[0].active = 1;
    vantors[100].active = 1;
    vantors[40].active = 2;
    count_vantors();
    EXPECT_EQ(vantor_count, 0) << "index 0, 100 and up, and active 2 never count";
    vantors[7].active = 1;
    count_vantors();
    // The result is the highest active index, not how many are active: vantor 7 alone gives 7.
    EXPECT_EQ(vantor_count, 7);

    count_bases();
    EXPECT_EQ(base_count, 4);
    // Base 1 stays active from the reset, so the highest index falls from 4 to 1.
    bases[2].active = bases[3].active = bases[4].active = 0;
    count_bases();
    EXPECT_EQ(base_count, 1);

    // Bullets are scanned up to index 999, unlike the vantors, where entry 100 is ignored.
    bullets[999].active = 1;
    count_bullets();
    EXPECT_EQ(bullet_count, 999);
    bullets[999].active = 0;
    bullets[0].active = 1;
    count_bullets();
    EXPECT_EQ(bullet_count, 0);

    ships[19].active = 1;
    count_ships();
    EXPECT_EQ(ship_count, 19);
    ships[19].active = 0;
    // Ship 1 is active after a reset and would give 1, so it is cleared to leave index 0 alone,
    // which yields 0.
    ships[1].active = 0;
    ships[0].active = 1;
    count_ships();
    EXPECT_EQ(ship_count, 0);
}

} // namespace
