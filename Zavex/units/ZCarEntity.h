#pragma once
// ZCarEntity: a car (sub-type 2); it keeps the 58 virtual operations of the vehicle.
#include "ZExport.h"
#include "units/ZVehicleEntity.h"

class ZAVEX_API ZCarEntity : public ZVehicleEntity
{
public:
    ZCarEntity() = default;
    ZCarEntity(const ZCarEntity&) = delete;
    ZCarEntity& operator=(const ZCarEntity&) = delete;
    using ZVehicleEntity::operator=;

    /* 0 */ ~ZCarEntity() override = default;
};
