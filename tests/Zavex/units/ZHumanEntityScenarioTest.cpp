// Infantry on small maps: healing, demining, boarding and leaving a vehicle, grenades, stances, weapon
// switching, taking cover and the flight of a body thrown by a blast.
#include "Platform/ZRand.h"
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "core/ZMessagePacket.h"
#include "render/ZMesh.h"
#include "units/ZFStateMachine.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"
#include "units/ZWeaponEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

using unitworld::UnitWorld;

namespace {
// A world whose neutral player is 3 (the owner of the mines).
struct InfantryWorld : UnitWorld
{
    InfantryWorld()
        : UnitWorld(navtest::Open(32, 32), 32, 32)
    {}
    // The mine manager is a singleton that would outlive the world. Deleting it here keeps one
    // test's mines out of the next, and happens before the base class takes down its part of the
    // world.
    ~InfantryWorld() override { ZLandMineManager::DeleteInstance(); }
    uint32_t GetNeutralPlayer() override { return 3; }
    // One frame for the units, then the same time for the mines, which Frame is not relied on to
    // update.
    void Step(float dt = 1.0f / 30.0f)
    {
        Frame(dt);
        ZLandMineManager::GetInstance().Update(dt);
    }
    // Tests the condition before each step, so it returns 0 if it already holds and maxFrames if
    // it never does. The condition runs once a frame, which lets callers count or remember things
    // inside it. At the default step 30 frames are one second, so 30 * 40 allows 40 seconds.
    template <class Done> int RunUntil(Done done, int maxFrames)
    {
        int frames = 0;
        while (frames < maxFrames && !done()) {
            Step();
            ++frames;
        }
        return frames;
    }
};

// Hands the message straight to the unit's handler, so its effects can be checked right after the
// call without a frame. The unit is named as its own sender. The result is the handler's, and
// several tests see false for accepted orders too, so whether an order was taken is read from the
// unit's state.
bool Handle(ZMovableEntity* unit, uint32_t kind, const _ZEUnitCommandData* record, uint32_t param = 0,
            _ZFSMPRIORITY priority = ZFSMP_ORDER)
{
    // Data is a pointer to non-const bytes, so the packet refers to a local copy that lives only
    // until this call returns.
    _ZEUnitCommandData copy = record ? *record : _ZEUnitCommandData();
    ZMessagePacket packet;
    packet.Message = ZMessage{kind, param, static_cast<uint32_t>(priority)};
    packet.Local = 1;
    packet.SenderID = unit->GetObjID();
    if (record) {
        packet.Data = reinterpret_cast<unsigned char*>(&copy);
        packet.DataSize = sizeof(copy);
    }
    return unit->HandleMessage(&packet);
}

bool Running(ZMovableEntity* unit, uint32_t state)
{
    return unit->GetStateMachine()->IsStateActive(state) != nullptr;
}

// Creates a weapon and gives it to the unit. Name, range and ammunition are set before
// AddChildren, so they are in place when the unit sorts the weapon into a slot.
ZWeaponEntity* Arm(ZMovableEntity* unit, const char* name, int ammunition, float maxRange)
{
    // Static, so the ids stay distinct across all tests of one run: 7001, 7002 and so on.
    static uint32_t counter = 7000;
    auto* weapon = new ZWeaponEntity();
    weapon->SetName(name);
    weapon->SetObjID(ZObjectID::Make(++counter, 0, 22u));
    // The middle of the three numbers is the maximum range; 30 becomes "0 30.000000 0".
    weapon->SetProperty("Range", ("0 " + std::to_string(maxRange) + " 0").c_str());
    weapon->SetProperty("Ammunition", std::to_string(ammunition).c_str());
    unit->AddChildren(weapon);
    // Gives up the creator's reference. From here the unit keeps the weapon alive, and the
    // returned pointer is good only as long as it does.
    weapon->Release();
    return weapon;
}

// A plain vehicle of sub-type car, one tile large, with room for `capacity`.
ZMovableEntity* AddCar(UnitWorld& world, uint32_t player, float x, float z, int capacity)
{
    auto* car = new ZMovableEntity();
    car->SetEntityID(ENTID_CAR);
    car->SetProperty("Capacity", std::to_string(capacity).c_str());
    car->SetProperty("Width", "1");
    car->SetProperty("Length", "1");
    car->GetHitPoints() = 100;
    return world.Place(car, player, x, z);
}
} // namespace

TEST(ZHumanEntityScenario, MedicHealsTheMostWoundedFirstThenTheOther)
{
    InfantryWorld world;
    ZHumanEntity* medic = world.AddSoldier(1, 4.5f, 4.5f);
    medic->SetProperty("AvailableCommands", "65"); // move, heal
    medic->SetProperty("HealSpeed", "20");
    medic->GetViewingRange() = 40.0f;
    // Where units stand after a walk (paths run over whole coordinates).
    ZHumanEntity* wounded = world.AddSoldier(1, 14.0f, 4.0f);
    ZHumanEntity* worse = world.AddSoldier(1, 14.0f, 12.0f);
    wounded->GetHealth() = 40;
    // The one at 30 is also farther away, about 12.1 against 9.5 from the medic, so treating it
    // first shows that health decides and not distance.
    worse->GetHealth() = 30;

    const int frames = world.RunUntil([&] { return worse->GetHealth() == 100; }, 30 * 40);
    EXPECT_EQ(worse->GetHealth(), 100);
    EXPECT_LT(wounded->GetHealth(), 100) << "the one at 30 is treated first";
    EXPECT_LT(frames, 30 * 40);
    world.RunUntil([&] { return wounded->GetHealth() == 100; }, 30 * 40);
    EXPECT_EQ(wounded->GetHealth(), 100);
    float dx = medic->GetPosition().x - wounded->GetPosition().x;
    float dz = medic->GetPosition().z - wounded->GetPosition().z;
    // Compares squares: the medic must stand within 3 units of its patient.
    EXPECT_LT(dx * dx + dz * dz, 9.0f) << "healed from close by";
}

TEST(ZHumanEntityScenario, HealOrdersOnlyForPatientsTheUnitMayTreat)
{
    InfantryWorld world;
    ZHumanEntity* medic = world.AddSoldier(1, 4.5f, 4.5f);
    // 64 alone lets the medic treat people; the engineer's 128 is for vehicles. The cases below
    // check that neither does the other's work.
    medic->SetProperty("AvailableCommands", "64");
    ZHumanEntity* engineer = world.AddSoldier(1, 6.5f, 4.5f);
    engineer->SetProperty("AvailableCommands", "128");
    ZHumanEntity* soldier = world.AddSoldier(1, 8.5f, 4.5f);
    ZMovableEntity* tank = AddCar(world, 1, 12.5f, 4.5f, 0);
    // The helper makes a car, so the kind is changed after it has been placed.
    tank->SetEntityID(ENTID_TANK);
    ZHumanEntity* enemy = world.AddSoldier(2, 20.5f, 4.5f);
    // All three are damaged, so a refusal cannot come from a patient that needs no help.
    for (ZEntity* patient : {static_cast<ZEntity*>(soldier), static_cast<ZEntity*>(tank), static_cast<ZEntity*>(enemy)})
        patient->GetHealth() = 50;
    struct Case
    {
        ZHumanEntity* healer;
        ZEntity* patient;
        bool taken;
    };
    const Case cases[] = {
        {medic, soldier, true}, {medic, tank, false},  {engineer, soldier, false},
        {engineer, tank, true}, {medic, enemy, false}, {medic, nullptr, false},
    };
    for (const Case& c : cases) {
        // Ends the help state left by the case before; without this and the step after it, an
        // accepted order would make the next refusal look accepted.
        c.healer->GetStateMachine()->KillState(ZUS_HELP, ZFSMP_DYING);
        world.Step();
        _ZEUnitCommandData record(c.patient, ZVector3());
        // The answer is false whether or not the order is taken, so the result is read from the
        // state one frame later.
        EXPECT_FALSE(Handle(c.healer, ZUM_HELP, &record));
        world.Step();
        EXPECT_EQ(Running(c.healer, ZUS_HELP), c.taken) << (c.healer == medic ? "medic" : "engineer");
    }
}

TEST(ZHumanEntityScenario, SapperSpotsAMineShowsItsDecalAndClearsIt)
{
    InfantryWorld world;
    ZLandMineManager& mines = ZLandMineManager::GetInstance();
    mines.AddMine(ZLMT_ANTIPERSONNEL, 16.5f, 4.5f);
    // Index 0 is this mine because the manager starts empty for each test.
    auto* mine = static_cast<ZLandMine*>(mines.GetMineIndexed(0));
    world.Register(mine);
    ZHumanEntity* sapper = world.AddSoldier(1, 4.5f, 4.5f);
    sapper->SetProperty("AvailableCommands", "2049"); // move, demine
    // The mine is 12 units away, inside that distance, so it can be seen from where the sapper
    // starts.
    sapper->GetViewingRange() = 40.0f;                // spots mines within 13.2

    world.RunUntil([&] { return mine->IsVisible(); }, 30 * 5);
    ASSERT_TRUE(mine->IsVisible());
    ASSERT_NE(mine->GetDecal(), nullptr) << "a spotted mine shows its decal";
    int working = 0;
    world.RunUntil(
        [&] {
            // Adds 1 for each frame in which the sapper is both in the demine state and playing
            // the operate animation; walking there does not count.
            working += Running(sapper, ZUS_DEMINE) && sapper->GetAnimation().IsOperating();
            return mine->IsRemoved();
        },
        30 * 30);
    EXPECT_TRUE(mine->IsRemoved());
    EXPECT_FALSE(sapper->IsDead()) << "cleared, not set off";
    // 150 frames of a thirtieth of a second are the 5 seconds.
    EXPECT_GT(working, 5 * 30) << "works more than 5 seconds";
    const float dx = sapper->GetPosition().x - 16.5f;
    const float dz = sapper->GetPosition().z - 4.5f;
    EXPECT_LT(dx * dx + dz * dz, 4.0f);
}

TEST(ZHumanEntityScenario, DemineOrderOnTheGroundTakesAMineWithinReach)
{
    InfantryWorld world;
    ZLandMineManager::GetInstance().AddMine(ZLMT_ANTIPERSONNEL, 10.0f, 10.0f);
    ZHumanEntity* sapper = world.AddSoldier(1, 4.5f, 4.5f);
    // The mine lies at x 10 and the order points at 11.2, then at 11.5, so the reach must end
    // somewhere between 1.2 and 1.5 units.
    for (auto [offset, taken] : {std::pair{1.2f, true}, std::pair{1.5f, false}}) {
        // Clears the state started by the first, accepted order, which would otherwise still be
        // running when the second is checked.
        sapper->GetStateMachine()->KillState(ZUS_DEMINE, ZFSMP_DYING);
        world.Step();
        _ZEUnitCommandData record(nullptr, ZVector3(10.0f + offset, 0.0f, 10.0f));
        EXPECT_FALSE(Handle(sapper, ZUM_DEMINE, &record));
        world.Step();
        EXPECT_EQ(Running(sapper, ZUS_DEMINE), taken) << offset;
    }
}

TEST(ZHumanEntityScenario, SquadBoardsACarAndLeavesIt)
{
    InfantryWorld world;
    ZMovableEntity* car = AddCar(world, 1, 16.5f, 16.5f, 4);
    std::vector<ZHumanEntity*> squad;
    for (int i = 0; i < 3; ++i) {
        squad.push_back(world.AddSoldier(1, 4.5f, 4.5f + 2.0f * static_cast<float>(i)));
        // 49 is 1 for move, 16 for enter and 32 for exit.
        squad.back()->SetProperty("AvailableCommands", "49"); // move, enter, exit
        _ZEUnitCommandData record(car, car->GetPosition());
        world.Order(squad.back(), ZUM_ENTER, &record);
    }
    auto allIn = [&] {
        for (ZHumanEntity* soldier : squad)
            if (!soldier->InVehicle())
                return false;
        return true;
    };
    world.RunUntil(allIn, 30 * 30);
    ASSERT_TRUE(allIn());
    EXPECT_EQ(car->GetPassengersCount(), 3);
    // Four places less three passengers.
    EXPECT_EQ(car->GetFreePlaces(), 1u);
    for (ZHumanEntity* soldier : squad) {
        // Inside, the enter bit drops out: 49 - 16 = 33. Outside, the exit bit does: 49 - 32 = 17,
        // as checked after leaving.
        EXPECT_EQ(soldier->GetCommands(), 33u) << "exit, not enter";
        // A passenger is not drawn; the call gives 0 even with null arguments.
        EXPECT_EQ(soldier->Render(nullptr, nullptr), 0);
        world.Step();
        EXPECT_TRUE(soldier->InVehicle()) << "every state ends at once inside";
    }

    // Tiles already used by those who left; insert reports false if a second soldier lands on one
    // of them.
    std::set<std::pair<long, long>> tiles;
    for (ZHumanEntity* soldier : squad) {
        // Leaving takes effect within the call, so position and ground map are checked without a
        // frame in between.
        EXPECT_TRUE(soldier->ProcessCommand(ZUC_EXIT));
        EXPECT_FALSE(soldier->InVehicle());
        const ZVector3& at = soldier->GetPosition();
        EXPECT_LT(std::fabs(at.x - 16.5f), 5.5f);
        EXPECT_LT(std::fabs(at.z - 16.5f), 5.5f);
        // Cutting off the fraction gives the tile, which is right here because the coordinates are
        // not negative.
        const long x = static_cast<long>(at.x);
        const long z = static_cast<long>(at.z);
        EXPECT_TRUE(tiles.insert({x, z}).second) << "each leaves on a free tile";
        // The masked part of a tile's word is the counter of the unit standing on it, so it must
        // match that part of the soldier's id.
        EXPECT_EQ(world.Ground().GetTile(x, z).GetWord() & ZDynamicMapTile::CounterMask,
                  ZObjectID::CounterOf(soldier->GetObjID()))
            << "back in the ground map";
        EXPECT_EQ(soldier->GetCommands(), 17u);
    }
    EXPECT_EQ(car->GetPassengersCount(), 0);
}

TEST(ZHumanEntityScenario, EnemyOrFullVehiclesCannotBeBoarded)
{
    InfantryWorld world;
    ZMovableEntity* enemyCar = AddCar(world, 2, 6.5f, 4.5f, 4);
    // Capacity 0 makes the car full without any passengers.
    ZMovableEntity* fullCar = AddCar(world, 1, 10.5f, 4.5f, 0);
    ZHumanEntity* soldier = world.AddSoldier(1, 6.5f, 5.5f);
    _ZEUnitCommandData full(fullCar, fullCar->GetPosition());
    EXPECT_FALSE(Handle(soldier, ZUM_ENTER, &full));
    // A refused order must leave no vehicle behind, or the soldier would go on trying to enter it.
    EXPECT_EQ(soldier->GetVehicleToEnter(), nullptr);
    _ZEUnitCommandData enemy(enemyCar, enemyCar->GetPosition());
    Handle(soldier, ZUM_ENTER, &enemy); // close enough at once, but not its side
    EXPECT_FALSE(soldier->InVehicle());
    EXPECT_EQ(soldier->GetVehicleToEnter(), nullptr);
}

TEST(ZHumanEntityScenario, AVehicleDestroyedBeforeTheSoldierBoardsTakesNobodyIn)
{
    // Destroyed before the order, on the way to it, and just before the soldier would reach it.
    for (int destroyedAt : {-1, 30, 100}) {
        InfantryWorld world;
        ZMovableEntity* car = AddCar(world, 1, 16.5f, 4.5f, 2);
        ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
        _ZEUnitCommandData record(car, car->GetPosition());
        _ZEUnitCommandData blast(nullptr, car->GetPosition());
        if (destroyedAt < 0)
            Handle(car, ZUM_DESTROYED, &blast, 0, ZFSMP_AUTOMATIC);
        world.Order(soldier, ZUM_ENTER, &record);
        // Runs the full ten seconds in every case, so a soldier still heading for the wreck would
        // have time to get there.
        for (int frame = 0; frame < 30 * 10; ++frame) {
            if (frame == destroyedAt)
                Handle(car, ZUM_DESTROYED, &blast, 0, ZFSMP_AUTOMATIC);
            world.Step();
        }
        ASSERT_TRUE(car->IsDead()) << destroyedAt;
        EXPECT_FALSE(soldier->InVehicle()) << destroyedAt;
        EXPECT_EQ(soldier->GetVehicleToEnter(), nullptr) << destroyedAt;
        EXPECT_EQ(car->GetPassengersCount(), 0) << destroyedAt;
        EXPECT_FALSE(soldier->IsDead()) << destroyedAt;
        EXPECT_FALSE(Running(soldier, ZUS_MOVING)) << destroyedAt << ": the walk to the wreck is given up";
    }
}

TEST(ZHumanEntityScenario, StancesAndWeaponSwitch)
{
    InfantryWorld world;
    ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
    ZWeaponEntity* rifle = Arm(soldier, "Rifle", 10, 30.0f);
    // The command counts as handled even when there is nothing to switch to.
    EXPECT_TRUE(soldier->ProcessCommand(ZUC_SWITCHWEAPON)); // one weapon: nothing
    EXPECT_EQ(soldier->GetWeapon(0), rifle);
    EXPECT_EQ(soldier->GetAnimation().GetUnitType(), 0);
    ZWeaponEntity* launcher = Arm(soldier, "Launcher", 2, 40.0f);
    ZWeaponEntity* bombs = Arm(soldier, "Bombs2", 2, 20.0f);
    // A second weapon for an occupied slot does not push out the first, and bombs are not counted
    // among the guns, so the count stays at 2.
    Arm(soldier, "TimeBombs", 1, 20.0f); // the bombs slot is taken
    ASSERT_EQ(soldier->GetWeaponsCount(), 2);
    EXPECT_EQ(soldier->GetBombsWeapon(), bombs);
    EXPECT_TRUE(rifle->IsActive());
    EXPECT_FALSE(launcher->IsActive());
    // Empties the log, so that the comparison below sees only what the switch itself reports.
    world.selection.clear();
    soldier->ProcessCommand(ZUC_SWITCHWEAPON);
    EXPECT_EQ(world.selection, std::vector<std::string>{"change"}) << "the selection's display is renewed";
    EXPECT_EQ(soldier->GetWeapon(0), launcher);
    EXPECT_TRUE(launcher->IsActive());
    EXPECT_FALSE(rifle->IsActive());
    // The front gun sets the unit type and with it the animation names: 2 is the rocket soldier, 0
    // the rifleman.
    EXPECT_EQ(soldier->GetAnimation().GetUnitType(), 2);
    soldier->ProcessCommand(ZUC_SWITCHWEAPON);
    EXPECT_EQ(soldier->GetAnimation().GetUnitType(), 0);

    // Kneeling comes first and standing last, because the soldier already stands and a stand
    // command at the start would prove nothing.
    const std::pair<ZUNITCOMMANDS, int> stances[] = {{ZUC_KNEEL, 1}, {ZUC_LAYDOWN, 2}, {ZUC_STAND, 0}};
    for (auto [command, stance] : stances) {
        EXPECT_TRUE(soldier->ProcessCommand(command));
        EXPECT_EQ(soldier->GetAnimation().GetStance(), stance);
    }
}

TEST(ZHumanEntityScenario, GrenadeWithinRangeAimsThreeSecondsThenLeaves)
{
    InfantryWorld world;
    ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
    ZWeaponEntity* bombs = Arm(soldier, "Bombs", 2, 20.0f);
    // The target is 10 units away with a range of 20, so no walk comes before the throw.
    _ZEUnitCommandData record(nullptr, ZVector3(4.5f, 0.0f, 14.5f)); // straight ahead, within range
    world.Order(soldier, ZUM_BOMB, &record);
    // This frame starts the state but takes nothing off the timer, as the steps below show.
    world.Step(0.5f);
    ASSERT_TRUE(Running(soldier, ZUS_BOMB));
    EXPECT_EQ(soldier->GetAnimation().GetAnimation(), ZHumanAnimation::Throwing);
    struct Tick
    {
        float dt;
        bool target;
        bool running;
    };
    // The timer starts at 6: the target is held down to 3, dropped at the first frame below, and the
    // state leaves when it reaches 0 (and is gone at the next frame).
    const Tick ticks[] = {{1.0f, true, true},  {1.0f, true, true},  {0.9f, true, true},  {0.2f, false, true},
                          {2.0f, false, true}, {1.0f, false, true}, {0.1f, false, false}};
    for (const Tick& tick : ticks) {
        world.Step(tick.dt);
        EXPECT_EQ(bombs->HasTarget(), tick.target) << soldier->GetBombTimer();
        EXPECT_EQ(Running(soldier, ZUS_BOMB), tick.running) << soldier->GetBombTimer();
    }
    // A second order while the state runs is refused; with an empty bag too.
    bombs->GetAmmunition() = 0;
    EXPECT_FALSE(Handle(soldier, ZUM_BOMB, &record));
}

TEST(ZHumanEntityScenario, SoldierWithoutGunsAnswersAnEnemyWithAGrenade)
{
    InfantryWorld world;
    ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
    ZWeaponEntity* bombs = Arm(soldier, "Bombs", 2, 20.0f);
    // Eight units away, within the range of 20, so the grenade can be thrown from the spot.
    ZHumanEntity* enemy = world.AddSoldier(2, 4.5f, 12.5f);
    _ZEUnitCommandData attack(enemy, enemy->GetPosition());
    world.Order(soldier, ZUM_ATTACK, &attack);
    // Two frames are enough for the attack order to turn into the bomb state.
    world.Step();
    world.Step();
    EXPECT_TRUE(Running(soldier, ZUS_BOMB));
    ASSERT_NE(bombs->GetTargetPos(), nullptr);
    // The grenade is aimed at the place where the enemy stands.
    EXPECT_FLOAT_EQ(bombs->GetTargetPos()->z, 12.5f);
}

TEST(ZHumanEntityScenario, StandingSoldierHitTakesCoverOrStaysUp)
{
    // Two chances in three to lie down for a little over 3 seconds of alert time.
    int covered = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // Seeded before the world is built, so each run as a whole is repeatable and the thirty
        // runs differ only by seed.
        ZSRand(seed);
        InfantryWorld world;
        ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
        ZHumanEntity* enemy = world.AddSoldier(2, 4.5f, 20.5f);
        soldier->SetFireMode(ZFM_HOLDFIRE);
        // The shot lands half a unit from the soldier, which counts as a close hit.
        _ZEUnitCommandData hit(enemy, ZVector3(4.5f, 0.0f, 5.0f));
        Handle(soldier, ZUM_HIT, &hit, 0, ZFSMP_AUTOMATIC);
        EXPECT_TRUE(soldier->IsCloseHit());
        // A soldier that stays up has nothing more to check; only those lying down are counted.
        if (!soldier->IsTakingCover())
            continue;
        ++covered;
        world.Step();
        EXPECT_EQ(soldier->GetAnimation().GetStance(), 2);
        // Cover ends by itself once the alert time passes 3 seconds, so 5 seconds leave room for
        // it.
        world.RunUntil([&] { return !soldier->IsTakingCover(); }, 30 * 5);
        EXPECT_EQ(soldier->GetAnimation().GetStance(), 0);
        EXPECT_GT(soldier->GetAlertTime(), 3.0f);
    }
    // Two thirds of 30 is 20 on average, with a spread of about 2.6; accepting 13 to 27 allows
    // nearly three times that to either side.
    EXPECT_GT(covered, 12);
    EXPECT_LT(covered, 28);
}

TEST(ZHumanEntityScenario, BodyThrownByABlastFliesAwayFromIt)
{
    InfantryWorld world;
    ZHumanEntity* soldier = world.AddSoldier(1, 10.5f, 10.5f);
    ZHumanEntity* enemy = world.AddSoldier(2, 10.5f, 20.5f);
    // The blast is 2 units behind the soldier at the same x, so the body must fly towards +z
    // without drifting sideways.
    _ZEUnitCommandData blast(enemy, ZVector3(10.5f, 0.0f, 8.5f)); // behind, along -z
    Handle(soldier, ZUM_AREAHIT, &blast, 0, ZFSMP_AUTOMATIC);
    EXPECT_FALSE(soldier->IsCloseHit());
    // Must follow the area hit: that message tells the soldier that a blast struck it, and after a
    // plain hit the same destroy message gives a bullet death.
    Handle(soldier, ZUM_DESTROYED, &blast, 0, ZFSMP_AUTOMATIC);
    float top = 0.0f;
    // 30 steps of 0.0375 are 1.125 seconds, enough for the whole flight and the landing.
    for (int i = 0; i < 30; ++i) {
        world.Step(0.0375f);
        top = std::max(top, soldier->GetPosition().y);
    }
    EXPECT_TRUE(soldier->IsDead());
    EXPECT_GE(soldier->GetAnimation().GetAnimation(), ZHumanAnimation::DeathExplosion);
    // Height is only sampled once a step and may miss the exact peak, hence the tolerance.
    EXPECT_NEAR(top, 1.62f, 0.02f);
    EXPECT_FLOAT_EQ(soldier->GetPosition().y, 0.0f) << "lies on the ground after 0.8 seconds";
    const float flown = soldier->GetPosition().z - 10.5f;
    // The throw speed is random between 3 and 5 units a second. Over 0.8 seconds that is 2.4 to 4
    // units, with 0.2 to spare at either end.
    EXPECT_GT(flown, 0.8f * 3.0f - 0.2f);
    EXPECT_LT(flown, 0.8f * 5.0f + 0.2f);
    EXPECT_NEAR(soldier->GetPosition().x, 10.5f, 1e-3f);
    EXPECT_TRUE(Handle(soldier, ZUM_HITAFTERDEATH, nullptr)) << "the body stays";
    // A dead soldier takes no move order.
    EXPECT_FALSE(Handle(soldier, ZUM_MOVE, &blast));
}

TEST(ZHumanEntityScenario, LeavingSearchesFromTheVehiclesTileRightAndBackFirst)
{
    // Where the soldier should stand after leaving, with the car's own tile either taken or free.
    struct Case
    {
        bool carOnMap;
        ZVector3 expected;
    };
    // The car's tile is (10, 10). While the car holds it, the search moves on to (10, 9); once it
    // is free, the soldier is put there. Positions are whole tile coordinates, without the half.
    for (const Case& c : {Case{true, ZVector3(10.0f, 0.0f, 9.0f)}, Case{false, ZVector3(10.0f, 0.0f, 10.0f)}}) {
        InfantryWorld world;
        ZMovableEntity* car = AddCar(world, 1, 10.5f, 10.5f, 2);
        ZHumanEntity* soldier = world.AddSoldier(1, 10.5f, 11.5f);
        _ZEUnitCommandData record(car, car->GetPosition());
        // The soldier stands one tile away, so it boards within the call.
        Handle(soldier, ZUM_ENTER, &record);
        ASSERT_TRUE(soldier->InVehicle());
        // Takes the car off the ground map only; it still exists and still carries its passenger.
        if (!c.carOnMap)
            world.Ground().Pop(*car, nullptr);
        soldier->ProcessCommand(ZUC_EXIT);
        EXPECT_FALSE(soldier->InVehicle());
        EXPECT_FLOAT_EQ(soldier->GetPosition().x, c.expected.x) << c.carOnMap;
        EXPECT_FLOAT_EQ(soldier->GetPosition().z, c.expected.z) << c.carOnMap;
    }
}

TEST(ZHumanEntityScenario, PassengerKilledInAVehicleLiesNearIt)
{
    InfantryWorld world;
    ZMovableEntity* car = AddCar(world, 1, 16.5f, 16.5f, 2);
    ZHumanEntity* soldier = world.AddSoldier(1, 16.5f, 17.5f);
    _ZEUnitCommandData record(car, car->GetPosition());
    Handle(soldier, ZUM_ENTER, &record);
    ASSERT_TRUE(soldier->InVehicle());
    Handle(car, ZUM_DESTROYED, &record, 0, ZFSMP_AUTOMATIC); // the car passes it on to its passenger
    // Stops at the first frame that finds the soldier outside, or after 10 frames, so that the
    // checks below also report a passenger left inside.
    world.RunUntil([&] { return !soldier->InVehicle(); }, 10);
    EXPECT_TRUE(soldier->IsDead());
    EXPECT_FALSE(soldier->InVehicle());
    // Being put out also frees the place, even though the passenger is dead.
    EXPECT_EQ(car->GetPassengersCount(), 0);
    // Put out at a random tile within 5 of the car's (then thrown by the blast that killed it).
    EXPECT_LE(std::fabs(soldier->GetPosition().x - 16.0f), 5.0f);
    EXPECT_LE(std::fabs(soldier->GetPosition().z - 16.0f), 5.0f);
}

TEST(ZHumanEntityScenario, NeutralRocketSoldierTakesItsRifleWhenAttacked)
{
    // Makes player 2 the neutral one, so the soldier below belongs to nobody's side and arms
    // itself when attacked.
    struct NeutralTwo : InfantryWorld
    {
        uint32_t GetNeutralPlayer() override { return 2; }
    } world;
    ZHumanEntity* soldier = world.AddSoldier(2, 10.5f, 10.5f);
    ZWeaponEntity* launcher = Arm(soldier, "Launcher", 2, 40.0f);
    ZWeaponEntity* rifle = Arm(soldier, "Rifle", 10, 30.0f);
    soldier->ProcessCommand(ZUC_SWITCHWEAPON); // rifle first: a rifleman
    soldier->ProcessCommand(ZUC_SWITCHWEAPON); // launcher first again: a rocket soldier
    ASSERT_EQ(soldier->GetWeapon(0), launcher);
    // With the launcher back in front the type is still 0 for this soldier, so the test sets the
    // rocket type by hand to get the starting point it needs.
    ASSERT_EQ(soldier->GetAnimation().GetUnitType(), 0);
    soldier->GetAnimation().SetUnitType(2);
    ZHumanEntity* enemy = world.AddSoldier(1, 10.5f, 20.5f);
    _ZEUnitCommandData hit(enemy, ZVector3(10.5f, 0.0f, 11.0f));
    // The attack alone must bring the rifle to the front and turn the type back to 0; no switch
    // command is given.
    Handle(soldier, ZUM_AREAHIT, &hit, 0, ZFSMP_AUTOMATIC);
    EXPECT_EQ(soldier->GetWeapon(0), rifle);
    EXPECT_EQ(soldier->GetAnimation().GetUnitType(), 0);
}

TEST(ZHumanEntityScenario, NeutralRiflemanCarriesItsLauncherAtHalfSpeedOnEveryAttack)
{
    struct NeutralTwo : InfantryWorld
    {
        uint32_t GetNeutralPlayer() override { return 2; }
    } world;
    // The last argument is the maximum speed, the 4 that the checks below compare with.
    ZHumanEntity* soldier = world.AddSoldier(2, 10.5f, 10.5f, 4.0f);
    Arm(soldier, "Launcher", 2, 40.0f);
    ZWeaponEntity* rifle = Arm(soldier, "Rifle", 10, 30.0f);
    soldier->ProcessCommand(ZUC_SWITCHWEAPON); // rifle first: a rifleman
    soldier->GetAnimation().SetUnitType(0);
    ASSERT_EQ(soldier->GetWeapon(0), rifle);
    _ZEUnitCommandData hit(nullptr, ZVector3(10.5f, 0.0f, 11.0f));
    // Repeats the change so that an error in restoring the speed would add up: it must go 4, 2, 4,
    // 2 and not 4, 2, 1.
    for (int cycle = 1; cycle <= 4; ++cycle) {
        Handle(soldier, ZUM_AREAHIT, &hit, 0, ZFSMP_AUTOMATIC);
        EXPECT_EQ(soldier->GetAnimation().GetUnitType(), 0) << cycle;
        EXPECT_FLOAT_EQ(soldier->GetMaxSpeed(), 4.0f) << cycle << ": the rifle at full speed";
        // More than ten seconds on alert: the launcher.
        world.RunUntil([&] { return soldier->GetAnimation().GetUnitType() == 2; }, 30 * 12);
        ASSERT_EQ(soldier->GetAnimation().GetUnitType(), 2) << cycle;
        EXPECT_FLOAT_EQ(soldier->GetMaxSpeed(), 2.0f) << cycle << ": the launcher at half speed";
    }
}

TEST(ZHumanEntityScenario, WoundedMedicTreatsItselfAndAStrictOneLooksForNobody)
{
    InfantryWorld world;
    ZHumanEntity* medic = world.AddSoldier(1, 4.5f, 4.5f);
    medic->SetProperty("AvailableCommands", "65");
    medic->SetProperty("HealSpeed", "25");
    medic->GetViewingRange() = 40.0f;
    // Its own wounds make the medic a patient as well, and it treats itself although another
    // wounded soldier is on the map.
    medic->GetHealth() = 50;
    ZHumanEntity* strict = world.AddSoldier(1, 20.5f, 20.5f);
    strict->SetProperty("AvailableCommands", "65");
    strict->GetViewingRange() = 40.0f;
    // This one has the same commands and a wounded soldier only about 3.5 units away, so the
    // strict moving mode is what keeps it from helping.
    strict->SetMovingMode(ZMM_STRICT);
    ZHumanEntity* wounded = world.AddSoldier(1, 24.0f, 20.0f);
    wounded->GetHealth() = 40;
    bool strictHelped = false;
    world.RunUntil(
        [&] {
            // Remembered over all frames, because a help state that began and ended between two
            // checks at the end would go unseen.
            strictHelped = strictHelped || Running(strict, ZUS_HELP);
            // Also waits for the help state to end, so a medic that never stops treating itself
            // uses up the whole time.
            return medic->GetHealth() == 100 && !Running(medic, ZUS_HELP);
        },
        30 * 20);
    EXPECT_EQ(medic->GetHealth(), 100);
    EXPECT_FALSE(strictHelped);
}

TEST(ZHumanEntityScenario, AWeaponsAnimatedMeshJoinsTheBodyAndCommandsFollowTheSlots)
{
    struct AnimMesh : ZMesh
    {
        // The only difference from a plain mesh; it is what lets the body take this one in.
        bool IsAnimMesh() const override { return true; }
    };
    InfantryWorld world;
    ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
    soldier->SetProperty("AvailableCommands", std::to_string(ZUC_MOVE | ZUC_ENTER | ZUC_EXIT | ZUC_RADIOBOMB).c_str());
    // The available commands are only an upper limit. Exit needs a vehicle around the soldier, and
    // the radio bomb needs its weapon.
    EXPECT_EQ(soldier->GetCommands(), static_cast<uint32_t>(ZUC_MOVE | ZUC_ENTER)) << "no exit outside, no radio bomb";

    // Built by hand and not through Arm, because the meshes must be in the weapon before the
    // soldier takes it.
    auto* rifle = new ZWeaponEntity();
    rifle->SetName("Rifle");
    auto* plain = new ZMesh();
    auto* animated = new AnimMesh();
    // The plain mesh goes in first, so the body must skip it and not just take the first child.
    rifle->AddChildren(plain);
    rifle->AddChildren(animated);
    plain->Release();
    animated->Release();
    soldier->AddChildren(rifle);
    rifle->Release();
    EXPECT_EQ(soldier->GetAnimation().GetMesh(0), animated) << "the first animated child of the weapon";

    ZWeaponEntity* radio = Arm(soldier, "RadioBomb", 1, 10.0f);
    EXPECT_EQ(soldier->GetRadioBombWeapon(), radio);
    // The radio bomb has its own slot and does not count as a gun.
    EXPECT_EQ(soldier->GetWeaponsCount(), 1);
    EXPECT_EQ(soldier->GetCommands(), static_cast<uint32_t>(ZUC_MOVE | ZUC_ENTER | ZUC_RADIOBOMB));
    EXPECT_EQ(soldier->IsRadioBombPlaced(), 0);
    EXPECT_TRUE(soldier->ProcessCommand(ZUC_RADIOBOMB)) << "nothing placed: nothing to set off";
    EXPECT_EQ(soldier->GetRadioBombWeapon(), radio);

    // Placed beside it, the bomb waits for the detonation, which uses the weapon up.
    _ZEUnitCommandData beside(nullptr, ZVector3(5.5f, 0.0f, 4.5f));
    // The 1 is the message's param, which the other bomb orders here leave at 0.
    Handle(soldier, ZUM_BOMB, &beside, 1);
    world.RunUntil([&] { return soldier->IsRadioBombPlaced() != 0; }, 30 * 8);
    EXPECT_EQ(soldier->IsRadioBombPlaced(), 1);
    EXPECT_TRUE(soldier->IsRocketLaunched());
    world.selection.clear();
    // The same command that did nothing before now sets the bomb off. The placed flag, the weapon
    // and the command bit all go with it, and the selection is told to renew its display.
    EXPECT_TRUE(soldier->ProcessCommand(ZUC_RADIOBOMB));
    EXPECT_EQ(soldier->IsRadioBombPlaced(), 0);
    EXPECT_EQ(soldier->GetRadioBombWeapon(), nullptr);
    EXPECT_EQ(soldier->GetCommands(), static_cast<uint32_t>(ZUC_MOVE | ZUC_ENTER));
    EXPECT_EQ(world.selection, std::vector<std::string>{"change"});
}

TEST(ZHumanEntityScenario, BombsBeyondRangeWalkFirstAndTimeBombsAreLaidKneeling)
{
    {
        InfantryWorld world;
        ZHumanEntity* thrower = world.AddSoldier(1, 4.5f, 4.5f);
        Arm(thrower, "Bombs", 2, 10.0f);
        // 20 units away with a range of 10, so at least half of the way must be walked.
        _ZEUnitCommandData far(nullptr, ZVector3(4.5f, 0.0f, 24.5f));
        world.Order(thrower, ZUM_BOMB, &far);
        world.RunUntil([&] { return thrower->GetPosition().z > 8.0f; }, 30 * 5);
        // At 8 the target is still 16.5 away, so the bomb state must already be running but not
        // yet throwing.
        EXPECT_GT(thrower->GetPosition().z, 8.0f) << "walks towards the target first";
        EXPECT_TRUE(Running(thrower, ZUS_BOMB));
        EXPECT_NE(thrower->GetAnimation().GetAnimation(), ZHumanAnimation::Throwing) << "not thrown from afar";
    }
    // The first world is gone by now, as its block has ended; the mine manager is shared, so the
    // two must not overlap.
    InfantryWorld world;
    ZHumanEntity* sapper = world.AddSoldier(1, 10.5f, 10.5f);
    sapper->SetProperty("AvailableCommands", std::to_string(ZUC_MOVE | ZUC_TIMEBOMB).c_str());
    ZWeaponEntity* bombs = Arm(sapper, "TimeBombs", 3, 5.0f);
    _ZEUnitCommandData here(nullptr, ZVector3(11.5f, 0.0f, 11.5f));
    world.Order(sapper, ZUM_BOMB, &here);
    world.Step();
    ASSERT_TRUE(Running(sapper, ZUS_BOMB));
    EXPECT_TRUE(sapper->GetAnimation().IsOperating()) << "kneels to lay it";
    // The weapon loses its target when the bomb has been laid; the run to safety must then begin
    // within a second.
    world.RunUntil([&] { return !bombs->HasTarget(); }, 30 * 5);
    world.RunUntil([&] { return Running(sapper, ZUS_MOVING); }, 30);
    EXPECT_TRUE(Running(sapper, ZUS_MOVING)) << "runs off once the bomb is laid";
}

TEST(ZHumanEntityScenario, OnlyAStandingOrKneelingSoldierKilledByABlastFlies)
{
    struct Case
    {
        // The message that comes before the death: it decides between explosion and bullet, while
        // the stance decides whether a blast can throw the body.
        uint32_t hit;
        ZUNITCOMMANDS stance;
        bool explosion;
    };
    const Case cases[] = {
        {ZUM_AREAHIT, ZUC_KNEEL, true}, {ZUM_AREAHIT, ZUC_LAYDOWN, false}, {ZUM_HIT, ZUC_STAND, false}};
    for (const Case& c : cases) {
        InfantryWorld world;
        ZHumanEntity* soldier = world.AddSoldier(1, 10.5f, 10.5f);
        ZHumanEntity* enemy = world.AddSoldier(2, 10.5f, 20.5f);
        soldier->ProcessCommand(c.stance);
        _ZEUnitCommandData blast(enemy, ZVector3(12.5f, 0.0f, 10.5f)); // to the right (+x)
        Handle(soldier, c.hit, &blast, 0, ZFSMP_AUTOMATIC);
        Handle(soldier, ZUM_DESTROYED, &blast, 0, ZFSMP_AUTOMATIC);
        for (int i = 0; i < 30; ++i)
            world.Step();
        const int death = soldier->GetAnimation().GetAnimation();
        // Bullet deaths are ids 7 to 9 and explosion deaths 10 to 12, so one comparison tells them
        // apart.
        EXPECT_EQ(death >= ZHumanAnimation::DeathExplosion, c.explosion) << death;
        EXPECT_EQ(death >= ZHumanAnimation::DeathBullet, true) << death;
        // The slowest throw covers 0.8 * 3 = 2.4 units, so 2 is passed in any case, towards -x and
        // away from the blast.
        if (c.explosion)
            EXPECT_LT(soldier->GetPosition().x, 10.5f - 2.0f) << "thrown away from the blast";
        else
            EXPECT_FLOAT_EQ(soldier->GetPosition().x, 10.5f) << "falls where it stands";
    }
}

TEST(ZHumanEntityScenario, ASoldierWaitingOnItsPathIdlesAndWalksOnAfterwards)
{
    InfantryWorld world;
    ZHumanEntity* soldier = world.AddSoldier(1, 4.5f, 4.5f);
    ZHumanEntity* other = world.AddSoldier(1, 20.5f, 20.5f);
    // A move from another unit: step aside to the point, wait there and come back.
    _ZEUnitCommandData aside(nullptr, ZVector3(9.5f, 0.0f, 4.5f));
    // The fourth argument names the other soldier as the sender, which makes this a request to
    // step aside and not an ordinary move.
    world.Order(soldier, ZUM_MOVE, &aside, other);
    // These record an order of events: walking, then idling while held up, then walking again.
    // Walking sets walked until heldUp is true and walkedOn after that, so walkedOn cannot come
    // true without a wait before it.
    bool walked = false, heldUp = false, walkedOn = false;
    for (int frame = 0; frame < 30 * 20 && !walkedOn; ++frame) {
        world.Step();
        const int animation = soldier->GetAnimation().GetAnimation();
        // While waiting, the soldier must play one of the idles and not go on walking on the spot;
        // one such frame is enough.
        if (soldier->IsWaiting()) {
            heldUp = heldUp || (soldier->IsHeldUp() && animation >= ZHumanAnimation::Idle1 &&
                                animation <= ZHumanAnimation::Idle3);
        } else if (Running(soldier, ZUS_MOVING) && animation == ZHumanAnimation::Moving) {
            (heldUp ? walkedOn : walked) = true;
        }
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(heldUp);
    EXPECT_TRUE(walkedOn);
}
