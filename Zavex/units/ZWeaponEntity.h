#pragma once
// ZWeaponEntity: the common base of everything that fires or explodes (guns, rockets and launchers, land
// mines); only its subclasses are made. A weapon is a child node of the unit that carries it (its holder),
// which chooses the targets; the weapon keeps its target order, ammunition and reload state and its barrel
// elevation. Slots 44 to 48 follow the 44 of ZEntity.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"

#include <cstdint>

class ZMovableEntity;

class ZAVEX_API ZWeaponEntity : public ZEntity
{
public:
    ZWeaponEntity();
    // Copies every field; the copy holds its own reference on each hit effect.
    ZWeaponEntity(const ZWeaponEntity& other);

    /* 0 */ ~ZWeaponEntity() override;
    using ZEntity::operator=;
    using ZEntity::Update;
    /* 3 */ uint32_t Update(float dt, ZMatrix4* world) override;
    // Draws as an entity only while the weapon is active.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Registers with a unit holder (entity ids 1 to 4), fills the magazine, then re-parents the node.
    /* 11 */ void ReParent(ZNode* holder) override;
    // Whether this weapon can attack the target; refused is set when another weapon might.
    /* 44 */ virtual bool CanAttack(ZMovableEntity* target, bool& refused);
    // Takes (or, for a null order, clears) the target order; true when an order was taken.
    /* 45 */ virtual bool SetTarget(_ZEUnitCommandData* order, bool ordered);
    /* 46 */ virtual void SetFirePosition(ZVector3& position);
    // A rocket of this weapon is in flight; false here.
    /* 47 */ virtual bool IsRocketLaunched();
    // The position of the weapon's launched rocket of that index; false (no rocket) here.
    /* 48 */ virtual bool GetRocketPosition(unsigned long index, ZVector3& position);

    // The held target's position (the target entity's present one when the order names an entity), or
    // null while no target is held. Points into the weapon's order.
    ZVector3* GetTargetPos();
    // Tests the line of sight from the holder to the target; sets and returns the target-visible flag.
    bool CheckVisibility();
    // Scatters point in x and z by up to (1 - Accuracy) x 10 x distance / 100 each; a distance of 0 is
    // measured from the holder. Returns the distance used.
    float CalcTargetPos(ZVector3& point, float distance);
    float GetElevation() const { return m_Elevation; }
    bool IsAimed() const { return m_Aimed != 0; }
    bool IsTargetLocked() const { return m_TargetLocked != 0; }
    bool IsInRange() const { return m_InRange != 0; }
    bool IsReloading() const { return m_Reloading != 0; }
    float GetFireRate() const { return FireRate; }

    int32_t& GetAmmunition() { return m_Ammunition; }
    int32_t& GetMaxAmmunition() { return Ammunition; }
    float& GetDamage() { return Damage; }
    float& GetAccuracy() { return Accuracy; }
    // x the minimum and y the maximum firing distance.
    const ZVector3& GetRange() const { return Range; }
    float GetRadius() const { return Radius; }
    float GetAimingTolerance() const { return AimingTolerance; }
    bool CanAttackAir() const { return CanAttackAirFlag; }
    bool IsTargetVisible() const { return m_TargetVisible != 0; }
    bool IsTargetOrdered() const { return m_ReplaceableTarget == 0; }
    bool HasTarget() const { return m_HasTarget != 0; }
    bool IsActive() const { return m_Active != 0; }
    ZObject* GetGroundHitEffect() const { return GroundHitEffect; } // borrowed
    ZObject* GetObjectHitEffect() const { return ObjectHitEffect; } // borrowed
    void ActivateWeapon(bool active) { m_Active = active ? 1 : 0; }
    void SetTargetLocked(bool locked) { m_TargetLocked = locked ? 1 : 0; }
    const _ZEUnitCommandData& GetTargetOrder() const { return m_Target; }

protected:
    // The holder (the parent node when it is an entity), or null.
    ZEntity* GetHolder() const;
    // Drops the held target: no target entity, nothing held, replaceable again.
    void DropTarget();
    // The reload rule of every weapon, run once per update: while reloading, the magazine fills in
    // AmmoRecycleTime, counted on the shot clock (with no recycle time it stays as it is). Filling: not
    // full yet, no shot this update. Finished: full again this update, reloading ends. Ready: not reloading.
    enum class ReloadStep
    {
        Ready,
        Filling,
        Finished,
    };
    ReloadStep AdvanceReload(float dt);

    uint8_t m_KeepDisabledTarget;
    float Accuracy;
    ZVector3 Range;
    float Damage;
    float Radius;
    float Recoil;
    float RotationAngle;
    float RotationSpeed;
    float FireRate;
    float m_Elevation;
    float AimingTolerance;
    uint8_t m_Active;
    bool CanAttackAirFlag;
    bool CanAttackGroundFlag;
    uint8_t m_HasTarget;
    uint8_t m_TargetVisible;
    uint8_t m_ReplaceableTarget;
    float m_RecoilTimer;
    float m_ShotClock;
    uint8_t m_Reloading;
    uint8_t m_TargetLocked;
    uint8_t m_InRange;
    uint8_t m_Aimed;
    int32_t Ammunition;
    int32_t m_Ammunition;
    float AmmoRecycleTime;
    _ZEUnitCommandData m_Target;
    ZObject* GroundHitEffect; // a particle system (class id 20), one reference
    ZObject* ObjectHitEffect; // a particle system (class id 20), one reference

private:
    void RegisterProperties();
};
