// Bullets: spawning, flight, the map bounds and rock, and the hit sweeps.
#include "game_fixture.h"

#include "game/bullets.h"

#include <vector>

namespace {

using BulletTest = GameTest;

// Pins down what a shot gets from its shooter: slot, start point, velocity, owner and side. With
// angle 0 the shot goes straight up, so only y changes: 500 - 7.28 = 492.72, which is 14 steps of
// 0.52.
TEST_F(BulletTest, SpawnStartsSevenCellsAheadAlongTheWholeDegree)
{
    vantors[3].active = 1;
    vantors[3].x = 100;
    vantors[3].y = 500;
    vantors[3].angle = 0;
    vantor_fire(3);
    const bullet_entity& b = bullets[999];
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.id, 999);
    EXPECT_EQ(b.vx, 0.0f);
    EXPECT_EQ(b.vy, -0.52f);
    EXPECT_EQ(b.x, 100.0f);
    EXPECT_EQ(b.y, 492.72f);
    EXPECT_EQ(b.damage, 2.0f);
    EXPECT_EQ(b.owner, 3);
    EXPECT_EQ(b.from_player, 0);

    // The bullet keeps the exact angle, but its velocity comes from entry 359 of the table: the
    // fraction is cut off, not rounded up to a full turn.
    bases[2].angle = 359.9f;
    base_fire(2);
    EXPECT_EQ(bullets[998].angle, 359.9f);
    EXPECT_EQ(bullets[998].vx, static_cast<float>(sin_table[359] * 0.52));
    EXPECT_EQ(bullets[998].owner, 2);

    // An enemy's bullet carries its shooter's index as owner; the player's carries 0 and is told
    // apart by from_player.
    ship_fire(1);
    EXPECT_EQ(bullets[997].owner, 0);
    EXPECT_EQ(bullets[997].from_player, 1);

    // The inactive ship must leave slot 996 free, which the next shot then proves by taking it.
    ships[1].active = 0;
    vantors[4].active = 2; // neither in play nor free: it still fires
    ship_fire(1);
    EXPECT_EQ(bullets[996].active, 0);
    vantor_fire(4);
    EXPECT_EQ(bullets[996].active, 1);
}

TEST_F(BulletTest, SpawnTakesTheHighestFreeSlot)
{
    ship_fire(1);
    ship_fire(1);
    EXPECT_EQ(bullets[999].active, 1);
    EXPECT_EQ(bullets[998].active, 1);

    // Slots 1 to 999 are filled, then 500 is set to 2, so 998 count as active. The shot must find
    // no room: slot 0 is outside the search and a 2 does not count as free.
    for (int i = 1; i < bullet_slots; ++i)
        bullets[i].active = 1;
    bullets[0].active = 0; // never used
    bullets[500].active = 2;
    ship_fire(1);
    EXPECT_EQ(active_bullets(), 998);
    bullets[42].active = 0;
    bullets[17].active = 0;
    ship_fire(1);
    EXPECT_EQ(bullets[42].active, 1);
    EXPECT_EQ(bullets[17].active, 0);
    EXPECT_EQ(bullets[500].active, 2);
    EXPECT_EQ(bullets[0].active, 0);
}

TEST_F(BulletTest, HitZoneIsADiamondBelow8)
{
    // A hit needs |dx| + |dy| strictly below 8: 4.99 + 3 = 7.99 hits, 5 + 3 = 8 misses. The pair
    // 5.6, 5.6 lies about 7.92 away in a straight line, yet its sum of 11.2 misses.
    struct {
        float dx, dy;
        bool hit;
    } cases[] = {
        {5, 3, false}, {4.99f, 3, true}, {0, 7.99f, true}, {-7.99f, 0, true}, {8, 0, false},
        {-5, -3, false}, {4, 4, false}, {3.9f, 4, true}, {5.6f, 5.6f, false}, // inside a circle of 8
    };
    for (const auto& c : cases) {
        // The fixture runs SetUp once per test, so each case calls it again to start from a fresh
        // world.
        SetUp();
        place_vantor(1, 100, 100);
        place_bullet(1, 100 + c.dx, 100 + c.dy, true);
        count_all();
        update_bullet(1);
        EXPECT_EQ(vantors[1].hp, c.hit ? 8.0f : 10.0f) << c.dx << "," << c.dy;
        EXPECT_EQ(bullets[1].active, c.hit ? 0 : 1);
    }
}

TEST_F(BulletTest, HitsNeededToDestroyEachTarget)
{
    struct {
        const char* what;
        // Each hit takes 2 hp and a target is gone once it reaches 0, so 5 hits mean 10 hp and 250
        // mean 500.
        int hits;
    } cases[] = {{"vantor", 5}, {"base 1", 5}, {"base 2", 50}, {"base 3", 250}, {"base 4", 200}, {"ship 1", 5}};
    for (const auto& c : cases) {
        SetUp();
        std::string what = c.what;
        place_vantor(1, 100, 100);
        int32_t* active = &vantors[1].active;
        float x = 100, y = 100;
        // Only an enemy's bullet can hurt the ship; vantors and bases, base 1 included, are shot
        // with the player's.
        bool player = what != "ship 1";
        if (what.compare(0, 4, "base") == 0) {
            int i = what[5] - '0';
            active = &bases[i].active;
            x = bases[i].x;
            y = bases[i].y;
        } else if (!player) {
            active = &ships[1].active;
            x = ships[1].x;
            y = ships[1].y;
        }
        int hits = 0;
        while (*active == 1 && hits < 1000) {
            place_bullet(1, x, y, player);
            count_all();
            update_bullet(1);
            hits += bullets[1].active == 0;
        }
        EXPECT_EQ(hits, c.hits) << c.what;
    }
}

TEST_F(BulletTest, MapBoundsDecideTheRockTestAndTheSweeps)
{
    // The position after the move decides, with both edges inside: 9998.5 + 0.5 = 9999 and 0.5 -
    // 0.5 = 0 count as in, 9999.5 and -0.25 as out.
    struct {
        float x, vx;
        bool inside; // the moved bullet gets the rock test and runs the sweeps
    } cases[] = {{9998.5f, 0.5f, true}, {9999.0f, 0.5f, false}, {0.5f, -0.5f, true}, {0.25f, -0.5f, false}};
    for (const auto& c : cases) {
        SetUp();
        float end = c.x + c.vx;
        // Rock lies where the truncated end position falls, so a bullet that survives outside the
        // map shows that the rock test was skipped.
        map_data[trunc_int(end < 0 ? 0 : end) + 300 * map_size] = 1;
        place_bullet(1, c.x, 300, true, c.vx);
        place_vantor(1, 5000, 5000);
        // Only bullet 1 is updated, so damage from this one shows that the call swept the other
        // bullets too.
        place_bullet(2, 5000, 5000, true); // on the vantor, not moved yet
        count_all();
        update_bullet(1);
        EXPECT_EQ(bullets[1].x, end);
        EXPECT_EQ(bullets[1].active, c.inside ? 0 : 1) << c.x;
        EXPECT_EQ(vantors[1].hp, c.inside ? 8.0f : 10.0f) << c.x;
    }
}

TEST_F(BulletTest, BulletsOutsideTheMapHitInOtherBulletsCalls)
{
    place_vantor(1, -40, 50);
    place_bullet(2, -40, 51, true, -0.5f); // outside the map, on the vantor
    count_all();
    bullet_pass();
    EXPECT_EQ(vantors[1].hp, 10.0f) << "no bullet inside the map: no sweep";
    EXPECT_EQ(bullets[2].x, -40.5f);

    // Bullet 1 is updated before bullet 2, and its sweep finds bullet 2 at distance 0.5 + 1 = 1.5
    // from the vantor.
    place_bullet(1, 300, 300, true); // inside, far from everything
    count_all();
    bullet_pass();
    EXPECT_EQ(vantors[1].hp, 8.0f);
    EXPECT_EQ(bullets[2].active, 0);
    EXPECT_EQ(bullets[2].x, -40.5f) << "hit in bullet 1's call, so never moved again";
}

TEST_F(BulletTest, BulletMeetingRockIsDrawnAndStillRunsTheSweeps)
{
    map_data[310 + 300 * map_size] = 1;
    // The step ends at 310.1, inside the rock cell, but the pixel checked below is in column 309,
    // where the bullet started.
    place_bullet(1, 309.5f, 300.5f, true, 0.6f);
    place_vantor(1, 200, 200);
    place_bullet(2, 203, 203, true);
    count_all();
    bullet_pass();
    EXPECT_EQ(bullets[1].active, 0);
    EXPECT_EQ(vantors[1].hp, 8.0f);
    const unsigned char* p = pixel(309, 300);
    EXPECT_EQ(p[1], 255);
    EXPECT_FALSE(lit(203, 203)) << "bullet 2 was hit before its own call drew it";
}

TEST_F(BulletTest, EachBulletHitsOnlyItsFirstTargetAndOnlyItsKind)
{
    place_vantor(1, 100, 100, 2); // dies at the first hit
    place_vantor(2, 102, 100);
    bases[2].x = 101;
    bases[2].y = 100;
    ships[1].x = 100.5f;
    ships[1].y = 102;
    place_bullet(1, 101, 100, true);           // reaches vantors 1, 2, base 2
    place_bullet(2, 101, 100, true);           // vantor 1 is gone by now
    place_bullet(3, 101, 100, true);
    place_bullet(4, 101, 100, false, 0, 0, 7); // the enemy's: only ships
    place_bullet(5, 100.5f, 100, true);
    bullets[5].owner = 3; // both flags: the vantor sweep comes first, the ship is spared
    count_all();
    // This one call settles all five bullets in slot order. Bullet 1 removes vantor 1, so 2, 3 and
    // 5 fall to vantor 2: 10 - 3 * 2 = 4.
    update_bullet(1);
    EXPECT_EQ(vantors[1].active, 0);
    EXPECT_EQ(vantors[1].hp, 0.0f);
    EXPECT_EQ(vantors[2].hp, 4.0f); // bullets 2, 3 and 5
    EXPECT_EQ(vantors[2].active, 1);
    // The base is within reach of the player's bullets, but vantors are searched first and use
    // them up.
    EXPECT_EQ(bases[2].hp, 100.0f);
    EXPECT_EQ(ships[1].hp, 8.0f); // bullet 4 alone
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(bullets[i].active, 0) << i;
}

TEST_F(BulletTest, RecordsWithActive2NeverTakePart)
{
    place_vantor(1, 100, 100);
    place_bullet(5, 100, 100, true);
    bullets[5].active = 2;
    // A live bullet inside the map makes the sweeps run; without it the unharmed vantor would
    // prove nothing.
    place_bullet(1, 300, 300, true);
    count_all();
    bullet_pass();
    EXPECT_EQ(vantors[1].hp, 10.0f);
    EXPECT_EQ(bullets[5].x, 100.0f);
    EXPECT_EQ(bullets[5].active, 2);

    // Now the roles swap: the bullet is live and the vantor holds 2, so the bullet must pass
    // through it unspent.
    vantors[1].active = 2;
    bullets[5].active = 1;
    bullet_pass();
    EXPECT_EQ(vantors[1].hp, 10.0f);
    EXPECT_EQ(bullets[5].active, 1);
}

} // namespace
