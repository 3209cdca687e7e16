#pragma once
// ZRocketEntity: a rocket (a weapon that flies). Slots 49 and 50 follow the 49 of the weapon.
#include "ZExport.h"
#include "units/ZWeaponEntity.h"

class ZAVEX_API ZRocketEntity : public ZWeaponEntity
{
public:
    ZRocketEntity() = default;
    ZRocketEntity(const ZRocketEntity&) = delete;
    using ZWeaponEntity::operator=;

    /* 0 */ ~ZRocketEntity() override = default;
    // Starts the rocket from the given world matrix; false when it cannot fly.
    /* 49 */ virtual bool Launch(ZMatrix4* world);
    // Copies the registered property values only.
    /* 50 */ virtual ZRocketEntity& operator=(ZRocketEntity& other);
};
