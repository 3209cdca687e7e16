// The virtual operations of the unit classes whose behaviour comes with their own rules.
#include "units/ZControllEntity.h"
#include "units/ZVehicleEntity.h"

void ZVehicleEntity::AlignMatrix() {}

ZControllEntity::ZControllEntity()
    : RotationSpeed(1.0f)
{
    RegisterProperties();
}

void ZControllEntity::RegisterProperties()
{
    RegisterProperty("RotationSpeed", &RotationSpeed);
}
