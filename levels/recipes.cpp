// The campaign: each level's recipe for the generator and its enemy bases,
// in the order the player meets them.
#include "levels/levels.h"

const level_recipe level_recipes[] = {
    {"First Flight", 1, 0, 0, 1200, 900, 3, 0, {}},
    {"The Outpost", 2, 0, 0, 2000, 1400, 6, 1, {{1500, 900, 10}}},
    {"Deeper Down", 3, 0, 0, 4000, 3000, 15, 2, {{2800, 1200, 50}, {3400, 2400, 100}}},
};
const int level_count = static_cast<int>(sizeof level_recipes / sizeof level_recipes[0]);
