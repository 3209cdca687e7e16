#include "support/UnitFakes.h"
#include "units/ZFStateMachine.h"

#include <gtest/gtest.h>

using unittest::FakeEntity;

namespace {
constexpr uint32_t Idle = ZUS_IDLE;
constexpr uint32_t Moving = ZUS_MOVING;
constexpr uint32_t Attacking = ZUS_ATTACKING;
constexpr uint32_t Dying = ZUS_DYING;

// A unit's machine: moving befriends attacking and attacking moving; idle and dying befriend nothing.
ZFStateMachine& UnitMachine(FakeEntity& unit)
{
    ZFStateMachine& machine = unit.MakeStateMachine({Idle});
    machine.AddStateDescription(Moving, Attacking, ZFSMP_AUTOMATIC);
    machine.AddStateDescription(Attacking, Moving, ZFSMP_AUTOMATIC);
    machine.AddStateDescription(Dying, 0, ZFSMP_AUTOMATIC);
    return machine;
}
} // namespace

TEST(ZFStateMachine, FallsBackToTheDefaultState)
{
    FakeEntity* unit = new FakeEntity();
    ZFStateMachine& machine = UnitMachine(*unit);
    machine.Update(0.1f);
    ASSERT_EQ(unit->StateCalls.size(), 1u);
    EXPECT_EQ(unit->StateCalls[0].State, Idle);
    EXPECT_EQ(unit->StateCalls[0].Event, ZFSME_ENTER);
    ASSERT_NE(machine.IsStateActive(Idle), nullptr);
    EXPECT_EQ(machine.IsStateActive(Idle)->GetPriority(), ZFSMP_AUTOMATIC);
    unit->Release();
}

TEST(ZFStateMachine, PriorityRulesForStartingAndKilling)
{
    FakeEntity* unit = new FakeEntity();
    ZFStateMachine& machine = UnitMachine(*unit);
    EXPECT_FALSE(machine.SetState(0x8000, ZFSMP_ORDER)); // unknown
    EXPECT_TRUE(machine.SetState(Moving, ZFSMP_ORDER));
    EXPECT_TRUE(machine.SetState(Attacking, ZFSMP_INITIATIVE)); // a friend starts beside it
    EXPECT_EQ(machine.GetActiveCount(), 2u);
    EXPECT_FALSE(machine.SetState(Moving, ZFSMP_INITIATIVE)); // running with a higher priority
    EXPECT_TRUE(machine.SetState(Attacking, ZFSMP_ORDER));    // restarts with the new priority
    EXPECT_EQ(machine.IsStateActive(Attacking)->ActiveEvent(), ZFSME_ENTER);
    EXPECT_FALSE(machine.SetState(Idle, ZFSMP_INITIATIVE)); // every non-friend is stronger
    EXPECT_FALSE(machine.KillState(Moving, ZFSMP_INITIATIVE));
    EXPECT_TRUE(machine.KillState(Moving, ZFSMP_ORDER));
    EXPECT_EQ(machine.IsStateActive(Moving)->ActiveEvent(), ZFSME_LEAVE);
    unit->Release();
}

TEST(ZFStateMachine, DyingDisplacesEverythingAndStartsInTheSameUpdate)
{
    FakeEntity* unit = new FakeEntity();
    ZFStateMachine& machine = UnitMachine(*unit);
    machine.SetState(Moving, ZFSMP_ORDER);
    machine.SetState(Attacking, ZFSMP_INITIATIVE);
    EXPECT_TRUE(machine.SetState(Dying, ZFSMP_DYING)); // queued behind the states it displaced
    EXPECT_EQ(machine.GetWaitingCount(), 1u);
    machine.Update(0.1f);
    // Both leave (the owner ends them), then dying runs its first update in the same call.
    ASSERT_EQ(unit->StateCalls.size(), 3u);
    EXPECT_EQ(unit->StateCalls[0].Event, ZFSME_LEAVE);
    EXPECT_EQ(unit->StateCalls[1].Event, ZFSME_LEAVE);
    EXPECT_EQ(unit->StateCalls[2].State, Dying);
    EXPECT_EQ(unit->StateCalls[2].Event, ZFSME_ENTER);
    EXPECT_FALSE(machine.SetState(Moving, ZFSMP_ORDER)); // refused while dying runs
    unit->Release();
}
