#pragma once
// ZAirEntity: an aircraft (sub-type 4, on the air obstacle map); it keeps the 58 virtual operations of the vehicle.
#include "ZExport.h"
#include "units/ZVehicleEntity.h"

class ZAVEX_API ZAirEntity : public ZVehicleEntity
{
public:
    ZAirEntity() = default;
    ZAirEntity(const ZAirEntity&) = delete;
    ZAirEntity& operator=(const ZAirEntity&) = delete;
    using ZVehicleEntity::operator=;

    /* 0 */ ~ZAirEntity() override = default;
};
