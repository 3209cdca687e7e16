// Animated vehicle parts: wheels rolling and steering, spinners and rotors, turret domes aiming, locking,
// keeping to their limit and going back to rest, chassis recoil and lean, and parts flying off a wreck.
#include "Zavex/units/VehicleWorld.h"
#include "Platform/ZRand.h"
#include "units/ZAirEntity.h"
#include "units/ZCarEntity.h"
#include "units/ZControllEntity.h"
#include "units/ZGunEntity.h"
#include "units/ZTankEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using unitworld::VehicleWorld;

namespace {
constexpr float Dt = 1.0f / 30.0f;

// A vehicle whose speed the test sets.
template <class Base> struct Driven : Base
{
    void SetSpeed(float speed) { this->m_Speed = speed; }
};

ZControllEntity* MakePart(ENTID kind, float height = 1.0f)
{
    auto* part = new ZControllEntity();
    part->SetEntityID(kind);
    if (auto* box = dynamic_cast<ZBoundAABB*>(part->GetBoundingVolume())) {
        ZVector3 low(-0.2f, -height / 2.0f, -height / 2.0f);
        ZVector3 high(0.2f, height / 2.0f, height / 2.0f);
        box->AddPoint(low);
        box->AddPoint(high);
    }
    return part;
}

// Adopts the child (the parent takes the reference) and returns it.
template <class T> T* Attach(ZNode* parent, T* child)
{
    parent->AddChildren(child);
    child->Release();
    return child;
}

// A gun whose report of a shot (its state byte) the test sets.
struct TestGun : ZGunEntity
{
    void MarkShot(bool fired) { m_CurrentState = fired ? 1 : 0; }
};

TestGun* MakeGun(ENTID kind, const char* tolerance = "0.0001")
{
    auto* gun = new TestGun();
    gun->SetEntityID(kind);
    gun->SetProperty("AimingTolerance", tolerance);
    return gun;
}

ZVector3 Axis(ZNode* node, int axis)
{
    const ZMatrix4& m = node->GetTransformationM();
    return ZVector3(m.Get(4 * axis), m.Get(4 * axis + 1), m.Get(4 * axis + 2));
}

// The horizontal angle of a part's forward axis from +z, towards +x positive.
float Heading(ZNode* node)
{
    const ZVector3 f = Axis(node, 2);
    return std::atan2(f.x, f.z);
}

TEST(ZControllEntity, WheelsRollWithTheSpeedAndSpinnersAndRotorsTurnAtTheirRate)
{
    VehicleWorld world;
    auto* car = world.AddVehicle<Driven<ZCarEntity>>(ENTID_CAR, 1, 10.5f, 10.5f);
    ZControllEntity* wheel = Attach(car, MakePart(ENTID_WHEEL, 0.5f));
    ZControllEntity* spinner = Attach(car, MakePart(ENTID_VERTICALPROPELLER));
    ZControllEntity* rotor = Attach(car, MakePart(ENTID_HORIZONTALPROPELLER));
    ZControllEntity* fixed = Attach(car, MakePart(ENTID_CATERPILLAR));
    spinner->SetProperty("RotationSpeed", "2");
    rotor->SetProperty("RotationSpeed", "3");
    car->SetSpeed(1.0f);
    wheel->Update(0.1f, nullptr); // 1 unit per second over a diameter of 0.5: 0.2 radians
    spinner->Update(0.1f, nullptr);
    rotor->Update(0.1f, nullptr);
    fixed->Update(0.1f, nullptr);
    EXPECT_NEAR(std::atan2(Axis(wheel, 1).z, Axis(wheel, 1).y), 0.2f, 1e-4f); // about its own x axis
    EXPECT_NEAR(std::atan2(Axis(spinner, 1).z, Axis(spinner, 1).y), 0.2f, 1e-4f);
    EXPECT_NEAR(Heading(rotor), 0.3f, 1e-4f); // about its own y axis
    EXPECT_FLOAT_EQ(Axis(fixed, 2).z, 1.0f);
    car->FlagEnable(0x20); // reversing: the wheel rolls back
    wheel->Update(0.1f, nullptr);
    EXPECT_NEAR(std::atan2(Axis(wheel, 1).z, Axis(wheel, 1).y), 0.0f, 1e-4f);
}

TEST(ZControllEntity, ASteeredWheelOfACarTurnsByHalfItsSteering)
{
    VehicleWorld world;
    auto* car = world.AddVehicle<ZCarEntity>(ENTID_CAR, 1, 10.5f, 10.5f);
    ZControllEntity* steered = Attach(car, MakePart(ENTID_STEERINGWHEEL, 0.5f));
    world.OrderMove(car, 30.5f, 20.5f); // to the right and ahead: the car steers while it turns
    float widest = 0.0f;
    world.Run(5.0f, [&] {
        if (car->GetSpeed() > 0.0f && std::fabs(car->GetLastSinAngle()) > 0.05f) {
            // The axle (the wheel's x axis) shows the steering whatever the roll.
            const ZVector3 axle = Axis(steered, 0);
            const float steering = std::atan2(-axle.z, axle.x);
            EXPECT_NEAR(steering, car->GetLastSinAngle() / 2.0f, 1e-3f);
            widest = std::max(widest, std::fabs(steering));
        }
        return false;
    });
    EXPECT_GT(widest, 0.05f);
    EXPECT_GT(steered->GetWheelRoll(), 0.0f);
}

// The chassis pitches in the update in which the speed changes (an aircraft's nose the other way, five times
// as much) and leans in the update in which the vehicle turns (the other way in reverse), at most 0.1 radians
// per second, and comes back upright once the speed and the heading hold.
TEST(ZControllEntity, TheChassisPitchesWithTheSpeedAndLeansInTurns)
{
    struct Case
    {
        ENTID vehicle;
        float speed; // after one update from standing
        float turn;  // radians turned in that update, towards +x positive
        bool reverse;
        float pitch; // the sign of the tilt about x
        float lean;  // the sign of the tilt about z
    };
    const Case cases[] = {
        {ENTID_TANK, 2.0f, 0.0f, false, -1.0f, 0.0f}, {ENTID_AIR, 2.0f, 0.0f, false, 1.0f, 0.0f},
        {ENTID_TANK, 2.0f, 0.1f, false, -1.0f, 1.0f}, {ENTID_TANK, 2.0f, -0.1f, false, -1.0f, -1.0f},
        {ENTID_TANK, 2.0f, 0.1f, true, 1.0f, -1.0f},  {ENTID_TANK, 0.0f, 0.1f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        VehicleWorld world;
        ZVehicleEntity* vehicle = nullptr;
        Driven<ZTankEntity>* tank = nullptr;
        Driven<ZAirEntity>* air = nullptr;
        if (c.vehicle == ENTID_TANK)
            vehicle = tank = world.AddVehicle<Driven<ZTankEntity>>(ENTID_TANK, 1, 20.5f, 20.5f);
        else
            vehicle = air = world.AddVehicle<Driven<ZAirEntity>>(ENTID_AIR, 1, 20.5f, 20.5f, 10.0f);
        ZControllEntity* chassis = Attach(vehicle, MakePart(ENTID_CHASIS));
        if (c.reverse)
            vehicle->FlagEnable(0x20);
        tank ? tank->SetSpeed(c.speed) : air->SetSpeed(c.speed);
        vehicle->SetOrientation(ZVector3(std::sin(c.turn), 0.0f, std::cos(c.turn)));
        chassis->Update(0.1f, nullptr);
        const ZVector3 tilt = chassis->GetLastTilt();
        auto sign = [](float v) { return v > 1e-6f ? 1.0f : v < -1e-6f ? -1.0f : 0.0f; };
        EXPECT_EQ(sign(tilt.x), c.pitch) << c.vehicle << " turn " << c.turn << " reverse " << c.reverse;
        EXPECT_EQ(sign(tilt.z), c.lean) << c.vehicle << " turn " << c.turn << " reverse " << c.reverse;
        EXPECT_LE(std::fabs(tilt.x), 0.1f * 0.1f + 1e-6f); // one update of a tenth of a second
        EXPECT_LE(std::fabs(tilt.z), 0.1f * 0.1f + 1e-6f);
        // Steady again, it comes back upright at the same pace.
        chassis->Update(0.1f, nullptr);
        EXPECT_NEAR(chassis->GetLastTilt().x, 0.0f, 1e-6f);
        EXPECT_NEAR(chassis->GetLastTilt().z, 0.0f, 1e-6f);
    }
}

struct TurretWorld : testing::Test
{
    VehicleWorld world;
    ZTankEntity* tank = nullptr;
    ZControllEntity* chassis = nullptr;
    ZControllEntity* dome = nullptr;
    TestGun* cannon = nullptr;
    TestGun* gun = nullptr;
    ZMovableEntity* enemy = nullptr;

    void SetUp() override
    {
        // Put together from the guns up, as a description's children are: the tank adopts the whole.
        tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 20.5f, 20.5f);
        dome = MakePart(ENTID_DOME);
        dome->SetProperty("RotationSpeed", "1");
        cannon = Attach(dome, MakeGun(ENTID_CANNON));
        gun = Attach(dome, MakeGun(ENTID_GUN));
        chassis = MakePart(ENTID_CHASIS);
        Attach(chassis, dome);
        Attach(tank, chassis);
        ASSERT_EQ(tank->GetWeaponsCount(), 2);
        enemy = world.AddSoldier(2, 40.5f, 20.5f); // due +x: a quarter turn to the right
        enemy->SetFireMode(ZFM_HOLDFIRE);
        tank->SetFireMode(ZFM_HOLDFIRE);
    }
    void Aim(ZWeaponEntity* weapon, ZEntity* target, bool ordered = true)
    {
        _ZEUnitCommandData order(target, target->GetPosition());
        weapon->SetTarget(&order, ordered);
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            tank->ZNode::Update(Dt, nullptr);
    }
};

TEST_F(TurretWorld, TheDomeTurnsTheLeaderToItsTargetAndLocksIt)
{
    Aim(cannon, enemy);
    Step();
    EXPECT_NEAR(Heading(dome), Dt, 1e-4f); // one step at "RotationSpeed"
    EXPECT_FALSE(cannon->IsTargetLocked());
    Step(60); // a quarter turn at one radian per second takes about 1.6 seconds
    EXPECT_NEAR(Heading(dome), 1.5708f, 0.01f);
    EXPECT_TRUE(cannon->IsTargetLocked());

    // A second gun with a target elsewhere is not locked and does not move the dome.
    ZMovableEntity* other = world.AddSoldier(2, 20.5f, 40.5f);
    Aim(gun, other, false);
    Step(10);
    EXPECT_NEAR(Heading(dome), 1.5708f, 0.01f);
    EXPECT_TRUE(cannon->IsTargetLocked());
    EXPECT_FALSE(gun->IsTargetLocked());
}

TEST_F(TurretWorld, ADomeKeepsToItsLimitAndGoesBackToRestFiveSecondsAfterItsTarget)
{
    dome->SetProperty("RotationLimit", "0.25"); // 60 degrees either way
    Aim(cannon, enemy);
    Step(120);
    EXPECT_LE(Heading(dome), 1.0472f);
    EXPECT_GT(Heading(dome), 0.9f);
    EXPECT_FALSE(cannon->IsTargetLocked());

    const float held = Heading(dome);
    cannon->SetTarget(nullptr, true);
    Step(static_cast<int>(4.9f / Dt));
    EXPECT_FLOAT_EQ(Heading(dome), held); // still waiting
    Step(static_cast<int>(0.5f / Dt));
    EXPECT_LT(Heading(dome), held); // on its way back
    Step(90);
    EXPECT_NEAR(Heading(dome), 0.0f, 0.02f);
}

// The recoil's clock runs once per weapon of the tank and update: with two weapons its 2.8 seconds pass in 1.4.
TEST_F(TurretWorld, ACannonShotRocksTheChassisBackForTwoPointEightSecondsOfItsClock)
{
    tank->SetProperty("Recoil", "2");
    cannon->MarkShot(true); // it has just fired: the chassis sees the shot on its next update
    Step();
    cannon->MarkShot(false);
    float largest = 0.0f;
    ZVector3 previous = chassis->GetLastTilt();
    for (int i = 0; i < static_cast<int>(1.35f / Dt); ++i) {
        Step();
        const ZVector3 tilt = chassis->GetLastTilt();
        EXPECT_LE(std::fabs(tilt.x - previous.x), 0.1f * Dt + 1e-6f); // at most 0.1 radians per second
        EXPECT_LE(std::fabs(tilt.z - previous.z), 0.1f * Dt + 1e-6f);
        previous = tilt;
        largest = std::max(largest, std::fabs(tilt.x) + std::fabs(tilt.z));
    }
    EXPECT_GT(largest, 0.01f);
    EXPECT_GT(chassis->GetRecoilTimer(), 0.0f);
    Step(3);
    EXPECT_FLOAT_EQ(chassis->GetRecoilTimer(), 0.0f); // over
    EXPECT_EQ(chassis->GetCurrentState() & 1, 0);
}

TEST_F(TurretWorld, TheDomeOfADestroyedTankFliesOffAndIsGone)
{
    const ZVector3 seat = dome->GetPosition();
    world.Send(tank, ZUM_DESTROYED, enemy, ZFSMP_AUTOMATIC);
    float highest = seat.y;
    for (int i = 0; i < static_cast<int>(2.1f / Dt); ++i) {
        Step();
        highest = std::max(highest, dome->GetPosition().y);
    }
    EXPECT_NEAR(highest, seat.y + 6.0f, 0.1f); // the top of its arc
    EXPECT_TRUE(dome->IsDetached());
    EXPECT_TRUE(dome->IsDead());
    EXPECT_EQ(dome->Render(nullptr, nullptr), 0);
}

TEST(ZControllEntity, AWreckedCarThrowsItsChassisAtSpeedAndAboutAThirdOfItsWheels)
{
    ZSRand(7);
    for (const float speed : {2.0f, 0.5f}) {
        VehicleWorld world;
        auto* car = world.AddVehicle<Driven<ZCarEntity>>(ENTID_CAR, 1, 20.5f, 20.5f);
        ZControllEntity* chassis = Attach(car, MakePart(ENTID_CHASIS));
        std::vector<ZControllEntity*> wheels;
        for (int i = 0; i < 60; ++i)
            wheels.push_back(Attach(car, MakePart(ENTID_WHEEL, 0.5f)));
        ZMovableEntity* enemy = world.AddSoldier(2, 40.5f, 40.5f);
        car->SetSpeed(speed); // "MaxSpeed" 2: full speed, or crawling
        world.Send(car, ZUM_DESTROYED, enemy, ZFSMP_AUTOMATIC);
        car->SetSpeed(speed);
        for (int i = 0; i < static_cast<int>(9.0f / Dt); ++i)
            car->ZNode::Update(Dt, nullptr);
        EXPECT_EQ(chassis->MayFly(), speed >= 1.0f) << speed;
        EXPECT_EQ(chassis->GetFlyTimer() > 0.0f, speed >= 1.0f) << speed;
        if (speed < 1.0f)
            continue;
        const auto flown = std::count_if(wheels.begin(), wheels.end(), [](ZControllEntity* w) { return w->MayFly(); });
        EXPECT_GT(flown, 10);
        EXPECT_LT(flown, 30);
        for (ZControllEntity* wheel : wheels) {
            EXPECT_TRUE(wheel->IsDead()); // every wheel is done: flown and landed, or left on the wreck
            EXPECT_EQ(wheel->IsDetached(), wheel->MayFly());
            if (wheel->IsDetached()) {
                EXPECT_FLOAT_EQ(wheel->GetPosition().y, 0.0f); // on the ground
                EXPECT_FLOAT_EQ(wheel->GetFlyDuration(), 8.0f);
            }
        }
    }
}
} // namespace
