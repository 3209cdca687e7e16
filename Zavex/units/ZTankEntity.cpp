// ZTankEntity: driving in reverse towards a nearby path point behind, and looking for vehicles to repair.
#include "units/ZTankEntity.h"

#include "core/ZObjectID.h"
#include "core/ZMessage.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZPlayer.h"
#include "units/ZUnitServices.h"
#include "world/ZPath.h"
#include "world/ZTerrainPoint.h"

#include <cmath>

namespace {
constexpr uint32_t ReversingFlag = 0x20;
// As an angle this is about 127 degrees away from the heading.
constexpr float BehindCosine = -0.6f;  // a path point this far round lies behind the tank
// About 16 degrees off the line of travel.
constexpr float AlignedCosine = 0.96f; // below this the tank turns before it drives on
constexpr float HalfPi = 1.5707963f;

} // namespace

ZTankEntity::ZTankEntity()
    : m_Switched(false)
{
    MaxSpeed = 2.0f;
    Acceleration = 2.0f;
    DeAcceleration = -1.9f;
    MaxReverseDistance = 10.0f;
    m_TurnRate = HalfPi;
    // A new tank starts in forward gear; CorrectPosition is what changes this flag later.
    FlagDisable(ReversingFlag);
    Strength = 10;
}

// Chooses between forward and reverse until m_PointReached is set, then leaves the driving to the
// base class. A change of gear takes a call of its own: speed drops to zero, the tank holds its
// position, and the next call finds the flag already changed and carries on.
void ZTankEntity::CorrectPosition(const float& dt, ZVector3& next, ZVector3& direction, ZVector3& facing, float dot)
{
    const ZVector3 position = GetPosition();
    const float c = GetOrientation().Normalized().Dot(direction);
    const bool reversing = IsFlagSet(ReversingFlag);
    if (!m_PointReached) {
        if (c < BehindCosine) {
            // Stays 0 when there is no next path point, which counts as near enough to reverse.
            float distance = 0.0f;
            if (m_Path && m_PathPosition + 1 < m_Path->GetCount()) {
                const ZTerrainPoint& p = (*m_Path)[m_PathPosition + 1];
                distance = std::hypot(static_cast<float>(p.x) - position.x, static_cast<float>(p.y) - position.z);
            }
            // With MaxReverseDistance 10, a point 8 behind is reached in reverse, while for one 15
            // behind the tank turns round. An obstacle in the way permits reversing at whatever
            // distance.
            if (!reversing && (distance < MaxReverseDistance || m_ObstacleStage != 0)) {
                FlagEnable(ReversingFlag);
                m_Speed = 0.0f;
                next = position;
                direction = facing;
                m_Switched = true;
                return;
            }
            m_PointReached = true;
        } else {
            if (reversing) {
                FlagDisable(ReversingFlag);
                m_Speed = 0.0f;
                next = position;
                direction = facing * -1.0f;
                m_Switched = true;
                return;
            }
            m_PointReached = true;
        }
    }
    ZMovableEntity::CorrectPosition(dt, next, direction, facing, dot);
    // After a gear change, or at the start of the path, the tank turns on the spot; otherwise it
    // keeps rolling and slows down for the bend.
    if (dot < AlignedCosine) {
        if (m_Switched || m_PathPosition == 0)
            next = position;
        else if (!m_Stopping)
            m_Slowing = true;
    } else {
        // Once lined up, the gear change is over and later bends are taken by slowing down again.
        m_Switched = false;
    }
}

// Picks the most damaged ground vehicle in view and sends the tank a help message about it; true
// means that the message was posted, not that a repair has begun.
bool ZTankEntity::FindToHelp(const float&)
{
    if (!SupportCommand(ZUC_REPAIR) || m_MovingMode == ZMM_STRICT)
        return false;
    ZUnitServices& services = ZUnitServices::Get();
    const uint32_t neutral = services.GetNeutralPlayer();
    const ZVector3 position = GetPosition();
    ZMovableEntity* best = nullptr;
    for (long p = 0; p < services.GetPlayerCount(); ++p) {
        ZPlayer* player = services.GetPlayerAt(p);
        // A neutral id of 0 means there is no neutral player, so nobody is left out.
        if (!player || (neutral != 0 && player->GetUniqueID() == neutral))
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZMovableEntity* unit = player->GetMovableAt(i);
            if (!unit || unit == this || unit->IsDead() || unit->GetHealth() == 100)
                continue;
            if (unit->GetEntityID() == ENTID_AIR || unit->GetEntityID() == ENTID_HUMAN)
                continue;
            // Another player's vehicle qualifies only when nearly destroyed: at health 10 it is
            // considered, at 11 it is not, while an own vehicle qualifies at 99.
            if (ZObjectID::PlayerOf(unit->GetObjID()) != ZObjectID::PlayerOf(GetObjID()) && unit->GetHealth() > 10)
                continue;
            // Comparing squares spares the square root; a unit exactly at the viewing range still
            // counts.
            if (position.SquaredDistance(unit->GetPosition()) > ViewingRange * ViewingRange)
                continue;
            // The strict comparison keeps the first unit found when two are equally damaged.
            if (!best || unit->GetHealth() < best->GetHealth())
                best = unit;
        }
    }
    if (!best)
        return false;
    ZMessage message{ZUM_HELP, GetObjID(), ZFSMP_INITIATIVE};
    _ZEUnitCommandData record(best, best->GetPosition());
    services.PostUnitMessage(this, this, message, &record);
    return true;
}
