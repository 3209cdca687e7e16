#pragma once
// ZTankEntity: a tank (sub-type 3); it keeps the 58 virtual operations of the vehicle. It backs up towards a
// path point that lies close behind it instead of turning round, and looks for damaged vehicles to repair
// when it can repair.
#include "ZExport.h"
#include "units/ZVehicleEntity.h"

class ZAVEX_API ZTankEntity : public ZVehicleEntity
{
public:
    // "MaxSpeed" 2, "Acceleration" 2, "DeAcceleration" -1.9, "Strength" 10, turning at pi/2 per second.
    ZTankEntity();
    ZTankEntity(const ZTankEntity&) = delete;
    ZTankEntity& operator=(const ZTankEntity&) = delete;
    using ZVehicleEntity::operator=;

    /* 0 */ ~ZTankEntity() override = default;

protected:
    // Forward or reverse towards the next path point (reverse when it lies behind within
    // "MaxReverseDistance" or while an obstacle reaction runs), then the unit's correction.
    /* 51 */ void CorrectPosition(const float& dt, ZVector3& next, ZVector3& direction, ZVector3& facing,
                                  float dot) override;
    // The most damaged vehicle in viewing range that it may repair gets a repair order (kind 16).
    /* 55 */ bool FindToHelp(const float& dt) override;

private:
    bool m_Switched; // changed between forward and reverse in this update
};
