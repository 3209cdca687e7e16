#pragma once
// ZHumanEntity: infantry (sub-type 1). It keeps the 57 virtual operations of the movable unit and adds none.
// A soldier is one tile wide and long, weighs nothing (every vehicle runs it over), turns on the spot at
// 3 pi / 2 radians per second and ignores no blocking at all: when its way is blocked it steps aside. Its
// stances, animations, weapons and own orders come with the infantry rules.
#include "ZExport.h"
#include "units/ZMovableEntity.h"

class ZAVEX_API ZHumanEntity : public ZMovableEntity
{
public:
    static constexpr float TurnRate = 4.712389f;

    ZHumanEntity();
    ZHumanEntity(const ZHumanEntity&) = delete;
    ZHumanEntity& operator=(const ZHumanEntity&) = delete;
    using ZMovableEntity::operator=;

    /* 0 */ ~ZHumanEntity() override = default;
    // True exactly when nothing blocks: no static tile and no blocking unit.
    // The attack state turns the soldier towards the target of its firing weapon (unless it walks) and
    // ends when no weapon holds a target; its leave drops every target. Then the unit's own part.
    /* 36 */ bool Update(float dt, ZFSMState& state) override;
    using ZMovableEntity::Update;
    /* 45 */ bool IgnoreObstacle(int staticTiles, int blockingTiles, int count) override;

    // 1 while a radio bomb this soldier placed waits for detonation, else 0.
    int IsRadioBombPlaced() const { return m_RadioBombPlaced ? 1 : 0; }

protected:
    // Steps aside (to one side, the other, or back); when no side step is free, asks for a new path.
    /* 53 */ void Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity* blocker) override;

    // Turns towards the target of the first weapon that holds one, at most TurnRate x dt; the weapon is
    // locked once the soldier faces the target.
    void GunFire(float dt);

    bool m_RadioBombPlaced = false;
};
