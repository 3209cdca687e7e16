#pragma once
// ZVehicleEntity: the base of tanks, cars and aircraft. It adds to the movable unit what vehicles share:
// engine smoke and the damage thresholds at which a vehicle stops (health below 20) and, when "Capturable",
// becomes disabled (below 10) so that it can be captured or repaired; repair orders; running over infantry
// and weaker scenery; the stepwise reaction to a blocked way (seven stages, one per blocked step, starting
// over once the vehicle has left the place where it began); and the alignment of the body to the terrain.
// Slot 57 follows the 57 of the movable unit.
//
// Main thread only. The engine smoke's update may yield the thread's time slice once, which gives the path
// thread time to run.
#include "ZExport.h"
#include "units/ZMovableEntity.h"

class ZAVEX_API ZVehicleEntity : public ZMovableEntity
{
public:
    ZVehicleEntity();
    ZVehicleEntity(const ZVehicleEntity&) = delete;
    ZVehicleEntity& operator=(const ZVehicleEntity&) = delete;
    using ZMovableEntity::operator=;

    /* 0 */ ~ZVehicleEntity() override;
    // "TransportEffect" and "EngineSmoke" are updated by their owner.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // The engine smoke while the vehicle is in sight, then the unit.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Repair orders (kind 16); the smoke stops at destruction; hits disable a badly damaged vehicle.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // Sets position and orientation, then aligns the body to the terrain.
    /* 24 */ void SetPO(const ZVector3& position, const ZVector3& orientation) override;
    // The engine smoke with the vehicle's own matrix, then the unit's per-state update.
    /* 36 */ bool Update(float dt, ZFSMState& state) override;
    using ZMovableEntity::Update;
    // 21 or more stops the smoke; exactly 100 lets the vehicle drive and fire again.
    /* 40 */ void SetHealth(long health) override;
    // The unit's test; when it lets the vehicle through, infantry and weaker scenery in the way are destroyed.
    /* 45 */ bool IgnoreObstacle(int staticTiles, int blockingTiles, int count) override;

    float GetRecoil() const { return Recoil; }
    bool IsShakeChasis() const { return m_ShakeChasis; }
    void SetShakeChasis(bool shake) { m_ShakeChasis = shake; }
    int GetObstacleStage() const { return m_ObstacleStage; }
    ZObject* GetEngineSmoke() const { return EngineSmoke; } // borrowed

protected:
    // The reaction to a blocked way, one stage per call: ask a friendly blocker to step out square to the
    // course and wait for it, three side points, a point back, a new path, then more tolerance of blocking.
    /* 53 */ void Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity* blocker) override;
    // Tilts the body to the terrain under three corners of its bounding box (heights smoothed over time);
    // the height of the origin is not changed.
    /* 57 */ virtual void AlignMatrix();

    float MaxReverseDistance;
    int8_t m_ObstacleStage;
    float Recoil;
    bool m_ShakeChasis;
    bool Capturable;
    ZVector3 m_ObstacleStart;
    float m_CornerHeights[3];
    ZObject* EngineSmoke; // a particle system (class id 20), one reference

private:
    void RegisterProperties();
    void StartSmoke();
    void StopSmoke();
};
