#pragma once
// ZTankEntity: a tank (sub-type 3); it keeps the 58 virtual operations of the vehicle.
#include "ZExport.h"
#include "units/ZVehicleEntity.h"

class ZAVEX_API ZTankEntity : public ZVehicleEntity
{
public:
    ZTankEntity() = default;
    ZTankEntity(const ZTankEntity&) = delete;
    ZTankEntity& operator=(const ZTankEntity&) = delete;
    using ZVehicleEntity::operator=;

    /* 0 */ ~ZTankEntity() override = default;
};
