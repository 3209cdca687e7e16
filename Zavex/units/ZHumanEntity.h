#pragma once
// ZHumanEntity: infantry (sub-type 1). It keeps the 57 virtual operations of the movable unit and adds none.
// A soldier is one tile wide and long, weighs nothing (every vehicle runs it over), turns on the spot at
// 3 pi / 2 radians per second and ignores no blocking at all: when its way is blocked it steps aside.
//
// Its body is a ZHumanAnimation: the animated meshes of the soldier and of its weapons play the animation
// of its stance, unit type and state (idles, moving, shooting, throwing, operating, deaths). It throws
// grenades and places time and radio bombs (the bomb state), heals (the helping state, when it has the heal
// command), clears mines (the demining state, when it has the demine command; a soldier of the local side
// with that command spots the mines around it), boards and leaves vehicles (hidden while inside), takes
// cover under fire and, killed by a blast, flies away from it for 0.8 seconds.
//
// Weapons are child entities of the soldier (its description lists them under "Entities", so each clone
// carries clones of its own). A weapon whose name begins with "Bombs" or "TimeBombs" fills the bombs slot,
// one beginning with "RadioBomb" the radio-bomb slot (first come, first kept; neither joins the weapon
// list); every other weapon joins the weapon list once, and a second one is switched off, so the first
// fires and the weapon-switch command swaps them. "FireOrigin" is the point, relative to the soldier, from
// which its weapons fire; a stance modificator that moves it moves the firing point of every weapon.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZHumanAnimation.h"
#include "units/ZMovableEntity.h"

#include <cstdint>
#include <optional>

class ZLandMine;

class ZAVEX_API ZHumanEntity : public ZMovableEntity
{
public:
    static constexpr float TurnRate = 4.712389f;
    // Seconds from the start of a bomb or grenade action to its end; the bomb leaves at half of it.
    static constexpr float BombSeconds = 6.0f;
    // Seconds a deminer works on a mine before it is cleared.
    static constexpr float DemineSeconds = 5.0f;
    // Seconds a body thrown by a blast flies.
    static constexpr float FlySeconds = 0.8f;

    ZHumanEntity();
    ZHumanEntity(const ZHumanEntity&) = delete;
    ZHumanEntity& operator=(const ZHumanEntity&) = delete;
    using ZMovableEntity::operator=;

    // Releases the bombs and radio-bomb weapons and the mine it was clearing.
    /* 0 */ ~ZHumanEntity() override;
    // Animated meshes among the children (the description's meshes and entities) join the body.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // Nothing while it sits in a vehicle; otherwise the unit draws itself.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Bombs and grenades (15), healing (16), demining (17), entering a vehicle (22), hits (25, 26) and
    // reported enemies (31) first, then the unit's handling where it applies. A dead soldier takes only 27.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // The per-state update: dying, bomb and demining entirely; idle, moving, attacking and healing choose the
    // animation, take cover, then hand on to the unit's own part and board a reached vehicle. Every state
    // ends at once while the living soldier sits in a vehicle.
    /* 36 */ bool Update(float dt, ZFSMState& state) override;
    using ZMovableEntity::Update;
    // The entity's rule, then every listed weapon and the bombs weapon fire from FireOrigin.
    /* 41 */ void ApplyModificator(ZENTITYMODIFICATOR kind) override;
    // True exactly when nothing blocks: no static tile and no blocking unit.
    /* 45 */ bool IgnoreObstacle(int staticTiles, int blockingTiles, int count) override;
    // Stances (stand, kneel, lie down), weapon switch, radio-bomb detonation and leaving the vehicle.
    // Always true.
    /* 46 */ bool ProcessCommand(ZUNITCOMMANDS command) override;
    // Sorts the weapon into the bombs slot, the radio-bomb slot or the weapon list (see above); a listed
    // weapon's animated mesh joins the body.
    /* 47 */ void AddWeapon(ZWeaponEntity* weapon) override;
    // True while a placed radio bomb waits or the bombs weapon has a bomb in flight, else the unit's answer.
    /* 48 */ bool IsRocketLaunched() override;
    // The unit's commands without enter while inside a vehicle, without exit outside, without the radio
    // bomb when it has none.
    /* 49 */ uint32_t GetCommands() override;

    ZWeaponEntity* GetBombsWeapon() const { return m_BombsWeapon; }         // borrowed
    ZWeaponEntity* GetRadioBombWeapon() const { return m_RadioBombWeapon; } // borrowed
    const ZVector3& GetFireOrigin() const { return FireOrigin; }
    ZHumanAnimation& GetAnimation() { return m_Animation; }
    ZMovableEntity* GetVehicleToEnter() const { return m_VehicleToEnter; } // borrowed
    bool IsTakingCover() const { return m_TakeCover; }
    bool IsHeldUp() const { return m_HeldUp; }
    bool IsCloseHit() const { return m_CloseHit; }
    float GetBombTimer() const { return m_BombTimer; }
    float GetFlyTime() const { return m_FlyTime; }

    // 1 while a radio bomb this soldier placed waits for detonation, else 0.
    int IsRadioBombPlaced() const { return m_RadioBombPlaced ? 1 : 0; }

protected:
    // Walks to the vehicle and boards it once within its length plus 2 (true when it stands close enough).
    bool EnterVehicle(ZMovableEntity* vehicle);
    // Steps aside: a side point to either side or back, else a new path; while a way round is still being
    // searched it waits for the answer rather than asking again.
    /* 53 */ void Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity* blocker) override;
    // Spots mines (a deminer of the local side) and goes to clear the nearest one; otherwise the unit's
    // enemy search. Nothing while it works, throws or sits in a vehicle.
    /* 54 */ void FindEnemy(const float& dt) override;
    // A medic (heal command) looks for the most wounded soldier of its side in sight, an engineer (repair
    // command) for a damaged vehicle; a wounded healer standing still treats itself.
    /* 55 */ bool FindToHelp(const float& dt) override;
    // A soldier without guns throws a grenade at the enemy while it has any; otherwise the unit's rule.
    /* 56 */ bool AttackEnemy(ZMovableEntity* enemy, bool& reach, bool ordered) override;

    // Turns towards the target of the bombs weapon (while a bomb action runs) or of the first weapon that
    // holds one, at most TurnRate x dt; the weapon is locked once the soldier faces the target.
    void GunFire(float dt);

    bool m_RadioBombPlaced = false;

private:
    // The soldier's part of the unit messages (HandleMessage above) by kind: a result answers the message,
    // none hands it on to the unit's handling.
    std::optional<bool> SoldierMove(UnitMessage& message);
    std::optional<bool> SoldierBomb(UnitMessage& message);
    std::optional<bool> SoldierHelp(UnitMessage& message);
    std::optional<bool> SoldierDemine(UnitMessage& message);
    std::optional<bool> SoldierStop(UnitMessage& message);
    std::optional<bool> SoldierEnter(UnitMessage& message);
    std::optional<bool> SoldierHit(UnitMessage& message); // a hit and an area hit
    std::optional<bool> SoldierHitAfterDeath(UnitMessage& message);
    std::optional<bool> SoldierEnemyReported(UnitMessage& message);

    void SetAttacked();
    bool BodyFly(float dt);
    bool UpdateDying(float dt, ZFSMState& state);
    bool UpdateBomb(float dt, ZFSMState& state);
    bool UpdateDemine(float dt, ZFSMState& state);
    bool UpdateCommon(float dt, ZFSMState& state);
    bool LeaveVehicle();
    void ForgetMine();

    ZHumanAnimation m_Animation;
    ZWeaponEntity* m_BombsWeapon;     // grenades and time bombs; one reference
    ZWeaponEntity* m_RadioBombWeapon; // one reference
    ZMovableEntity* m_VehicleToEnter; // not owned; the vehicle it walks to or sits in
    ZLandMine* m_Mine;                // the mine being cleared; one reference
    bool m_CloseHit;
    float m_FlyTime;
    float m_BombTimer;
    bool m_PlacingRadioBomb;
    bool m_HeldUp;
    bool m_TakeCover;
    // A neutral soldier carries its launcher at half its MaxSpeed: set while it is halved, so the rifle taken
    // back doubles it once. The property "RocketPace" (written only while set), so a unit saved while halved
    // and read back keeps it; lines without it read as unset, as before.
    bool m_RocketPace;
    ZVector3 m_FlyStart;
    ZVector3 m_FlyDirection;
    ZVector3 FireOrigin;
    float m_FlySpeed;
};
