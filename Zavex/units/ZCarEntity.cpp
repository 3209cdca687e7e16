// ZCarEntity: backing up and turning when the next path point lies behind.
#include "units/ZCarEntity.h"

#include "world/ZPath.h"
#include "world/ZTerrainPoint.h"

#include <cmath>

namespace {
constexpr uint32_t ReversingFlag = 0x20;
// This cosine is an angle of about 130 degrees from the facing.
constexpr float BehindCosine = -0.65f; // a path point this far round lies behind the car
constexpr float TurningPointDistance = 5.0f;
constexpr float HalfPi = 1.5707963f;
} // namespace

ZCarEntity::ZCarEntity()
    : m_LastSinAngle(0.0f)
{
    MaxSpeed = 2.0f;
    Acceleration = 2.0f;
    DeAcceleration = -1.9f;
    m_TurnRate = HalfPi;
    Strength = 5;
}

// Chooses between driving forward and reversing before the common steering runs. A change of
// direction uses up the update: the speed drops to zero, the position is held and the base method
// is not called.
void ZCarEntity::CorrectPosition(const float& dt, ZVector3& next, ZVector3& direction, ZVector3& facing, float dot)
{
    ZVector3 f = GetOrientation();
    f.y = 0.0f;
    f.Normalize();
    const float c = f.Dot(direction);
    // The sine of the flat angle from facing to direction: facing +z, a direction of +x gives 1
    // and -x gives -1.
    m_LastSinAngle = f.z * direction.x - f.x * direction.z;
    if (!m_PointReached && !m_Stopping) {
        const ZVector3 position = GetPosition();
        if (c < BehindCosine) {
            if (!IsFlagSet(ReversingFlag)) {
                // A turning point is asked for only outside obstacle handling and when the path
                // has another point after the current index: at index 3 of 4 points there is none.
                if (m_ObstacleStage == 0 && !m_ObstacleSeen && m_Path && m_PathPosition + 1 < m_Path->GetCount()) {
                    const ZTerrainPoint& p = (*m_Path)[m_PathPosition + 1];
                    const float distance =
                        std::hypot(static_cast<float>(p.x) - position.x, static_cast<float>(p.y) - position.z);
                    // Too far to back up all the way: turn round on a point beside the car.
                    if (distance > MaxReverseDistance)
                        InsertPoint(m_LastSinAngle, true, TurningPointDistance);
                }
                FlagEnable(ReversingFlag);
                // While this stays set, the test above inserts no second turning point.
                m_ObstacleSeen = true;
                m_Speed = 0.0f;
                next = position;
                direction = facing;
                return;
            }
        } else if (IsFlagSet(ReversingFlag)) {
            // The point no longer lies behind, so the car stops for this update before it drives
            // forward again.
            FlagDisable(ReversingFlag);
            m_Speed = 0.0f;
            m_ObstacleSeen = true;
            next = position;
            direction = facing * -1.0f;
            return;
        }
        // The direction now suits the point, and the choice is not made again while this flag
        // stays set.
        m_PointReached = true;
    }
    ZMovableEntity::CorrectPosition(dt, next, direction, facing, dot);
}

void ZCarEntity::CorrectOrientation(const float&, ZVector3)
{
    // Neither argument is read, so the car keeps the heading it arrived with.
    m_HasFinalDirection = false;
}
