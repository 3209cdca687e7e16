// Side steps: the point beside the unit is taken only when no wall and no other unit is there.
#include "Zavex/units/UnitWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using unitworld::UnitWorld;

namespace {
TEST(ZMovableEntitySideStep, APointHeldByAnotherUnitIsRefusedMovingOrNot)
{
    // The side points of a unit facing +z lie 2.4 radians round from its facing, 3 units away.
    const float dx = 3.0f * std::sin(2.4f);
    const float dz = 3.0f * std::cos(2.4f);
    for (const bool moving : {false, true}) {
        UnitWorld world(navtest::Open(32, 32), 32, 32);
        ZMovableEntity* unit = world.AddSoldier(1, 10.5f, 10.5f);
        EXPECT_TRUE(unit->InsertPoint(1.0f, true, 3.0f)); // a free point: the path is asked for
        for (const float side : {-1.0f, 1.0f}) {
            ZMovableEntity* other = world.AddSoldier(2, 10.5f + side * dx, 10.5f + dz);
            if (moving) {
                world.Ground().Pop(*other, nullptr);
                other->GetInfoTile().EnableBits(ZTILE_MOVING);
                world.Ground().Push(other);
            }
        }
        EXPECT_FALSE(unit->InsertPoint(1.0f, true, 3.0f)) << moving;
        EXPECT_FALSE(unit->InsertPoint(-1.0f, true, 3.0f)) << moving;
    }
}
} // namespace
