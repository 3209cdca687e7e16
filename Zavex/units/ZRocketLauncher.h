#pragma once
// ZRocketLauncher (sub-type 138): a launcher of rockets; it keeps the 51 virtual operations of the rocket.
// It owns one rocket per round of its magazine, made on its first update from its own settings, and
// launches them in order, one per FireRate while its target is locked, aimed, in sight and in range; an
// empty magazine reloads in AmmoRecycleTime, after which every rocket is present again. Main thread only.
#include "ZExport.h"
#include "units/ZRocketEntity.h"

#include <vector>

class ZAVEX_API ZRocketLauncher : public ZRocketEntity
{
public:
    ZRocketLauncher();
    ZRocketLauncher(const ZRocketLauncher&) = delete;
    using ZRocketEntity::operator=;

    // Releases the rockets.
    /* 0 */ ~ZRocketLauncher() override;
    using ZRocketEntity::Update;
    // world is the holder's world matrix. 0 when inactive or dead, else 1.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* world) override;
    // Takes the order itself, then hands it to every rocket; true when any rocket took it.
    /* 45 */ bool SetTarget(_ZEUnitCommandData* order, bool ordered) override;
    /* 46 */ void SetFirePosition(ZVector3& point) override;
    /* 47 */ bool IsRocketLaunched() override;
    /* 48 */ bool GetRocketPosition(unsigned long index, ZVector3& position) override;
    // Launches the next rocket at the target; false while reloading or when it cannot fly.
    /* 49 */ bool Launch(ZMatrix4* world) override;

    // Makes Ammunition rockets from the launcher's settings (replacing any).
    void SetupRockets();
    // Explodes every rocket in flight (a radio bomb's detonation).
    void Detonate();
    long GetRocketCount() const { return static_cast<long>(m_Rockets.size()); }
    ZRocketEntity* GetRocket(long i) const; // borrowed; null outside the list

private:
    ZVector3 Orientation;
    std::vector<ZRocketEntity*> m_Rockets; // one reference each
};
