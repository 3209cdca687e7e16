#pragma once
// ZControllEntity: an animated vehicle part (sub-types 129 to 133, 136, 137), a child entity of its vehicle
// (the holder) that animates itself from the holder's state:
//   129 wheel          rolls with the holder's speed; may fly off a destroyed car
//   130 steered wheel  as 129; on a car it also steers by half the car's last steering sine
//   131 fixed part     no animation
//   132 chassis        rocks back when the cannon fires, leans in turns, pitches when the speed changes;
//                      a destroyed car's chassis jumps and flips or rolls onto its side
//   133 turret dome    turns its guns and launchers (its children) towards their targets and back to rest
//                      ("Orientation") after 5 seconds without one; flies off a destroyed vehicle
//   136 spinner        turns about its own x axis at "RotationSpeed"
//   137 rotor          turns about its own y axis at "RotationSpeed"
// A part that flew off is placed on the terrain and lives in world space from then on (detached). Every
// node below a vehicle has the vehicle as its parent pointer, so the holder is the part's parent.
//
// It keeps the 44 virtual operations of the entity. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZEntity.h"

class ZMovableEntity;
class ZVehicleEntity;
class ZWeaponEntity;

class ZAVEX_API ZControllEntity : public ZEntity
{
public:
    ZControllEntity();
    ZControllEntity(const ZControllEntity&) = delete;
    ZControllEntity& operator=(const ZControllEntity&) = delete;
    using ZEntity::operator=;

    /* 0 */ ~ZControllEntity() override = default;
    // "Orientation" is normalised and becomes the part's facing.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // world is the holder's world matrix. Animates the part by its kind, handles flying off a destroyed
    // holder, then updates as an entity (without the holder's matrix once detached). Returns 1.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* world) override;
    // Nothing once the holder's dying is over, for a dead dome, or (outside the chassis) in the shadow pass
    // while flying; a detached part draws without the holder's matrix.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Turns to the point at the part's own height: parts only turn horizontally.
    /* 33 */ void SetLookAt(const ZVector3& point) override;

    bool IsDetached() const { return m_Detached; }
    bool MayFly() const { return m_MayFly; }
    float GetFlyTimer() const { return m_FlyTimer; }
    float GetFlyDuration() const { return m_FlyDuration; }
    float GetWheelRoll() const { return m_WheelRoll; }
    const ZVector3& GetLastTilt() const { return m_LastTilt; }
    float GetRecoilTimer() const { return m_RecoilTimer; }

protected:
    float RotationSpeed; // radians per second
    float RotationLimit; // largest turn of a dome from rest as (1 - cosine) / 2; 0 unlimited

private:
    void RegisterProperties();
    ZEntity* GetHolder() const;
    ZMovableEntity* GetMover() const;
    ZVehicleEntity* GetVehicle() const;
    bool HolderReversing() const;

    void RotateWheels(float dt);
    void WheelFly(float dt);
    void RotateDome(float dt, ZMatrix4* world);
    void DomeFly(float dt);
    void RecoilChasis(float dt, ZVector3& tilt);
    void RotateChasis(float dt, ZMatrix4* world, ZVector3& tilt);
    void CarFly(float dt);
    ZVector3 ChasisHitShake(float dt);
    // The holder's last hit point seen from the holder, in its own frame; zero when they coincide.
    ZVector3 HitDirection() const;

    float m_WheelRoll;
    float m_RecoilTimer;
    float m_DomeIdle;
    float m_LastSpeed;
    float m_FlyTimer;
    float m_FlyDuration;
    bool m_MayFly;
    bool m_Detached;
    uint8_t m_FlyMode;
    ZVector3 m_LastOrientation;
    ZVector3 m_FlyStart;
    ZVector3 m_FlyHolderStart;
    ZVector3 m_FlyVelocity;
    ZVector3 m_LastTilt;
    ZVector3 Orientation;
};
