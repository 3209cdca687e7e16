// The fields of an object id: what each reads, and that making an id and reading it back agree.
#include "core/ZObjectID.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
struct IDCase
{
    uint32_t Id;
    uint32_t ClassId;
    uint32_t Player;
    uint32_t Counter;
};

const IDCase Cases[] = {
    {0x00000000u, 0, 0, 0},           {0x00000016u, 22, 0, 0}, // an entity of player 0
    {0x00003216u, 22, 1, 3},                                   // unit 3 of player 1
    {0x00001E1Fu, 31, 7, 1},                                   // player 7's player object
    {0xFFFFFFFFu, 0x1FF, 7, 0xFFFFF},                          // every bit set
    {0x00000E00u, 0, 7, 0},                                    // only the player bits
};

TEST(ZObjectIDTest, FieldsReadAndMakeAgree)
{
    for (const IDCase& c : Cases) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(ZObjectID::ClassOf(c.Id), c.ClassId);
        EXPECT_EQ(ZObjectID::PlayerOf(c.Id), c.Player);
        EXPECT_EQ(ZObjectID::CounterOf(c.Id), c.Counter);
        EXPECT_EQ(ZObjectID::Make(c.Counter, c.Player, c.ClassId), c.Id);
    }
}

TEST(ZObjectIDTest, MakeCutsEachFieldToItsWidth)
{
    // A player id above 7 and a class id above 511 do not spill into the neighbouring fields.
    EXPECT_EQ(ZObjectID::Make(2, 9, 22), ZObjectID::Make(2, 1, 22));
    EXPECT_EQ(ZObjectID::Make(2, 1, 0x200u | 22u), ZObjectID::Make(2, 1, 22));
}
} // namespace
