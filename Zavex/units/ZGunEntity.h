#pragma once
// ZGunEntity: a gun (sub-types 134 with tracers, 135 without); it keeps the 49 virtual operations of the
// weapon. Its firing cycle reloads, tests the shot (locked, aimed, fire rate, range band, line of sight),
// fires (one round, the muzzle flash, a hit report delayed by the round's flight, a tracer at most every
// 0.07 s) and moves the gun model back and forth for 0.45 s after each shot. The current state byte is the
// recoil flag (bit 0), which vehicle parts read to shake the chassis.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZWeaponEntity.h"

class ZMatrix4;

class ZAVEX_API ZGunEntity : public ZWeaponEntity
{
public:
    ZGunEntity();
    ZGunEntity(const ZGunEntity& other) = default;
    ZGunEntity& operator=(const ZGunEntity&) = delete;
    using ZWeaponEntity::operator=;

    /* 0 */ ~ZGunEntity() override = default;
    // world is the holder's world matrix. 0 when inactive, else 1.
    using ZWeaponEntity::Update;
    /* 3 */ uint32_t Update(float dt, ZMatrix4* world) override;
    // Moves the gun's particle systems (the muzzle flash) to the point.
    /* 46 */ void SetFirePosition(ZVector3& point) override;

    float GetRecoilTimer() const { return m_RecoilTimer; }
    float GetTracerTimer() const { return m_TracerTimer; }
    const ZVector3& GetBasePosition() const { return m_BasePosition; }

protected:
    // One round at the target (its present position) or, without one, at point.
    void OpenFire(ZVector3& point, ZEntity* target, ZMatrix4* world);

    ZVector3 m_BasePosition;
    float m_TracerTimer;
};
