// The reload rule every weapon follows, run through each kind that reloads: an empty magazine fills in
// AmmoRecycleTime, no shot until it is full, and then reloading ends (a launcher's rockets are back on it).
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "units/ZGunEntity.h"
#include "units/ZRocketEntity.h"
#include "units/ZRocketLauncher.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using unitworld::UnitWorld;

namespace {
// A weapon whose magazine the test empties as a last shot would.
template <class Weapon> struct Emptied : Weapon
{
    void Empty()
    {
        this->m_Ammunition = 0;
        this->m_Reloading = 1;
        this->m_ShotClock = 0.0f;
    }
};

struct Step
{
    float Dt;
    int Ammunition;
    bool Reloading;
};

// Four rounds in two seconds.
const std::vector<Step> Steps = {
    {0.5f, 1, true}, {0.25f, 1, true}, {0.75f, 3, true}, {0.5f, 4, false}, {1.0f, 4, false},
};

// onEmpty runs once the magazine is empty, afterFull once it is full again.
template <class Weapon>
void RunReload(ENTID kind, const std::function<void(Weapon&)>& onEmpty, const std::function<void(Weapon&)>& afterFull)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    ZMovableEntity* soldier = world.AddSoldier(1, 10.5f, 10.5f);
    auto* weapon = new Emptied<Weapon>();
    weapon->SetEntityID(kind);
    weapon->SetObjID(ZObjectID::Make(7000, 0, 22u));
    weapon->SetProperty("Ammunition", "4");
    weapon->SetProperty("AmmoRecycleTime", "2");
    weapon->SetProperty("FireRate", "1");
    weapon->SetProperty("Range", "0 40 0");
    soldier->AddChildren(weapon);
    weapon->Release();
    weapon->Update(0.0f, nullptr);
    ASSERT_EQ(weapon->GetAmmunition(), 4);
    ASSERT_FALSE(weapon->IsReloading());

    weapon->Empty();
    onEmpty(*weapon);
    for (const Step& step : Steps) {
        weapon->Update(step.Dt, nullptr);
        EXPECT_EQ(weapon->GetAmmunition(), step.Ammunition);
        EXPECT_EQ(weapon->IsReloading(), step.Reloading);
    }
    afterFull(*weapon);
}

TEST(ZWeaponReload, TheGunFillsItsMagazineInItsRecycleTime)
{
    RunReload<ZGunEntity>(
        ENTID_GUN, [](ZGunEntity&) {}, [](ZGunEntity&) {});
}

TEST(ZWeaponReload, TheLauncherFillsItsMagazineInItsRecycleTimeAndShowsItsRockets)
{
    // Fired rockets are off the launcher until the magazine is full again.
    const auto fired = [](ZRocketLauncher& launcher) {
        ASSERT_EQ(launcher.GetRocketCount(), 4);
        for (long i = 0; i < launcher.GetRocketCount(); ++i)
            launcher.GetRocket(i)->SetVisible(false);
    };
    RunReload<ZRocketLauncher>(ENTID_ROCKETLAUNCHER, fired, [](ZRocketLauncher& launcher) {
        for (long i = 0; i < launcher.GetRocketCount(); ++i)
            EXPECT_TRUE(launcher.GetRocket(i)->IsPresent()) << i;
    });
}
} // namespace
