#pragma once
// ZControllEntity: an animated vehicle part (sub-types 129 to 133, 136, 137: wheels, steering wheel,
// caterpillar, chassis, dome, propellers). It keeps the 44 virtual operations of the entity.
#include "ZExport.h"
#include "units/ZEntity.h"

class ZAVEX_API ZControllEntity : public ZEntity
{
public:
    ZControllEntity();
    ZControllEntity(const ZControllEntity&) = delete;
    ZControllEntity& operator=(const ZControllEntity&) = delete;
    using ZEntity::operator=;

    /* 0 */ ~ZControllEntity() override = default;

protected:
    float RotationSpeed; // radians per second

private:
    void RegisterProperties();
};
