#pragma once
// ZHumanEntity: infantry (sub-type 1). It keeps the 57 virtual operations of the movable unit and adds none.
// A soldier is one tile wide and long, weighs nothing (every vehicle runs it over), turns on the spot at
// 3 pi / 2 radians per second and ignores no blocking at all: when its way is blocked it steps aside. Its
// stances, animations and own orders come with the infantry rules.
//
// Weapons are child entities of the soldier (its description lists them under "Entities", so each clone
// carries clones of its own). A weapon whose name begins with "Bombs" or "TimeBombs" fills the bombs slot,
// one beginning with "RadioBomb" the radio-bomb slot (first come, first kept; neither joins the weapon
// list); every other weapon joins the weapon list once, and a second one is switched off, so the first
// fires and the weapon-switch command swaps them. "FireOrigin" is the point, relative to the soldier, from
// which its weapons fire; a stance modificator that moves it moves the firing point of every weapon.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZMovableEntity.h"

#include <cstdint>

class ZAVEX_API ZHumanEntity : public ZMovableEntity
{
public:
    static constexpr float TurnRate = 4.712389f;

    ZHumanEntity();
    ZHumanEntity(const ZHumanEntity&) = delete;
    ZHumanEntity& operator=(const ZHumanEntity&) = delete;
    using ZMovableEntity::operator=;

    // Releases the bombs and radio-bomb weapons.
    /* 0 */ ~ZHumanEntity() override;
    // True exactly when nothing blocks: no static tile and no blocking unit.
    // The attack state turns the soldier towards the target of its firing weapon (unless it walks) and
    // ends when no weapon holds a target; its leave drops every target. Then the unit's own part.
    /* 36 */ bool Update(float dt, ZFSMState& state) override;
    using ZMovableEntity::Update;
    // The entity's rule, then every listed weapon and the bombs weapon fire from FireOrigin.
    /* 41 */ void ApplyModificator(ZENTITYMODIFICATOR kind) override;
    /* 45 */ bool IgnoreObstacle(int staticTiles, int blockingTiles, int count) override;
    // Sorts the weapon into the bombs slot, the radio-bomb slot or the weapon list (see above).
    /* 47 */ void AddWeapon(ZWeaponEntity* weapon) override;
    // True when the bombs weapon has a bomb in flight, else the unit's answer.
    /* 48 */ bool IsRocketLaunched() override;

    ZWeaponEntity* GetBombsWeapon() const { return m_BombsWeapon; }         // borrowed
    ZWeaponEntity* GetRadioBombWeapon() const { return m_RadioBombWeapon; } // borrowed
    const ZVector3& GetFireOrigin() const { return FireOrigin; }

    // 1 while a radio bomb this soldier placed waits for detonation, else 0.
    int IsRadioBombPlaced() const { return m_RadioBombPlaced ? 1 : 0; }

protected:
    // Steps aside (to one side, the other, or back); when no side step is free, asks for a new path.
    /* 53 */ void Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity* blocker) override;

    // Turns towards the target of the first weapon that holds one, at most TurnRate x dt; the weapon is
    // locked once the soldier faces the target.
    void GunFire(float dt);

    bool m_RadioBombPlaced = false;
    int32_t UnitType;                 // 0 rifleman, 1 gunner, 2 rocket soldier, 3 no animations
    ZWeaponEntity* m_BombsWeapon;     // grenades and time bombs; one reference
    ZWeaponEntity* m_RadioBombWeapon; // one reference
    ZVector3 FireOrigin;
};
