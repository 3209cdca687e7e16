// Rockets and launchers: rockets made on the first update and launched in order, speeding up per update,
// flying to the target and exploding there as a hit of the launcher; blast decals by height; lifetime.
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "core/ZBoundAABB.h"
#include "core/ZObjectProperty.h"
#include "core/ZStringConvert.h"
#include "units/ZEntityPropertyModificator.h"
#include "units/ZHumanEntity.h"
#include "units/ZRocketLauncher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using unitworld::UnitWorld;

namespace {
struct LauncherWorld : testing::Test
{
    UnitWorld world{navtest::Open(64, 64), 64, 64};
    ZMovableEntity* soldier = nullptr;
    ZMovableEntity* enemy = nullptr;
    ZRocketLauncher* launcher = nullptr;

    void SetUp() override
    {
        soldier = world.AddSoldier(1, 10.5f, 10.5f); // facing +z
        enemy = world.AddSoldier(2, 10.5f, 30.5f);
        launcher = new ZRocketLauncher();
        launcher->SetEntityID(ENTID_ROCKETLAUNCHER);
        launcher->SetObjID(ZObjectID::Make(8000, 0, 22u));
        launcher->SetProperty("Ammunition", "2");
        launcher->SetProperty("AmmoRecycleTime", "4");
        launcher->SetProperty("FireRate", "1");
        launcher->SetProperty("Damage", "200");
        launcher->SetProperty("Radius", "4");
        launcher->SetProperty("Range", "0 40 0");
        launcher->SetProperty("Accuracy", "1");
        launcher->SetProperty("Guided", "T");
        launcher->SetProperty("Correction", "1");
        launcher->SetPosition(ZVector3(0.0f, 1.0f, 0.0f)); // on the shoulder
        soldier->AddChildren(launcher);
        launcher->Release();
    }
};

TEST_F(LauncherWorld, RocketsAreMadeLaunchedInOrderAndHitTheTarget)
{
    EXPECT_EQ(launcher->GetRocketCount(), 0);
    world.Frame();
    ASSERT_EQ(launcher->GetRocketCount(), 2);                     // one per round, on the first update
    EXPECT_FLOAT_EQ(launcher->GetRocket(0)->GetDamage(), 200.0f); // the launcher's settings

    _ZEUnitCommandData order(enemy, enemy->GetPosition());
    launcher->SetTarget(&order, true);
    launcher->SetTargetLocked(true);
    int frame = 0;
    while (!launcher->IsRocketLaunched() && frame++ < 60)
        world.Frame();
    ASSERT_TRUE(launcher->GetRocket(0)->IsRocketLaunched()); // rocket 0 first
    EXPECT_FALSE(launcher->GetRocket(1)->IsRocketLaunched());
    // The speed grows by Acceleration per update (from the frame after the launch) up to MaxSpeed.
    world.Frame();
    EXPECT_FLOAT_EQ(launcher->GetRocket(0)->GetSpeed(), 2.0f);
    for (int i = 0; i < 4; ++i)
        world.Frame();
    EXPECT_FLOAT_EQ(launcher->GetRocket(0)->GetSpeed(), 8.0f);

    const int reports = world.hitReports;
    for (frame = 0; frame < 30 * 5 && launcher->GetRocket(0)->IsRocketLaunched(); ++frame)
        world.Frame();
    EXPECT_FALSE(launcher->GetRocket(0)->IsRocketLaunched());
    EXPECT_FALSE(launcher->GetRocket(0)->IsPresent()); // back on the launcher, spent
    EXPECT_EQ(world.hitReports, reports + 1);
    world.Frame();
    world.Frame();
    EXPECT_LT(enemy->GetHealth(), 100); // the launcher's damage around the point of explosion
}

TEST_F(LauncherWorld, LifetimeEndsTheFlightAndHighBlastsLeaveNoDecal)
{
    world.Frame();
    ZRocketEntity* rocket = launcher->GetRocket(0);
    ASSERT_NE(rocket, nullptr);
    rocket->SetProperty("MaxLifeTime", "0.5");
    // Aimed far up and away: the rocket is still climbing when its lifetime runs out.
    _ZEUnitCommandData order(nullptr, ZVector3(10.5f, 40.0f, 60.5f));
    rocket->SetTarget(&order, true);
    ZMatrix4 world4;
    world4.SetOnlyTranslation(ZVector3(10.5f, 5.0f, 10.5f));
    ASSERT_TRUE(rocket->Launch(&world4));
    EXPECT_FALSE(rocket->Launch(&world4)); // already flying
    for (int i = 0; i < 20 && rocket->IsRocketLaunched(); ++i)
        rocket->Update(1.0f / 30.0f, nullptr);
    EXPECT_FALSE(rocket->IsRocketLaunched());
    EXPECT_TRUE(world.decals.empty()); // exploded 5 above the ground
}
TEST_F(LauncherWorld, TimeBombRestsUntilDetonatedAndBlastsOnTheGround)
{
    world.Frame();
    ZRocketEntity* bomb = launcher->GetRocket(0);
    ASSERT_NE(bomb, nullptr);
    bomb->SetProperty("TimeBomb", "T");
    bomb->SetProperty("MaxLifeTime", "0"); // never goes off by itself
    _ZEUnitCommandData order(nullptr, ZVector3(10.5f, 0.0f, 16.5f));
    bomb->SetTarget(&order, true);
    ZMatrix4 world4;
    world4.SetOnlyTranslation(ZVector3(10.5f, 1.0f, 10.5f));
    ASSERT_TRUE(bomb->Launch(&world4));
    for (int i = 0; i < 30 * 10; ++i)
        bomb->Update(1.0f / 30.0f, nullptr);
    EXPECT_TRUE(bomb->IsRocketLaunched());
    EXPECT_TRUE(bomb->IsResting());
    EXPECT_FLOAT_EQ(bomb->GetSpeed(), 0.2f); // crawling
    EXPECT_EQ(world.hitReports, 0);
    launcher->Detonate();
    EXPECT_FALSE(bomb->IsRocketLaunched());
    EXPECT_EQ(world.hitReports, 1);
    EXPECT_EQ(world.decals, (std::vector<unsigned long>{23000, 350})); // scorch and blast on the ground
}

// The rotation part of a matrix is a rotation: three unit axes, square to each other, right-handed.
void ExpectRotation(const ZMatrix4& m)
{
    const ZVector3 x(m.Get(0), m.Get(1), m.Get(2));
    const ZVector3 y(m.Get(4), m.Get(5), m.Get(6));
    const ZVector3 z(m.Get(8), m.Get(9), m.Get(10));
    EXPECT_NEAR(x.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(y.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(z.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(x.Dot(y), 0.0f, 1e-4f);
    EXPECT_NEAR(y.Dot(z), 0.0f, 1e-4f);
    EXPECT_NEAR(z.Dot(x), 0.0f, 1e-4f);
    EXPECT_NEAR(x.Cross(y).Dot(z), 1.0f, 1e-4f);
}

ZVector3 Forward(ZRocketEntity* rocket)
{
    const ZMatrix4& m = rocket->GetTransformationM();
    return ZVector3(m.Get(8), m.Get(9), m.Get(10));
}

TEST_F(LauncherWorld, ASteeredRocketStaysARotationAndTurnsItsFullStep)
{
    world.Frame();
    ZRocketEntity* rocket = launcher->GetRocket(0);
    ASSERT_NE(rocket, nullptr);
    rocket->SetProperty("Acceleration", "8"); // at top speed from the first update: it steers at once
    rocket->SetProperty("Correction", "6");   // 0.2 radians per update at 30 updates per second
    rocket->SetProperty("MaxLifeTime", "0");
    // Aimed up, to the side and behind: the rocket turns through every axis on its way.
    _ZEUnitCommandData order(nullptr, ZVector3(40.5f, 20.0f, 2.5f));
    rocket->SetTarget(&order, true);
    ZMatrix4 start;
    start.SetOnlyTranslation(ZVector3(10.5f, 5.0f, 10.5f));
    ASSERT_TRUE(rocket->Launch(&start));
    for (int i = 0; i < 60 && rocket->IsRocketLaunched(); ++i) {
        const ZVector3 before = Forward(rocket);
        const ZVector3 wanted = (rocket->GetAimPoint() - rocket->GetPosition()).Normalized();
        const bool steers = before.Dot(wanted) < 0.998f;
        rocket->Update(1.0f / 30.0f, nullptr);
        if (!rocket->IsRocketLaunched())
            break;
        ExpectRotation(rocket->GetTransformationM());
        if (steers) { // the whole step, also where it passes the wanted direction
            EXPECT_NEAR(std::acos(std::clamp(before.Dot(Forward(rocket)), -1.0f, 1.0f)), 0.2f, 1e-3f) << i;
        }
    }
}

TEST_F(LauncherWorld, ARocketHitsWhatIsTallerThanItsFlightHeight)
{
    struct Case
    {
        float blockerHeight;
        float flightHeight;
        bool hits;
    };
    for (const Case c : {Case{5.0f, 3.0f, true}, Case{1.0f, 1.5f, false}, Case{3.0f, 2.5f, true}}) {
        world.Frame();
        ZHumanEntity* blocker = world.AddSoldier(2, 10.5f, 16.5f);
        auto* box = dynamic_cast<ZBoundAABB*>(blocker->GetBoundingVolume());
        ASSERT_NE(box, nullptr);
        ZVector3 low(-0.4f, 0.0f, -0.4f);
        ZVector3 high(0.4f, c.blockerHeight, 0.4f);
        box->AddPoint(low);
        box->AddPoint(high);
        ZRocketEntity* rocket = launcher->GetRocket(0);
        ASSERT_NE(rocket, nullptr);
        rocket->SetProperty("Correction", "0"); // straight on, level, over the blocker's tile
        rocket->SetVisible(true);
        _ZEUnitCommandData order(nullptr, ZVector3(10.2f, c.flightHeight, 40.5f));
        rocket->SetTarget(&order, true);
        ZMatrix4 start; // the rocket sits above the point it is launched from by its place on the launcher
        start.SetOnlyTranslation(ZVector3(10.2f, c.flightHeight - rocket->GetPosition().y, 10.5f));
        ASSERT_TRUE(rocket->Launch(&start));
        ASSERT_FLOAT_EQ(rocket->GetPosition().y, c.flightHeight);
        float z = 0.0f;
        for (int i = 0; i < 90 && rocket->IsRocketLaunched(); ++i) {
            z = rocket->GetPosition().z;
            rocket->Update(1.0f / 30.0f, nullptr);
        }
        if (c.hits)
            EXPECT_LT(z, 17.5f) << c.blockerHeight; // it blew up at the blocker
        else
            EXPECT_GT(z, 20.0f) << c.blockerHeight; // over it
        world.Ground().Pop(*blocker, nullptr);
        blocker->SetPosition(ZVector3(60.5f, 0.0f, 60.5f));
        launcher->Detonate();
    }
}

TEST_F(LauncherWorld, ABombThatHitsSomethingStepsBackAndDrops)
{
    world.Frame();
    ZHumanEntity* blocker = world.AddSoldier(2, 10.5f, 14.5f);
    auto* box = dynamic_cast<ZBoundAABB*>(blocker->GetBoundingVolume());
    ASSERT_NE(box, nullptr);
    ZVector3 high(0.4f, 2.0f, 0.4f);
    box->AddPoint(high);
    ZRocketEntity* bomb = launcher->GetRocket(0);
    ASSERT_NE(bomb, nullptr);
    bomb->SetProperty("TimeBomb", "T");
    bomb->SetProperty("MaxLifeTime", "0");
    bomb->SetProperty("Correction", "0"); // thrown level, one unit above the ground
    _ZEUnitCommandData order(nullptr, ZVector3(10.2f, 1.0f, 24.5f));
    bomb->SetTarget(&order, true);
    ZMatrix4 start;
    start.SetOnlyTranslation(ZVector3(10.2f, 1.0f - bomb->GetPosition().y, 10.5f));
    ASSERT_TRUE(bomb->Launch(&start));
    ASSERT_FLOAT_EQ(bomb->GetPosition().y, 1.0f);
    for (int i = 0; i < 30 && bomb->GetPosition().y > 0.0f; ++i)
        bomb->Update(1.0f / 30.0f, nullptr);
    EXPECT_FLOAT_EQ(bomb->GetPosition().y, 0.0f); // dropped to the ground
    EXPECT_LT(bomb->GetPosition().z, 14.0f);      // short of the blocker
    EXPECT_TRUE(bomb->IsRocketLaunched());        // a bomb waits for its time
    EXPECT_EQ(world.hitReports, 0);
}
} // namespace

namespace {
// A stand-in for a launcher model: notes the matrices it is updated and drawn with.
struct RecordingModel : ZNode
{
    using ZNode::Update;
    uint32_t Update(float, ZMatrix4* parent) override
    {
        updates.push_back(parent ? parent->GetTranslateVector() : ZVector3());
        return 0;
    }
    long Render(ZRenderDevice*, ZMatrix4* parent) override
    {
        renders.push_back(parent ? parent->GetTranslateVector() : ZVector3());
        return 0;
    }
    std::vector<ZVector3> updates;
    std::vector<ZVector3> renders;
};

void ExpectAt(const ZVector3& actual, const ZVector3& wanted, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, wanted.x) << what;
    EXPECT_FLOAT_EQ(actual.y, wanted.y) << what;
    EXPECT_FLOAT_EQ(actual.z, wanted.z) << what;
}
} // namespace

TEST_F(LauncherWorld, RocketsRestAtTheirOriginsAndTheModelFollowsTheLauncher)
{
    launcher->SetProperty("Ammunition", "3");
    char name[64] = {};
    launcher->InsertObject("RocketOrigins", "0.25 0.5 0", name);
    EXPECT_STREQ(name, "0.25 0.5 0");
    launcher->InsertObject("RocketOrigins", "-0.25 0.5 0", nullptr);
    EXPECT_EQ(launcher->GetRocketOriginCount(), 2);

    auto* model = new RecordingModel();
    auto* meshes = static_cast<ZObjectArray*>(launcher->GetProperty("LauncherMesh")->GetPropertyValue());
    meshes->push_back(model); // the launcher's reference
    launcher->PropertyChanged(launcher->GetProperty("LauncherMesh"));
    EXPECT_EQ(model->GetParent(), launcher);
    EXPECT_EQ(launcher->GetLauncherMesh(), model);
    EXPECT_EQ(launcher->GetChildrenSize(), 0) << "the model is no child the rockets would copy";

    world.Frame();
    ASSERT_EQ(launcher->GetRocketCount(), 3);
    ExpectAt(launcher->GetRocket(0)->GetPosition(), ZVector3(0.25f, 0.5f, 0.0f), "rocket 0 at origin 0");
    ExpectAt(launcher->GetRocket(1)->GetPosition(), ZVector3(-0.25f, 0.5f, 0.0f), "rocket 1 at origin 1");
    // Without an origin of its own a rocket keeps the "Origin" it copied from the launcher.
    ExpectAt(launcher->GetRocket(2)->GetPosition(), launcher->GetPosition(), "rocket 2 has no origin listed");
    ASSERT_FALSE(model->updates.empty());
    ExpectAt(model->updates.back(), ZVector3(10.5f, 1.0f, 10.5f), "the model moves with the launcher");

    // A stance that moves the firing point moves every resting rocket there.
    ZVector3 muzzle(0.0f, 0.8f, 0.3f);
    launcher->SetFirePosition(muzzle);
    for (long i = 0; i < 3; ++i)
        ExpectAt(launcher->GetRocket(i)->GetPosition(), muzzle, "SetFirePosition");

    // Infantry holds the model in its own place; a vehicle shows it where the launcher sits.
    ZMatrix4 holder = soldier->GetTransformationM();
    EXPECT_EQ(launcher->Render(nullptr, &holder), 0);
    ASSERT_EQ(model->renders.size(), 1u);
    ExpectAt(model->renders.back(), ZVector3(10.5f, 0.0f, 10.5f), "drawn with the soldier's matrix");
    soldier->SetEntityID(ENTID_TANK);
    launcher->Render(nullptr, &holder);
    ExpectAt(model->renders.back(), ZVector3(10.5f, 1.0f, 10.5f), "drawn at the launcher on a vehicle");
    launcher->ActivateWeapon(false);
    launcher->Render(nullptr, &holder);
    EXPECT_EQ(model->renders.size(), 2u) << "an inactive launcher draws nothing";
    soldier->SetEntityID(ENTID_HUMAN);
}

TEST_F(LauncherWorld, AFlyingRocketComesBackToTheNewFirePosition)
{
    world.Frame();
    _ZEUnitCommandData order(enemy, enemy->GetPosition());
    launcher->SetTarget(&order, true);
    launcher->SetTargetLocked(true);
    for (int frame = 0; !launcher->IsRocketLaunched() && frame < 60; ++frame)
        world.Frame();
    ZRocketEntity* rocket = launcher->GetRocket(0);
    ASSERT_TRUE(rocket->IsRocketLaunched());
    const ZVector3 flying = rocket->GetPosition();
    ZVector3 muzzle(0.0f, 0.8f, 0.3f);
    rocket->SetFirePosition(muzzle);
    ExpectAt(rocket->GetPosition(), flying, "the flight goes on where it was");
    rocket->Explode();
    ExpectAt(rocket->GetPosition(), muzzle, "back on the launcher at the new point");
}

TEST(ZRocketLauncher, ACopyTakesTheOriginsAndSavesThemAsRead)
{
    ZRocketLauncher source;
    source.SetClassID(22);
    source.InsertObject("RocketOrigins", "1 2 3", nullptr);
    source.InsertObject("RocketOrigins", "-1 2 3", nullptr);
    ZRocketLauncher copy;
    copy.SetClassID(22);
    static_cast<ZRocketEntity&>(copy) = source;
    ASSERT_EQ(copy.GetRocketOriginCount(), 2);
    auto* origins = static_cast<ZObjectArray*>(copy.GetProperty("RocketOrigins")->GetPropertyValue());
    ASSERT_EQ(origins->size(), 2u);
    EXPECT_STREQ((*origins)[0]->GetName(), ZVector32String(ZVector3(1.0f, 2.0f, 3.0f)).c_str());
    EXPECT_STREQ((*origins)[1]->GetName(), ZVector32String(ZVector3(-1.0f, 2.0f, 3.0f)).c_str());
}

TEST_F(LauncherWorld, AStanceThatMovesTheFireOriginMovesTheRestingRockets)
{
    world.Frame(); // the rockets are made
    auto* soldierUnit = dynamic_cast<ZHumanEntity*>(soldier);
    ASSERT_NE(soldierUnit, nullptr);
    ExpectAt(soldierUnit->GetFireOrigin(), ZVector3(0.0f, 1.6f, 0.0f), "a standing soldier fires from 1.6 up");
    auto* kneel = new ZEntityPropertyModificator();
    kneel->Type = ZEM_KNEEL;
    kneel->FireOrigin = ZVector3(0.0f, 0.8f, 0.0f);
    soldier->GetModificators().push_back(kneel); // the soldier's reference

    soldier->ApplyModificator(ZEM_STAND); // no modificator of that kind: the weapons move to the origin as it is
    ExpectAt(launcher->GetRocket(0)->GetPosition(), ZVector3(0.0f, 1.6f, 0.0f), "standing");
    soldier->ApplyModificator(ZEM_KNEEL);
    ExpectAt(soldierUnit->GetFireOrigin(), ZVector3(0.0f, 0.8f, 0.0f), "kneeling origin");
    for (long i = 0; i < launcher->GetRocketCount(); ++i)
        ExpectAt(launcher->GetRocket(i)->GetPosition(), ZVector3(0.0f, 0.8f, 0.0f), "kneeling rocket");
}
