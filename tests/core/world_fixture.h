// A test world: the frame of FrameTest, a grid of the game's size, the tables
// and the null platform's record, set afresh by each test.
#pragma once

#include "platform/headless.h"
#include "tests/core/frame_fixture.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstdlib>
#include <cstring>

struct WorldTest : FrameTest {
    static void SetUpTestSuite()
    {
        FrameTest::SetUpTestSuite();
        if (!map_data)
            map_data = static_cast<unsigned char*>(std::malloc(map_cells));
    }

    // Every cell of the grid set to cell, the tables as a new game resets
    // them, nothing recorded by the null platform.
    static void reset_world(unsigned char cell)
    {
        std::memset(map_data, cell, map_cells);
        reset_tables();
        headless_reset();
    }
};
