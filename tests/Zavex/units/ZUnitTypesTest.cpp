// The fixed values of the unit rules: command bits, modes, sub-types, formations, state ids, message
// kinds, and the layout of the records that travel in messages.
#include "render/ZLevelOptions.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZFStateMachine.h"
#include "units/ZUnitTypes.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(ZUnitTypes, ValuesAreTheFixedOnes)
{
    // Both numbers are 64 bits wide so that an unsigned value such as 0xFFFFF100 is held as
    // 4294963456, where a 32-bit int would make it negative.
    struct Case
    {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    // The command values are single bits and can be combined in one mask. The fire modes 1, 2 and
    // 4 and the moving modes 8 and 16 share no bit either, so one of each fits in the same word.
    // Formations are plain numbers counted from 0 and must not be combined that way.
    const Case cases[] = {
        {"move", ZUC_MOVE, 1},
        {"attack", ZUC_ATTACK, 4},
        {"guard", ZUC_GUARD, 8},
        {"enter", ZUC_ENTER, 16},
        {"exit", ZUC_EXIT, 32},
        {"heal", ZUC_HEAL, 64},
        {"repair", ZUC_REPAIR, 128},
        {"time bomb", ZUC_TIMEBOMB, 256},
        {"radio bomb", ZUC_RADIOBOMB, 512},
        {"grenade", ZUC_GRENADE, 1024},
        {"demine", ZUC_DEMINE, 2048},
        {"deploy", ZUC_DEPLOY, 4096},
        {"switch weapon", ZUC_SWITCHWEAPON, 8192},
        {"stand", ZUC_STAND, 16384},
        {"lay down", ZUC_LAYDOWN, 32768},
        {"kneel", ZUC_KNEEL, 65536},
        {"hold fire", ZFM_HOLDFIRE, 1},
        {"return fire", ZFM_RETURNFIRE, 2},
        {"fire at will", ZFM_FIREATWILL, 4},
        {"strict", ZMM_STRICT, 8},
        {"loose", ZMM_LOOSE, 16},
        {"triangle", E_FORMATION_TRIANGLE, 0},
        {"circle", E_FORMATION_CIRCLE, 1},
        {"line", E_FORMATION_LINE, 2},
        {"column", E_FORMATION_COLUMN, 3},
        {"vee", E_FORMATION_VEE, 4},
        {"human", ENTID_HUMAN, 1},
        {"car", ENTID_CAR, 2},
        {"tank", ENTID_TANK, 3},
        {"aircraft", ENTID_AIR, 4},
        {"wheel", ENTID_WHEEL, 129},
        {"gun", ENTID_GUN, 134},
        {"cannon", ENTID_CANNON, 135},
        {"rocket launcher", ENTID_ROCKETLAUNCHER, 138},
        {"animated", ENTID_ANIMATED, 139},
        {"land mine", ENTID_LANDMINE, 140},
        {"scenery", ENTID_GENERAL, 141},
        {"water", ENTID_WATER, 142},
        {"modificator: scene", ZEM_ENTERSCENE, 1},
        {"modificator: kneel", ZEM_KNEEL, 101},
        {"idle", ZUS_IDLE, 0x100},
        {"moving", ZUS_MOVING, 0x200},
        {"dying", ZUS_DYING, 0x800},
        {"demining", ZUS_DEMINE, 0x4000},
        {"move message", ZUM_MOVE, 12},
        {"hit report", ZUM_HITREPORT, 28},
        {"enemy reported", ZUM_ENEMYREPORTED, 31},
        {"tile moving", ZTILE_MOVING, 1 << 23},
        {"tile searching", ZTILE_SEARCHING, 1 << 25},
        {"game server id", ZGAMESERVER_OBJID, 0xFFFFF100},
        {"no special option", ZSPECIAL_OPTION_NONE, 8},
        {"long range missile", long_range_missile, 7},
        {"thunder", ZWEATHER_THUNDER, 16},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong value by its
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(ZUnitTypes, RecordsHaveTheirLayout)
{
    EXPECT_EQ(sizeof(ENTID), 4u);
    EXPECT_EQ(sizeof(ZUNITCOMMANDS), 4u);
    EXPECT_EQ(sizeof(ZFSMState), 16u);
    // The order record holds a pointer: 32 bytes on this 64-bit build, position right after the target.
    EXPECT_EQ(sizeof(_ZEUnitCommandData), 32u);
    EXPECT_EQ(offsetof(_ZEUnitCommandData, Position), 8u);
    // The position takes 12 bytes, so the direction starts at 8 + 12 = 20 and the record ends at
    // 20 + 12 = 32, without padding.
    EXPECT_EQ(offsetof(_ZEUnitCommandData, Direction), 20u);
}

TEST(ZUnitTypes, OrderRecordStartsEmptyAndIsCheckedBySize)
{
    // A const object without an initialiser compiles only if its type sets up its own members, so
    // this line already depends on the record doing so.
    const _ZEUnitCommandData record;
    EXPECT_EQ(record.Target, nullptr);
    EXPECT_EQ(record.Position, ZVector3());
    EXPECT_EQ(record.Direction, ZVector3());
    EXPECT_TRUE(IsUnitCommandData(&record, sizeof(record)));
    // 28 is 4 + 12 + 12: a 4-byte pointer followed by the two vectors.
    EXPECT_FALSE(IsUnitCommandData(&record, 28)); // a 32-bit sender's size does not hold this record
    // The right size is not enough; the pointer is checked as well.
    EXPECT_FALSE(IsUnitCommandData(nullptr, sizeof(record)));
}
