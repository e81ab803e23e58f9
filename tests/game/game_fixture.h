// A whole game world for rule tests: frame, text line and an open map, the
// tables reset, every rule global at its start value, no key down.
#pragma once

#include "game/frame_step.h"
#include "game/ship.h"
#include "game/state.h"
#include "game/vantors.h"
#include "math/convert.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/core/world_fixture.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstdlib>
#include <cstring>

struct GameTest : WorldTest {
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_world(0);
        vantor_count = bullet_count = ship_count = base_count = 0;
        reset_run_clocks();
        release_script_keys();
    }
    void TearDown() override { release_script_keys(); }

    // The four count scans, as the frame step runs them.
    static void count_all()
    {
        count_vantors();
        count_ships();
        count_bases();
        count_bullets();
    }

    static int active_bullets()
    {
        int n = 0;
        for (const bullet_entity& b : bullets)
            n += b.active == 1;
        return n;
    }

    static void place_vantor(int i, float x, float y, float hp = 10.0f)
    {
        vantors[i].active = 1;
        vantors[i].x = x;
        vantors[i].y = y;
        vantors[i].hp = hp;
    }

    // Bullet i at (x, y) with velocity (vx, vy): the player's, or an enemy's
    // fired by owner.
    static void place_bullet(int i, float x, float y, bool player, float vx = 0, float vy = 0, int owner = 1)
    {
        bullets[i] = bullet_entity{1, i, x, y, 0, vx, vy, 2.0f, player ? 0 : owner, player ? 1 : 0};
    }
};
