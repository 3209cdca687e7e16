// The virtual operations of the unit classes whose behaviour comes with their own rules.
#include "units/ZControllEntity.h"

ZControllEntity::ZControllEntity()
    : RotationSpeed(1.0f)
{
    RegisterProperties();
}

void ZControllEntity::RegisterProperties()
{
    RegisterProperty("RotationSpeed", &RotationSpeed);
}
