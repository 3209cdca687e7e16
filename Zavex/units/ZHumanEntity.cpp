#include "units/ZHumanEntity.h"

#include "units/ZFStateMachine.h"

ZHumanEntity::ZHumanEntity()
{
    Width = 1.0f;
    Length = 1.0f;
    Strength = 0;
    m_TurnRate = TurnRate;
    m_StaticObstacleLimit = 0;
    m_BlockingObstacleLimit = 0;
    m_StateMachine->AddStateDescription(ZUS_MOVING, ZUS_DEMINE | ZUS_HELP | ZUS_BOMB | ZUS_ATTACKING,
                                        ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_ATTACKING, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_BOMB, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_HELP, ZUS_MOVING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_DEMINE, ZUS_MOVING, ZFSMP_AUTOMATIC);
}

bool ZHumanEntity::IgnoreObstacle(int staticTiles, int blockingTiles, int)
{
    return staticTiles == 0 && blockingTiles == 0;
}

void ZHumanEntity::Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity*)
{
    const ZVector3& forward = GetOrientation();
    float side = forward.z * direction.x - forward.x * direction.z;
    if (side == 0.0f)
        side = 1.0f;
    const float other = -side;
    const float back = 0.0f;
    if (InsertPoint(side, true, 3.0f) || InsertPoint(other, true, 3.0f) || InsertPoint(back, true, 3.0f))
        return;
    ZMovableEntity::Obstacle(next, direction, nullptr);
}
