#pragma once
// ZAirEntity: an aircraft (sub-type 4, on the air obstacle map); it keeps the 58 virtual operations of the
// vehicle. It flies at a constant height, turns on the spot (hovering) or on a radius of 2 (flying) to its
// path, faces each target before its weapons lock, and when destroyed falls spinning for 3 seconds, then
// explodes and leaves a scorch mark. The terrain does not tilt it.
#include "ZExport.h"
#include "units/ZVehicleEntity.h"

class ZAVEX_API ZAirEntity : public ZVehicleEntity
{
public:
    // "Strength" 0, turning at pi/2 per second.
    ZAirEntity();
    ZAirEntity(const ZAirEntity&) = delete;
    ZAirEntity& operator=(const ZAirEntity&) = delete;
    using ZVehicleEntity::operator=;

    /* 0 */ ~ZAirEntity() override = default;
    // Move orders over the air map (the goal clamped into the playable rectangle) and destruction.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // The engine sound, turning to targets while attacking, and the fall.
    /* 36 */ bool Update(float dt, ZFSMState& state) override;
    using ZVehicleEntity::Update;

protected:
    // The air obstacle map.
    /* 43 */ ZDynamicMap* GetDynamicMap() override;
    // The unit's step with the height kept.
    /* 50 */ void Move(float dt) override;
    /* 57 */ void AlignMatrix() override {}

private:
    // One step of the fall: a spin about its own y axis, down and drifting along x.
    void AnimDying(float dt);
};
