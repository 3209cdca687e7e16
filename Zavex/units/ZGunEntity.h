#pragma once
// ZGunEntity: a gun (sub-types 134 with tracers, 135 without); it keeps the 49 virtual operations of the weapon.
#include "ZExport.h"
#include "units/ZWeaponEntity.h"

class ZAVEX_API ZGunEntity : public ZWeaponEntity
{
public:
    ZGunEntity() = default;
    ZGunEntity(const ZGunEntity&) = delete;
    ZGunEntity& operator=(const ZGunEntity&) = delete;
    using ZWeaponEntity::operator=;

    /* 0 */ ~ZGunEntity() override = default;
};
