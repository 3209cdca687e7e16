// Units changing sides (capture, mending, a transport going back to the neutral side), their spoken
// acknowledgements through the sound driver, and the experience drawn when a description sets it.
#include "Zavex/units/UnitWorld.h"
#include "Platform/ZRand.h"
#include "render/ZGameState.h"
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSound.h"
#include "core/ZObjectID.h"
#include "units/ZFStateMachine.h"
#include "world/ZPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using unitworld::UnitWorld;

namespace {
// A unit whose protected parts a test sets directly.
class TestUnit : public ZHumanEntity
{
public:
    void SetTransportEffect(ZObject* effect) { TransportEffect = effect; }
    void SetFormerOwner(uint32_t player) { m_FormerOwner = player; }
    // Takes over one reference on each.
    void SetOwnSounds(ZObject* idle, ZObject* startMove)
    {
        IdleSound = idle;
        StartMoveSound = startMove;
    }
    void Mend(ZMovableEntity* target)
    {
        // The target is set before the state so that the help state finds it when it begins. No
        // order message is needed this way.
        m_HelpTarget = target;
        m_StateMachine->SetState(ZUS_HELP, ZFSMP_ORDER);
    }
};

// Puts a TestUnit of a player into the world the way UnitWorld::AddSoldier does.
TestUnit* AddTestUnit(UnitWorld& world, uint32_t player, float x, float z, uint32_t counter)
{
    // ID and position are set before the unit is added anywhere, since the ground map entry
    // carries the owner taken from the ID, and objects are found by their ID. Callers give each
    // unit of a world its own counter.
    auto* unit = new TestUnit();
    unit->SetEntityID(ENTID_HUMAN);
    unit->SetObjID(unitworld::UnitID(player, counter));
    unit->SetProperty("MaxSpeed", "4");
    unit->SetPO(ZVector3(x, 0.0f, z), ZVector3(0.0f, 0.0f, 1.0f));
    world.Player(player).AddObject(unit);
    world.Ground().Push(unit);
    world.Register(unit);
    return unit;
}

bool Lists(ZPlayer& player, const ZObject* unit)
{
    // Compares pointers and not IDs, because a change of sides gives the unit a new ID.
    for (long i = 0; i < player.GetObjectCount(); ++i)
        if (player.GetObjectAt(i) == unit)
            return true;
    return false;
}

uint32_t PlayerBits(const ZObject* unit)
{
    // Reads the owner from the ID alone. The tests also look at the players' lists, as the two
    // have to change together.
    return ZObjectID::PlayerOf(unit->GetObjID());
}

// A recording sound driver for the test's lifetime.
class VoiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Driver = new ZRecordingSoundDriver();
        SoundDriver = m_Driver;
        // A fixed seed makes the choice of voices the same in each run.
        ZSRand(1);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the driver is deleted, so nothing can reach it
        // through the pointer afterwards.
        SoundDriver = nullptr;
        delete m_Driver;
        // The slots are static and outlast a test. A sound left in one could keep its kind blocked
        // in the next test.
        ZMovableEntity::SelectionSound = ZMovableEntity::MoveSound = ZMovableEntity::AttackSound = nullptr;
        ZMovableEntity::GuardSound = ZMovableEntity::NegativeSound = ZMovableEntity::DyingSound = nullptr;
    }
    // Gives the unit count sounds of a voice kind (the unit holds one reference on each).
    static std::vector<ZSound*> GiveVoices(ZMovableEntity& unit, int kind, int count)
    {
        std::vector<ZSound*> sounds;
        for (int i = 0; i < count; ++i) {
            auto* sound = new ZSound();
            // The creating reference passes to the unit. The returned pointers are for comparing
            // and hold no reference, so they are good only while the unit keeps its sounds.
            unit.GetVoices(kind).push_back(sound);
            sounds.push_back(sound);
        }
        return sounds;
    }
    // The sound last played, after letting it end; null when nothing new was played.
    ZSound* PlayedAndFinished(size_t& seen)
    {
        const auto& played = m_Driver->GetPlayed();
        // The caller keeps in seen how many plays it has already looked at. With seen at 1 and one
        // record in the list, nothing new was played and the answer is null.
        if (played.size() == seen)
            return nullptr;
        seen = played.size();
        // Ending the sound frees its slot, so a later silence has another cause than a busy slot.
        // Only the newest record is ended, so a test should ask after each voice.
        m_Driver->FinishSound(played.back().Sound);
        return played.back().Sound;
    }
    ZRecordingSoundDriver* m_Driver = nullptr;
};
} // namespace

TEST(ZMovableEntitySides, ACapturedUnitChangesListsIdMapEntryModesAndForgetsItsPatrol)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    // Player 2 already has a unit with the first number of its sequence: the captured one must not share it.
    TestUnit* theirs = AddTestUnit(world, 2, 10.5f, 10.5f, 1);
    TestUnit* unit = AddTestUnit(world, 1, 4.5f, 4.5f, 2);
    // Both modes are set to values other than the 16 and 4 expected after the capture, so the
    // checks show that the capture resets them.
    unit->SetMovingMode(8);
    unit->SetFireMode(2);
    ZPath route(4);
    route.AddPoint(4, 8);
    unit->AddPatrolRoute(0.0f, true, route);
    ASSERT_NE(unit->GetPatrolPath(), nullptr);

    unit->Captured(2);

    EXPECT_FALSE(Lists(world.Player(1), unit));
    EXPECT_TRUE(Lists(world.Player(2), unit));
    // The capture rewrites the player part of the ID and keeps the class part at 22.
    EXPECT_EQ(PlayerBits(unit), 2u);
    EXPECT_EQ(ZObjectID::ClassOf(unit->GetObjID()), 22u);
    EXPECT_NE(unit->GetObjID(), theirs->GetObjID());
    // The world must find the unit under its new ID, or messages addressed to it would be lost.
    EXPECT_EQ(world.FindObject(unit->GetObjID()), unit);
    EXPECT_EQ(unit->GetFormerOwner(), 1u);
    EXPECT_EQ(unit->GetMovingMode(), 16ul);
    EXPECT_EQ(unit->GetFireMode(), 4ul);
    EXPECT_EQ(unit->GetPatrolPath(), nullptr);
    const ZDynamicMapTile tile = world.Ground().GetTile(4, 4);
    EXPECT_EQ(tile.GetOccupant(), unit);
    // OwnerOf with all bits set gives the mask of the owner bits, so only these are compared and
    // the other bits of the tile word do not matter.
    EXPECT_EQ(tile.GetWord() & ZDynamicMapTile::OwnerOf(0xFFFFFFFFu), ZDynamicMapTile::OwnerOf(unit->GetObjID()));
}

TEST(ZMovableEntitySides, CaptureByAPlayerThatDoesNotExistChangesNothing)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    TestUnit* unit = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
    const uint32_t id = unit->GetObjID();
    // Neither 0 nor 5 is a player of this world. One unit serves for both, since a refused capture
    // must leave it as it was.
    for (uint32_t player : {0u, 5u}) {
        unit->Captured(player);
        EXPECT_EQ(unit->GetObjID(), id) << player;
        EXPECT_TRUE(Lists(world.Player(1), unit)) << player;
        EXPECT_EQ(unit->GetFormerOwner(), 0u) << player;
        EXPECT_EQ(world.Ground().GetTile(4, 4).GetOccupant(), unit) << player;
    }
}

TEST(ZMovableEntitySides, ATransportGoesBackToTheNeutralSideOnlyWhenItWasTakenFromItAndCarriesAnEffect)
{
    struct Case
    {
        const char* name;
        uint32_t neutral;     // the level's neutral player (0: none)
        uint32_t formerOwner; // 0: never captured
        bool effect;
        bool passengerLeft; // a second passenger is still inside
        uint32_t expectedOwner;
    };
    // The vehicle changes hands only when the former owner is the neutral player, an effect is set
    // and nobody is left inside. The fifth row has 0 for both players: they are equal, but 0 means
    // none, so the vehicle stays with player 1.
    const Case cases[] = {
        {"taken from the neutral side", 2, 2, true, false, 2},
        {"no transport effect", 2, 2, false, false, 1},
        {"another passenger still inside", 2, 2, true, true, 1},
        {"taken from another side", 2, 1, true, false, 1},
        {"never captured, no neutral player", 0, 0, true, false, 1},
        {"never captured, neutral player set", 2, 0, true, false, 1},
    };
    for (const Case& c : cases) {
        UnitWorld world(navtest::Open(16, 16), 16, 16);
        world.neutral = c.neutral;
        TestUnit* vehicle = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
        TestUnit* first = AddTestUnit(world, 1, 8.5f, 8.5f, 2);
        TestUnit* second = AddTestUnit(world, 1, 9.5f, 9.5f, 3);
        vehicle->SetProperty("Capacity", "4");
        // A bare object will do, because only the presence of an effect matters here.
        if (c.effect)
            vehicle->SetTransportEffect(new ZObject());
        // Set by hand, so the cases need no real capture before the boarding.
        vehicle->SetFormerOwner(c.formerOwner);
        vehicle->ShipMe(first);
        if (c.passengerLeft)
            vehicle->ShipMe(second);

        // Letting a passenger out is what triggers the return. The vehicle belongs to player 1 up
        // to this call in every case.
        vehicle->UnShipMe(first);

        EXPECT_EQ(PlayerBits(vehicle), c.expectedOwner) << c.name;
        EXPECT_TRUE(Lists(world.Player(c.expectedOwner), vehicle)) << c.name;
        EXPECT_EQ(vehicle->GetPassengersCount(), c.passengerLeft ? 1 : 0) << c.name;
    }
}

TEST(ZMovableEntitySides, ASelectedVehicleIsSelectedAnewWhenAUnitBoardsIt)
{
    for (const bool selected : {false, true}) {
        UnitWorld world(navtest::Open(16, 16), 16, 16);
        TestUnit* vehicle = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
        TestUnit* passenger = AddTestUnit(world, 1, 8.5f, 8.5f, 2);
        vehicle->SetProperty("Capacity", "4");
        if (selected)
            vehicle->FlagEnable(2); // selected
        vehicle->ShipMe(passenger);
        // The order matters: everything is deselected first and then the vehicle is selected. An
        // unselected vehicle must leave no entry at all.
        const std::vector<std::string> expected =
            selected ? std::vector<std::string>{"deselect all", "select"} : std::vector<std::string>{};
        EXPECT_EQ(world.selection, expected) << selected;
    }
}

TEST(ZMovableEntitySides, AUnitOfAnotherSideMendedToFullHealthJoinsTheSideThatMendedIt)
{
    struct Case
    {
        const char* name;
        uint32_t targetPlayer;
        uint32_t expectedPlayer;
    };
    for (const Case& c : {Case{"another side", 2, 1}, Case{"own side", 1, 1}}) {
        UnitWorld world(navtest::Open(16, 16), 16, 16);
        TestUnit* mender = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
        // The target stands 0.8 units from the mender, so hardly any of the 240 frames go to
        // walking.
        TestUnit* target = AddTestUnit(world, c.targetPlayer, 5.3f, 4.5f, 2);
        mender->SetProperty("HealSpeed", "50");
        target->SetHealth(60);
        mender->Mend(target);
        for (int frame = 0; frame < 30 * 8 && target->GetHealth() < 100; ++frame)
            world.Frame(1.0f / 30.0f);
        // The loop ends in the frame that fills the health. One more frame gives the change of
        // sides time to happen.
        world.Frame(1.0f / 30.0f);

        EXPECT_EQ(target->GetHealth(), 100) << c.name;
        EXPECT_EQ(PlayerBits(target), c.expectedPlayer) << c.name;
        EXPECT_TRUE(Lists(world.Player(c.expectedPlayer), target)) << c.name;
        // A former owner of 0 means that no capture took place, as when the target is on the
        // mender's own side. The target from player 2 must remember the 2.
        EXPECT_EQ(target->GetFormerOwner(), c.targetPlayer == c.expectedPlayer ? 0u : c.targetPlayer) << c.name;
    }
}

TEST_F(VoiceTest, AVoicePlaysAtTheUnitAndBlocksItsKindForEveryUnitUntilItEnds)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    TestUnit* a = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
    TestUnit* b = AddTestUnit(world, 1, 8.5f, 8.5f, 2);
    const std::vector<ZSound*> aMove = GiveVoices(*a, ZV_MOVE, 1);
    const std::vector<ZSound*> bMove = GiveVoices(*b, ZV_MOVE, 1);
    const std::vector<ZSound*> bGuard = GiveVoices(*b, ZV_GUARD, 1);

    a->PlayVoice(ZV_MOVE);
    ASSERT_EQ(m_Driver->GetPlayed().size(), 1u);
    EXPECT_EQ(m_Driver->GetPlayed()[0].Sound, aMove[0]);
    // The sound itself is played and not a copy, which is why its position can be checked on the
    // same object below.
    EXPECT_FALSE(m_Driver->GetPlayed()[0].PlayCopy);
    EXPECT_FLOAT_EQ(aMove[0]->GetPosition().x, 4.5f);
    EXPECT_FLOAT_EQ(aMove[0]->GetPosition().z, 4.5f);
    EXPECT_EQ(ZMovableEntity::MoveSound, aMove[0]);

    b->PlayVoice(ZV_MOVE);  // the move slot is busy
    b->PlayVoice(ZV_GUARD); // another kind is not
    ASSERT_EQ(m_Driver->GetPlayed().size(), 2u);
    EXPECT_EQ(m_Driver->GetPlayed()[1].Sound, bGuard[0]);

    // The slot is shared by all units, so the end of the sound of a is what lets b speak.
    m_Driver->FinishSound(aMove[0]);
    b->PlayVoice(ZV_MOVE);
    ASSERT_EQ(m_Driver->GetPlayed().size(), 3u);
    EXPECT_EQ(m_Driver->GetPlayed()[2].Sound, bMove[0]);
}

TEST_F(VoiceTest, TwoVoicesInARowOfOneKindAreNeverTheSameSound)
{
    // With two sounds, the voices have to alternate strictly. Larger lists leave a choice, but
    // must still never repeat the last sound.
    for (int count : {2, 3, 4, 5}) {
        UnitWorld world(navtest::Open(16, 16), 16, 16);
        TestUnit* unit = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
        GiveVoices(*unit, ZV_SELECTION, count);
        // The driver lives through all four rounds and its list keeps growing, so each round
        // starts from the present count and not from 0.
        size_t seen = m_Driver->GetPlayed().size();
        ZSound* previous = nullptr;
        std::set<ZSound*> used;
        for (int i = 0; i < 40; ++i) {
            unit->PlayVoice(ZV_SELECTION);
            // Ends each voice before the next one is asked for. Otherwise the busy slot would keep
            // the unit silent and the check for null would fail.
            ZSound* played = PlayedAndFinished(seen);
            ASSERT_NE(played, nullptr) << count << " sounds, voice " << i;
            EXPECT_NE(played, previous) << count << " sounds, voice " << i;
            previous = played;
            used.insert(played);
        }
        EXPECT_EQ(used.size(), static_cast<size_t>(count)) << "every sound gets its turn";
    }
}

TEST_F(VoiceTest, UnderFireIsSpokenOncePerUnitAndAnEmptyListOrAnUnknownKindSaysNothing)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    TestUnit* unit = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
    TestUnit* silent = AddTestUnit(world, 1, 8.5f, 8.5f, 2);
    GiveVoices(*unit, ZV_UNDERFIRE, 2);
    size_t seen = 0;
    unit->PlayVoice(ZV_UNDERFIRE);
    EXPECT_NE(PlayedAndFinished(seen), nullptr);
    EXPECT_EQ(ZMovableEntity::AttackSound, m_Driver->GetPlayed().back().Sound) << "under fire shares the attack slot";
    // The first voice was ended by the helper, so the attack slot is free. The silence comes from
    // the rule of one warning per unit.
    unit->PlayVoice(ZV_UNDERFIRE);
    EXPECT_EQ(PlayedAndFinished(seen), nullptr);

    // This unit was given no voices, and 7 and -1 are no voice kinds. None of the three calls may
    // add a record.
    silent->PlayVoice(ZV_SELECTION);
    silent->PlayVoice(static_cast<_ZVOICES>(7));
    silent->PlayVoice(static_cast<_ZVOICES>(-1));
    EXPECT_EQ(m_Driver->GetPlayed().size(), seen);
}

TEST_F(VoiceTest, ADestroyedUnitLeavesNoneOfItsSoundsInTheSharedSlots)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    auto* unit = new TestUnit();
    // The unit is not put into the world, so the test holds its only reference and the Release
    // below destroys it.
    unit->SetObjID(unitworld::UnitID(1, 1));
    GiveVoices(*unit, ZV_DYING, 1);
    GiveVoices(*unit, ZV_ATTACK, 1);
    unit->PlayVoice(ZV_DYING);
    unit->PlayVoice(ZV_ATTACK);
    // Both slots must be filled first, or the null checks after the Release would prove nothing.
    ASSERT_NE(ZMovableEntity::DyingSound, nullptr);
    ASSERT_NE(ZMovableEntity::AttackSound, nullptr);
    unit->Release();
    EXPECT_EQ(ZMovableEntity::DyingSound, nullptr);
    EXPECT_EQ(ZMovableEntity::AttackSound, nullptr);
}

TEST(ZMovableEntityExperience, SettingExperienceDrawsItFromZeroToAThirdOfTheLevelIndex)
{
    struct Case
    {
        int32_t levelIndex;
        int32_t highest; // the largest value drawn; every value from 0 to it appears
    };
    // The level index is global. Only EXPECT checks follow, which do not leave the function, so
    // the line that puts it back is always reached.
    const int32_t savedLevel = LevelIndex;
    // The expected maximum is (index + 1) / 3 in whole numbers: 2 gives 3 / 3 = 1, 9 gives 10 / 3
    // = 3 and 15 gives 16 / 3 = 5. For -1 and 0 the result is 0.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{2, 1}, Case{9, 3}, Case{15, 5}}) {
        LevelIndex = c.levelIndex;
        ZSRand(7);
        ZHumanEntity unit;
        std::set<int32_t> drawn;
        for (int i = 0; i < 200; ++i) {
            // The text is not taken as the value: the highest draw in this table is 5, far below
            // 42. Setting the property only causes a new draw.
            unit.SetProperty("Expirience", "42");
            drawn.insert(unit.GetExpirience());
        }
        EXPECT_EQ(*drawn.begin(), 0) << "level " << c.levelIndex;
        EXPECT_EQ(*drawn.rbegin(), c.highest) << "level " << c.levelIndex;
        // The set is ordered and without duplicates. From 0 to the maximum there are highest + 1
        // values, so this size means that none was skipped.
        EXPECT_EQ(drawn.size(), static_cast<size_t>(c.highest + 1)) << "level " << c.levelIndex;
    }
    LevelIndex = savedLevel;
}

TEST_F(VoiceTest, TheIdleAndStartMoveSoundsPlayAtTheUnitWhenThoseStatesBeginAndNotOverThemselves)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    TestUnit* unit = AddTestUnit(world, 1, 4.5f, 4.5f, 1);
    auto* idle = new ZSound();
    auto* start = new ZSound();
    unit->SetOwnSounds(idle, start);
    // Counts all plays of one sound since the test began, so the numbers below add up and are not
    // per move.
    auto plays = [&](ZSound* sound) {
        int n = 0;
        for (const auto& record : m_Driver->GetPlayed())
            n += record.Sound == sound ? 1 : 0;
        return n;
    };

    world.Frame();
    // The unit enters its idle state in the first frame, which plays the idle sound once. No move
    // has begun, so the start sound is still unheard.
    EXPECT_EQ(plays(idle), 1);
    EXPECT_EQ(plays(start), 0);
    EXPECT_FLOAT_EQ(idle->GetPosition().x, 4.5f);

    // Each move runs to its end, so that the next one begins the moving state again.
    auto moveTo = [&](float x, float z) {
        world.OrderMove(unit, x, z);
        // One frame goes by before arrival is checked, because the unit is still at rest when the
        // order is given.
        world.Frame();
        for (int frame = 0; frame < 600 && !(unit->IsArrived() && !unit->IsSearchingPath()); ++frame)
            world.Frame();
        EXPECT_TRUE(unit->IsArrived());
    };
    moveTo(12.5f, 4.5f);
    EXPECT_EQ(plays(start), 1);
    // The move ran along x at z = 4.5, so this shows that the sound was placed at the unit.
    EXPECT_FLOAT_EQ(start->GetPosition().z, 4.5f);
    // The start sound still plays: the next move starts silently; once it has ended, the one after that
    // is heard again.
    moveTo(12.5f, 10.5f);
    EXPECT_EQ(plays(start), 1);
    // The sound ends only here, so the third move is the first that can play it again. That makes
    // two plays for three moves.
    m_Driver->FinishSound(start);
    moveTo(4.5f, 10.5f);
    EXPECT_EQ(plays(start), 2);
}
