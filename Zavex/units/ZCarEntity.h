#pragma once
// ZCarEntity: a car (sub-type 2); it keeps the 58 virtual operations of the vehicle. A car backs up when its
// next path point lies behind it (and first asks for a turning point beside it when that point is farther
// than "MaxReverseDistance"), never turns to a final facing, and keeps the sine of its last steering angle
// for its steered wheels.
#include "ZExport.h"
#include "units/ZVehicleEntity.h"

class ZAVEX_API ZCarEntity : public ZVehicleEntity
{
public:
    // "MaxSpeed" 2, "Acceleration" 2, "DeAcceleration" -1.9, "Strength" 5, turning at pi/2 per second.
    ZCarEntity();
    ZCarEntity(const ZCarEntity&) = delete;
    ZCarEntity& operator=(const ZCarEntity&) = delete;
    using ZVehicleEntity::operator=;

    /* 0 */ ~ZCarEntity() override = default;

    float GetLastSinAngle() const { return m_LastSinAngle; }

protected:
    /* 51 */ void CorrectPosition(const float& dt, ZVector3& next, ZVector3& direction, ZVector3& facing,
                                  float dot) override;
    // Only forgets the final facing.
    /* 52 */ void CorrectOrientation(const float& dt, ZVector3 wanted) override;

private:
    float m_LastSinAngle;
};
