#pragma once
// ZVehicleEntity: the base of tanks, cars and aircraft. Slot 57 follows the 57 of the movable unit.
#include "ZExport.h"
#include "units/ZMovableEntity.h"

class ZAVEX_API ZVehicleEntity : public ZMovableEntity
{
public:
    ZVehicleEntity() = default;
    ZVehicleEntity(const ZVehicleEntity&) = delete;
    ZVehicleEntity& operator=(const ZVehicleEntity&) = delete;
    using ZMovableEntity::operator=;

    /* 0 */ ~ZVehicleEntity() override = default;

protected:
    // Aligns the vehicle's matrix with the ground under it.
    /* 57 */ virtual void AlignMatrix();
};
