/*
 * Checks how a scene turns its mission goals into one status: 0 while the mission runs, 1 for
 * success, 2 for failure. A test places units, adds success and failure goals, and sets a combiner
 * for each side, a bit mask of the goal kinds that must be met. It then moves the game clock and
 * asks for the status, which also updates the goals' timers and the points. Because asking changes
 * that state, the times and the order of the calls are part of what each case tests.
 */
#include "scene/ZSceneManager.h"

#include "api/ZavexAPI.h"
#include "core/ZRect.h"
#include "render/ZMISSIONGOAL.h"
#include "world/ZMapScriptEntity.h"

#include "SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenetest::FakeUnit;
using scenetest::Refs;

namespace {
constexpr uint32_t Human = 1;
constexpr uint32_t Enemy = 2;
constexpr uint32_t Neutral = 0;

// A unit at (15, 15) lies inside this region and one at (30, 30) lies outside, so In or Out used
// for both x and z decides region membership.
const ZRect Area(10, 10, 20, 20);
constexpr float In = 15.0f;
constexpr float Out = 30.0f;

// The table fills this by position, so the field order matters: {Human, In, In, false, true} is a
// living but disabled unit inside the area. Inserting a field in the middle would silently change
// the meaning of the rows.
struct PlacedUnit
{
    uint32_t player;
    float x = In;
    float z = In;
    bool dead = false;
    bool disabled = false;
    bool moveDisabled = false;
};

struct PlacedGoal
{
    bool success;
    ZMISSIONGOALTYPE type;
    uint32_t points = 0;
    float duration = 0.0f;
    int target = -1; // index of the unit the map script placed last, -1 for none
};

// One row of the status table. The combiners are plain numbers here and use the goal kinds' bit
// values, so 1 | 16 asks for both the elimination and the destroyed target.
struct StatusCase
{
    const char* name;
    std::vector<PlacedUnit> units;
    std::vector<PlacedGoal> goals;
    uint32_t successCombiner;
    uint32_t failureCombiner;
    // Game time before each call and the status that call answers.
    std::vector<std::pair<float, unsigned long>> calls;
    // Expected total after the last call. Met success goals add their points and met failure goals
    // subtract theirs, so the value can be negative.
    int32_t points = 0;
};

// GoogleTest finds this overload by argument type and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

// The combiner 0 rows show that an empty mask is met at once if that side has a goal, while a side
// without goals decides nothing. A kind also behaves differently per side: a dead unit outside the
// region blocks a success goal of kind occupy, but the failure goal of that kind ignores it. Keep
// both variants when changing a rule.
const std::vector<StatusCase>& StatusCases()
{
    // Durations must be exceeded, not just reached. In the occupation row with duration 5, the
    // timer starts at 1, so time 6 gives 5 and stays in progress, while 6.5 gives 5.5 and wins. In
    // the row that mixes points, the dead target adds 10 and the lost one subtracts 3. The second
    // call still expects 7, so a met goal is not paid twice. Neither mask is complete there: one
    // enemy lives, and the protection goal has 100 seconds to run.
    static const std::vector<StatusCase> cases = {
        {"NoGoalsIsInProgress", {{Human}}, {}, 0, 0, {{1, 0}}},
        {"LastHumanUnitDeadFailsWithoutGoals", {{Human, In, In, true}, {Enemy}}, {}, 0, 0, {{1, 2}}},
        {"LastHumanUnitDisabledFails", {{Human, In, In, false, true}}, {}, 0, 0, {{1, 2}}},
        {"EliminationWaitsForTheLastEnemy",
         {{Human}, {Enemy}, {Enemy, In, In, true}},
         {{true, ZMGT_ELIMINATE, 10}},
         1,
         0,
         {{1, 0}}},
        {"EliminationWinsWithPoints",
         {{Human}, {Enemy, In, In, true}, {Neutral}},
         {{true, ZMGT_ELIMINATE, 10}},
         1,
         0,
         {{1, 1}},
         10},
        {"SuccessCombinerZeroWinsAtOnce", {{Human}, {Enemy}}, {{true, ZMGT_ELIMINATE, 10}}, 0, 0, {{1, 1}}},
        {"FailureCombinerZeroFailsAtOnce", {{Human}}, {{false, ZMGT_PROTECTTARGET}}, 0, 0, {{1, 2}}},
        {"SuccessComesBeforeFailure",
         {{Human}, {Enemy, In, In, true}},
         {{true, ZMGT_ELIMINATE}, {false, ZMGT_DESTROYTARGET, 0, 0, 1}},
         1,
         16,
         {{1, 1}}},
        {"OneOfTwoTargetsDeadIsNotEnough",
         {{Human}, {Enemy, In, In, true}, {Enemy}},
         {{true, ZMGT_DESTROYTARGET, 5, 0, 1}, {true, ZMGT_DESTROYTARGET, 5, 0, 2}},
         16,
         0,
         {{1, 0}},
         5},
        {"BothTargetsDeadWin",
         {{Human}, {Enemy, In, In, true}, {Enemy, In, In, true}},
         {{true, ZMGT_DESTROYTARGET, 5, 0, 1}, {true, ZMGT_DESTROYTARGET, 5, 0, 2}},
         16,
         0,
         {{1, 1}},
         10},
        {"EliminationAndTargetsClearOneOrSixteen",
         {{Human}, {Enemy, In, In, true}},
         {{true, ZMGT_ELIMINATE}, {true, ZMGT_DESTROYTARGET, 0, 0, 1}},
         1 | 16,
         0,
         {{1, 1}}},
        {"TargetGoalWithoutTargetNeverDone", {{Human}}, {{true, ZMGT_DESTROYTARGET}}, 16, 0, {{1, 0}, {9, 0}}},
        {"ReachRegionIgnoresUnitsThatCannotMove",
         {{Human}, {Human, Out, Out, false, false, true}, {Human, Out, Out, true}},
         {{true, ZMGT_REACHREGION, 7}},
         2,
         0,
         {{1, 1}},
         7},
        {"ReachRegionWaitsForEveryAbleUnit", {{Human}, {Human, Out, Out}}, {{true, ZMGT_REACHREGION}}, 2, 0, {{1, 0}}},
        {"OccupyRegionHoldsLongerThanItsDuration",
         {{Human}, {Human}},
         {{true, ZMGT_OCCUPYREGION, 0, 5.0f}},
         4,
         0,
         {{1, 0}, {6, 0}, {6.5f, 1}}},
        {"OccupyRegionCountsDeadUnitsToo",
         {{Human}, {Human, Out, Out, true}},
         {{true, ZMGT_OCCUPYREGION}},
         4,
         0,
         {{1, 0}, {9, 0}}},
        {"HoldRegionRefusesALivingEnemyInside", {{Human}, {Enemy}}, {{true, ZMGT_HOLDREGION}}, 8, 0, {{1, 0}, {9, 0}}},
        {"HoldRegionWithTheEnemyDeadInside",
         {{Human}, {Enemy, In, In, true}},
         {{true, ZMGT_HOLDREGION, 0, 1.0f}},
         8,
         0,
         {{1, 0}, {2.5f, 1}}},
        {"ProtectedTargetAliveLongEnoughWins",
         {{Human}, {Neutral}},
         {{true, ZMGT_PROTECTTARGET, 3, 2.0f, 1}},
         32,
         0,
         {{1, 0}, {3.5f, 1}},
         3},
        {"EnemyAliveTooLongFails",
         {{Human}, {Enemy}},
         {{false, ZMGT_ELIMINATE, 4, 2.0f}},
         0,
         1,
         {{1, 0}, {2, 0}, {3.5f, 2}},
         -4},
        {"LivingUnitOutsideTooLongFails",
         {{Human, Out, Out}},
         {{false, ZMGT_REACHREGION, 0, 1.0f}},
         0,
         2,
         {{1, 0}, {2.5f, 2}}},
        {"EveryLivingUnitInsideTooLongFails",
         {{Human}, {Human, Out, Out, true}},
         {{false, ZMGT_OCCUPYREGION, 0, 1.0f}},
         0,
         4,
         {{1, 0}, {2.5f, 2}}},
        {"DeadEnemyInsideLosesTheRegion",
         {{Human}, {Enemy, In, In, true}},
         {{false, ZMGT_HOLDREGION, 0, 1.0f}},
         0,
         8,
         {{1, 0}, {2.5f, 2}}},
        {"LostTargetFailsAtOnce",
         {{Human}, {Neutral, In, In, true}},
         {{false, ZMGT_DESTROYTARGET, 6, 0, 1}},
         0,
         16,
         {{1, 2}},
         -6},
        {"PointsAddAndSubtractWhileInProgress",
         {{Human}, {Enemy, In, In, true}, {Enemy}, {Neutral, In, In, true}},
         {{true, ZMGT_DESTROYTARGET, 10, 0, 1},
          {true, ZMGT_ELIMINATE},
          {false, ZMGT_DESTROYTARGET, 3, 0, 3},
          {false, ZMGT_PROTECTTARGET, 0, 100.0f, 0}},
         1 | 16,
         16 | 32,
         {{1, 0}, {2, 0}},
         7},
        {"UnknownKindNeverDone", {{Human}}, {{true, static_cast<ZMISSIONGOALTYPE>(64)}}, 64, 0, {{1, 0}}},
    };
    return cases;
}

// Shared setup for the goal and strength tests. The players are added in a fixed order, and a
// later test relies on it by taking the player at index 1 as the enemy.
class MissionStatusTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        AddPlayer("US", Human);
        AddPlayer("Enemy", Enemy);
        AddPlayer("Civil", Neutral);
    }

    // Moves the game clock forward to t (in steps the clock accepts).
    static void AdvanceTo(float t)
    {
        // Full steps of 2 run while more than 2 remains, and the rest goes in one last step. From
        // 1 to 9 the loop goes to 3, 5 and 7, then the final step adds 2.
        while (ZavexGameGetTimeElapsed() + 2.0f < t)
            ZavexGameUpdate(2.0f);
        // A time at or before the present leaves the clock alone, so no zero or negative step is
        // passed on.
        if (t > ZavexGameGetTimeElapsed())
            ZavexGameUpdate(t - ZavexGameGetTimeElapsed());
    }

    // A goal whose target is unit (the entity the map script placed last), or no target.
    void AddGoal(bool success, ZMISSIONGOALTYPE type, uint32_t points, float duration, ZEntity* target,
                 const ZRect* region = &Area)
    {
        // AddMissionGoal has no target parameter. It takes the target from this global, so it must
        // be set right before the call.
        LastAddedEntity = target;
        scene->AddMissionGoal(success, type, points, region, duration);
        // Reset so that a goal added later does not pick up this target by accident.
        LastAddedEntity = nullptr;
    }

    // Kept in the order of the case's units, since PlacedGoal::target is an index into this list.
    // The pointers are borrowed; the players hold the references.
    std::vector<FakeUnit*> units;
};

class MissionStatusTableTest : public MissionStatusTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(MissionStatusTableTest, GoalsCombineIntoSuccessOrFailure)
{
    const StatusCase& c = GetParam();
    // The counter runs on across all players, so every unit of a case gets a different number.
    uint32_t counter = 1;
    for (const PlacedUnit& placed : c.units) {
        FakeUnit* unit = AddUnit(placed.player, counter++, placed.x, placed.z);
        unit->SetDead(placed.dead);
        unit->SetDisabled(placed.disabled);
        if (placed.moveDisabled)
            unit->SetMoveDisabled(true);
        units.push_back(unit);
    }
    // Goals come after the units because a target index can be resolved only once its unit exists.
    for (const PlacedGoal& goal : c.goals)
        AddGoal(goal.success, goal.type, goal.points, goal.duration, goal.target >= 0 ? units[goal.target] : nullptr);
    scene->SetMissionSuccessCombiner(c.successCombiner);
    scene->SetMissionFailedCombiner(c.failureCombiner);

    // Answers are collected and compared as a whole, so a failure shows the full sequence over
    // time and not just the first wrong call.
    std::vector<unsigned long> answers;
    std::vector<unsigned long> expected;
    for (const auto& [time, status] : c.calls) {
        AdvanceTo(time);
        answers.push_back(scene->GetMissionStatus());
        expected.push_back(status);
    }
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(scene->GetMissionPoints(), c.points);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Goals, MissionStatusTableTest, ::testing::ValuesIn(StatusCases()),
                         [](const ::testing::TestParamInfo<StatusCase>& param) {
                             return std::string(param.param.name);
                         });

// With a duration of 3, a timer still counting from 1 would stand at 3.5 by time 4.5 and win too
// early. Restarted at 4.5, it stands at 2.5 at time 7 and at 3.5 at time 8, where the goal is met.
TEST_F(MissionStatusTest, AnOccupationTimerRestartsWhenAUnitLeavesAndReturns)
{
    FakeUnit* first = AddUnit(Human, 1, In, In);
    AddUnit(Human, 2, In, In);
    AddGoal(true, ZMGT_OCCUPYREGION, 0, 3.0f, nullptr);
    scene->SetMissionSuccessCombiner(ZMGT_OCCUPYREGION);

    AdvanceTo(1.0f);
    EXPECT_EQ(scene->GetMissionStatus(), 0u); // the timer starts at 1
    AdvanceTo(3.0f);
    first->PlaceAt(Out, Out);
    EXPECT_EQ(scene->GetMissionStatus(), 0u); // broken: the timer stops
    // A stopped timer reads 0, which is how the break shows up in the goal itself.
    EXPECT_FLOAT_EQ(scene->GetMissionGoals()[0].TimerStart, 0.0f);
    first->PlaceAt(In, In);
    AdvanceTo(4.5f);
    EXPECT_EQ(scene->GetMissionStatus(), 0u); // restarted at 4.5, not counted from 1
    AdvanceTo(7.0f);
    EXPECT_EQ(scene->GetMissionStatus(), 0u);
    AdvanceTo(8.0f);
    EXPECT_EQ(scene->GetMissionStatus(), 1u);
}

TEST_F(MissionStatusTest, AGoalWithoutRegionIsAZeroAreaThatHoldsNothing)
{
    // The unit stands exactly on the one point a zero area has, so a test that included the border
    // would wrongly win here.
    AddUnit(Human, 1, 0.0f, 0.0f);
    AddGoal(true, ZMGT_REACHREGION, 0, 0.0f, nullptr, nullptr);
    scene->SetMissionSuccessCombiner(ZMGT_REACHREGION);
    EXPECT_EQ(scene->GetMissionGoals()[0].Region.MaxX, 0);
    EXPECT_EQ(scene->GetMissionStatus(), 0u); // the box test is strict: (0, 0) is not inside
}

struct StrengthCase
{
    const char* name;
    // Damage of the soldier's first weapon. The second one is fixed at 1 in the test.
    float humanDamage;
    std::vector<uint32_t> enemyArmor; // one unit each
    bool enemiesDead;
    unsigned long expected;
};

void PrintTo(const StrengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class StrengthCheckTest : public MissionStatusTest, public ::testing::WithParamInterface<StrengthCase>
{
};

// The soldier's weak second weapon shows that the strongest weapon counts: judged by damage 1, the
// rows that expect 0 against living enemies would fail. All units stand outside the area, so the
// region goal stays open and no row can win, even with every enemy dead.
TEST_P(StrengthCheckTest, RunsEveryFewSecondsWhenAnEliminationGoalExists)
{
    const StrengthCase& c = GetParam();
    FakeUnit* soldier = AddUnit(Human, 1, Out, Out);
    soldier->Arm(c.humanDamage);
    soldier->Arm(1.0f);
    uint32_t counter = 2;
    for (uint32_t armor : c.enemyArmor) {
        FakeUnit* enemy = AddUnit(Enemy, counter++, Out, Out);
        enemy->SetArmor(armor);
        enemy->SetDead(c.enemiesDead);
    }
    // Elimination and reaching the area: the enemy may be beaten before the area is reached.
    AddGoal(true, ZMGT_ELIMINATE, 0, 0.0f, nullptr);
    AddGoal(true, ZMGT_REACHREGION, 0, 0.0f, nullptr);
    scene->SetMissionSuccessCombiner(ZMGT_ELIMINATE | ZMGT_REACHREGION);

    scene->SetStatusTimer(2.0f); // not yet due
    EXPECT_EQ(scene->GetMissionStatus(), 0u);
    scene->SetStatusTimer(2.5f);
    EXPECT_EQ(scene->GetMissionStatus(), c.expected);
    // Running the check sets the timer back to 0, so the next one has to wait again.
    EXPECT_FLOAT_EQ(scene->GetStatusTimer(), 0.0f);
}

// The best human damage is compared with the lowest armour among living enemies. 40 against 50
// fails, 50 against 50 passes, and 60 passes because 55 counts and not 900.
const StrengthCase StrengthCases[] = {
    {"WeaponsThatCannotHurtTheEnemyFail", 40.0f, {50, 300}, false, 2},
    {"ArmourEqualToTheDamageIsBeatable", 50.0f, {50, 300}, false, 0},
    {"TheWeakestEnemyArmourCounts", 60.0f, {900, 55}, false, 0},
    // Every enemy dead: a beaten side is left out of the comparison instead of counting as armour 1000.
    {"ABeatenEnemyDoesNotFailTheMission", 10.0f, {50}, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Sides, StrengthCheckTest, ::testing::ValuesIn(StrengthCases),
                         [](const ::testing::TestParamInfo<StrengthCase>& param) {
                             return std::string(param.param.name);
                         });

// Damage 1 against armour 500 would lose the mission if the comparison ran, so status 0 proves
// that it was skipped.
TEST_F(MissionStatusTest, WithoutAnEliminationGoalTheStrengthCheckOnlyResetsTheTimer)
{
    AddUnit(Human, 1, Out, Out)->Arm(1.0f);
    AddUnit(Enemy, 2, Out, Out)->SetArmor(500);
    AddGoal(true, ZMGT_REACHREGION, 0, 0.0f, nullptr);
    scene->SetMissionSuccessCombiner(ZMGT_REACHREGION);
    scene->SetStatusTimer(5.0f);
    EXPECT_EQ(scene->GetMissionStatus(), 0u);
    EXPECT_FLOAT_EQ(scene->GetStatusTimer(), 0.0f);
}

TEST_F(MissionStatusTest, GoalsHoldTheirTargetUntilTheyAreCleared)
{
    FakeUnit* target = AddUnit(Enemy, 1, In, In);
    AddUnit(Human, 2, In, In);
    AddGoal(true, ZMGT_DESTROYTARGET, 1, 0.0f, target);
    AddGoal(false, ZMGT_PROTECTTARGET, 1, 100.0f, target);
    scene->SetMissionSuccessCombiner(ZMGT_DESTROYTARGET);
    scene->SetMissionFailedCombiner(ZMGT_PROTECTTARGET);
    EXPECT_EQ(Refs(target), 3); // the player's and the two goals'
    ASSERT_EQ(scene->GetMissionFailureGoals().size(), 1u);
    EXPECT_EQ(scene->GetMissionFailureGoals()[0].Target, target);

    // The unit leaves its player (another road out of the scene); the goals still ask it safely.
    scene->GetPlayer(1)->RemoveObject(target); // the enemy player hands its reference back
    // Drops the reference the player handed back. The count goes from 3 to 2, and the two goals
    // alone now keep the unit alive.
    target->Release();
    target->SetDead(true);
    EXPECT_EQ(scene->GetMissionStatus(), 1u);

    // The test takes a reference of its own, because clearing the goals gives up the last two and
    // the count could not be read afterwards.
    target->AddRef();
    scene->ClearMissionGoals();
    EXPECT_EQ(Refs(target), 1);
    EXPECT_TRUE(scene->GetMissionGoals().empty());
    EXPECT_TRUE(scene->GetMissionFailureGoals().empty());
    EXPECT_EQ(scene->GetMissionSuccessCombiner(), 0u);
    EXPECT_EQ(scene->GetMissionFailedCombiner(), 0u);
    target->Release();
}

TEST_F(MissionStatusTest, ClearEmptiesTheGoalsAndThePoints)
{
    AddUnit(Human, 1, In, In);
    AddGoal(true, ZMGT_REACHREGION, 9, 0.0f, nullptr);
    AddGoal(false, ZMGT_ELIMINATE, 0, 0.0f, nullptr);
    // The mask also asks for an elimination, but the one success goal is the region. The mission
    // therefore stays in progress while its 9 points are already counted.
    scene->SetMissionSuccessCombiner(ZMGT_REACHREGION | ZMGT_ELIMINATE);
    scene->SetMissionFailedCombiner(ZMGT_ELIMINATE);
    EXPECT_EQ(scene->GetMissionStatus(), 0u);
    EXPECT_EQ(scene->GetMissionPoints(), 9);

    // Points the global at a unit that the scene is about to let go. Clear must reset it, or a
    // goal added in the next level could take a dead pointer as its target.
    LastAddedEntity = scene->GetPlayer(0)->GetObjectAt(0);
    scene->Clear();
    EXPECT_EQ(LastAddedEntity, nullptr);
    EXPECT_EQ(scene->GetMissionPoints(), 0);
    EXPECT_TRUE(scene->GetMissionGoals().empty());
    EXPECT_EQ(scene->GetMissionSuccessCombiner(), 0u);
}
} // namespace
