// ZVehicleEntity: engine smoke and damage thresholds, repair orders, running over, the blocked-way stages and
// the alignment to the terrain.
#include "units/ZVehicleEntity.h"

#include "core/ZObjectID.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassIds.h"
#include "core/ZMessage.h"
#include "core/ZMessagePacket.h"
#include "core/ZObjectProperty.h"
#include "render/ZParticleSystem.h"
#include "render/ZPSTATE.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZFStateMachine.h"
#include "units/ZUnitServices.h"

#include <cmath>
#include <thread>

namespace {
constexpr uint32_t SelectedFlag = 2;
constexpr uint32_t InSightFlag = 0x200;
// Exactly 20 lies between this and SmokeStopsAt: a hit starts no smoke there and SetHealth stops
// none.
constexpr long SmokeBelow = 20;    // health below which the vehicle smokes and stops
constexpr long DisabledBelow = 10; // health below which a capturable vehicle is disabled
constexpr long SmokeStopsAt = 21;  // health from which the smoke stops
// Share of the remaining height difference taken up per alignment: a corner at 0 over ground at 10
// goes to 1.5, then to 2.775.
constexpr float HeightSmoothing = 0.15f;
constexpr float LeaveObstacle2 = 3.0f; // squared distance from where a blocked-way reaction began
constexpr int ObstacleStages = 7;
constexpr float WayOutCosine = 0.8f;

// The effects are held as plain ZObject pointers; a null pointer and an object of another class
// both come out as null here, so callers need only one test.
ZParticleSystem* AsSmoke(ZObject* object)
{
    return dynamic_cast<ZParticleSystem*>(object);
}
} // namespace

ZVehicleEntity::ZVehicleEntity()
    : MaxReverseDistance(10.0f)
    , m_ObstacleStage(0)
    , Recoil(1.0f)
    , m_ShakeChasis(false)
    , Capturable(true)
    , m_CornerHeights{0.0f, 0.0f, 0.0f}
    , EngineSmoke(nullptr)
{
    RegisterProperties();
}

ZVehicleEntity::~ZVehicleEntity()
{
    if (EngineSmoke) {
        EngineSmoke->Release();
        EngineSmoke = nullptr;
    }
}

void ZVehicleEntity::RegisterProperties()
{
    RegisterProperty("MaxReverseDistance", &MaxReverseDistance);
    RegisterProperty("Recoil", &Recoil);
    RegisterProperty("Capturable", &Capturable);
    RegisterProperty("EngineSmoke", ZCLSID_PARTICLE_SYSTEM, &EngineSmoke);
}

// The property is recognised by the address of the member behind it, not by its name. The base
// class gets the call in either case, so that its own handling still runs.
void ZVehicleEntity::PropertyChanged(ZObjectProperty* property)
{
    if (property && property->GetPropertyValue() == &TransportEffect) {
        if (ZParticleSystem* effect = AsSmoke(TransportEffect))
            effect->Updatable();
    }
    if (property && property->GetPropertyValue() == &EngineSmoke) {
        if (ZParticleSystem* smoke = AsSmoke(EngineSmoke))
            smoke->Updatable();
    }
    ZMovableEntity::PropertyChanged(property);
}

void ZVehicleEntity::StartSmoke()
{
    ZParticleSystem* smoke = AsSmoke(EngineSmoke);
    if (smoke && smoke->GetState() != ZPS_PLAYING)
        smoke->Play(true);
}

void ZVehicleEntity::StopSmoke()
{
    if (ZParticleSystem* smoke = AsSmoke(EngineSmoke))
        smoke->Stop();
}

bool ZVehicleEntity::Update(float dt, ZFSMState& state)
{
    if (ZParticleSystem* smoke = AsSmoke(EngineSmoke)) {
        if (smoke->Update(dt, &m_Transformation) == ZPS_PLAYING)
            std::this_thread::yield();
    }
    return ZMovableEntity::Update(dt, state);
}

long ZVehicleEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    if (IsFlagSet(InSightFlag)) {
        if (ZParticleSystem* smoke = AsSmoke(EngineSmoke))
            smoke->Render(device, &m_Transformation);
    }
    return ZMovableEntity::Render(device, parent);
}

void ZVehicleEntity::SetHealth(long health)
{
    // This only stops smoke; a hit in HandleMessage starts it. A repair to 60 therefore ends the
    // smoke but leaves m_MoveDisabled and m_FireDisabled as they were, until a call with exactly
    // 100 clears both.
    Health = static_cast<int32_t>(health);
    if (health >= SmokeStopsAt) {
        ZParticleSystem* smoke = AsSmoke(EngineSmoke);
        if (smoke && smoke->GetState() == ZPS_PLAYING)
            smoke->Stop();
    }
    if (health == 100) {
        m_MoveDisabled = false;
        m_FireDisabled = false;
    }
}

// Repair orders end here with false, while destruction and hits do their vehicle part first and
// then go on to the base class. The thresholds therefore test Health before the base class handles
// the same hit.
bool ZVehicleEntity::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    ZUnitServices& services = ZUnitServices::Get();
    switch (packet->Message.Type) {
    case ZUM_HELP: {
        _ZEUnitCommandData record;
        // The record is read only when GetData filled it; otherwise the target is null and the
        // order is turned down with the negative voice.
        const bool hasRecord = packet->GetData(record);
        auto* target = hasRecord ? dynamic_cast<ZMovableEntity*>(record.Target) : nullptr;
        bool acceptable = target && target != this &&
                          ZObjectID::PlayerOf(target->GetObjID()) != services.GetNeutralPlayer() &&
                          target->GetEntityID() != ENTID_HUMAN && target->GetEntityID() != ENTID_AIR;
        // A vehicle of another side than the player's is repaired only once it is out of action.
        if (acceptable && ZObjectID::PlayerOf(target->GetObjID()) != services.GetLocalPlayer() && !target->IsDisabled())
            acceptable = false;
        if (acceptable) {
            // Target and timer are set before the state change, so that the help state starts with
            // them. Obstacle also compares blockers with m_HelpTarget, so the unit under repair is
            // not sent away.
            m_HelpTarget = target;
            m_HelpTimer = 0.0f;
            m_StateMachine->SetState(ZUS_HELP, static_cast<_ZFSMPRIORITY>(packet->Message.Param2));
        } else {
            PlayVoice(ZV_NEGATIVE);
        }
        return false;
    }
    case ZUM_DESTROYED:
    case ZUM_HITAFTERDEATH:
        StopSmoke();
        break;
    case ZUM_AREAHIT:
    case ZUM_HIT:
        // The steps are nested: at health 15 the vehicle smokes and halts, at 9 it also holds fire
        // and loses its selection. One that is not Capturable halts at 9 too, but its fire is not
        // disabled here.
        if (Health < SmokeBelow) {
            StartSmoke();
            m_MoveDisabled = true;
            m_Stopping = true;
            if (Capturable && Health < DisabledBelow) {
                m_FireDisabled = true;
                HoldFire();
                if (IsFlagSet(SelectedFlag))
                    services.Deselect(this);
            }
        }
        break;
    default:
        break;
    }
    return ZMovableEntity::HandleMessage(packet);
}

void ZVehicleEntity::SetPO(const ZVector3& position, const ZVector3& orientation)
{
    ZMovableEntity::SetPO(position, orientation);
    AlignMatrix();
}

void ZVehicleEntity::AlignMatrix()
{
    const ZVector3 origin = GetPosition();
    // While no reaction runs, the start point follows the vehicle. The first blocked step freezes
    // it; once the vehicle is more than about 1.73 units away (3 squared), the next block begins
    // at stage 0 again. This comes before the box tests, so it works without a box too.
    if (m_ObstacleStage == 0) {
        m_ObstacleStart = origin;
    } else if (m_ObstacleStart.SquaredDistance(origin) > LeaveObstacle2) {
        m_ObstacleStage = 0;
        m_LastLeg = 0;
    }
    const auto* box = dynamic_cast<const ZBoundAABB*>(GetBoundingVolume());
    if (!box)
        return;
    const ZVector3 low = box->CornerMin(false);
    const ZVector3 high = box->CornerMax(false);
    // A body without extent has no corners to stand on: it stays as it is.
    if (!(high.x > low.x) || !(high.z > low.z))
        return;
    // Corners 1 and 2 differ only in z and give the forward axis; corner 0 lies diagonally
    // opposite corner 2, so the line between them adds the sideways tilt.
    const ZVector3 local[3] = {ZVector3(low.x, 0.0f, low.z), ZVector3(high.x, 0.0f, low.z),
                               ZVector3(high.x, 0.0f, high.z)};
    ZVector3 corner[3];
    ZUnitServices& services = ZUnitServices::Get();
    const ZMatrix4& m = m_Transformation;
    for (int i = 0; i < 3; ++i) {
        const ZVector3& p = local[i];
        corner[i] = ZVector3(m.Get(0) * p.x + m.Get(4) * p.y + m.Get(8) * p.z + origin.x,
                             m.Get(1) * p.x + m.Get(5) * p.y + m.Get(9) * p.z + origin.y,
                             m.Get(2) * p.x + m.Get(6) * p.y + m.Get(10) * p.z + origin.z);
        const float ground = services.GetGroundHeight(corner[i].x, corner[i].z);
        m_CornerHeights[i] += (ground - m_CornerHeights[i]) * HeightSmoothing;
        corner[i].y = m_CornerHeights[i];
    }
    // The order of the factors fixes the signs: on level ground a forward of (0,0,1) and a
    // diagonal of (1,0,1) make up (0,1,0) and side (1,0,0). Swapping the factors for up would turn
    // the body upside down.
    const ZVector3 forward = (corner[2] - corner[1]).Normalized();
    const ZVector3 up = forward.Cross(corner[2] - corner[0]).Normalized();
    const ZVector3 side = up.Cross(forward).Normalized();
    // A zero axis would flatten the body, so the last matrix stays in use.
    if (forward.LengthSquared() == 0.0f || up.LengthSquared() == 0.0f || side.LengthSquared() == 0.0f)
        return;
    // Working on a copy keeps the translation and the fourth element of each row; only the three
    // axes are replaced.
    ZMatrix4 aligned = m_Transformation;
    const ZVector3 axes[3] = {side, up, forward};
    for (int a = 0; a < 3; ++a) {
        aligned.Set(4 * a + 0, axes[a].x);
        aligned.Set(4 * a + 1, axes[a].y);
        aligned.Set(4 * a + 2, axes[a].z);
    }
    SetMatrix(aligned);
}

void ZVehicleEntity::Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity* blocker)
{
    m_Speed = 0.0f;
    // Counted once per round of stages, since the stages after 0 skip this block.
    if (m_ObstacleStage == 0) {
        ++m_LastLeg;
        if (m_LastLeg > 5 && m_PathTail != 0)
            m_LastLeg = 0;
    }
    const ZVector3 forward = GetOrientation();
    // The sign tells on which side the new direction lies: forward (0,0,1) and direction (1,0,0)
    // give 1. Straight ahead or straight back gives 0, which becomes 1 so that stages 2 and 3
    // still try two different sides.
    float side = forward.z * direction.x - forward.x * direction.z;
    if (side == 0.0f)
        side = 1.0f;
    switch (m_ObstacleStage) {
    case 0:
        // A friendly unit of a lower sub-type that stands still is asked to make way, and the vehicle waits
        // for it to step aside before it tries anything else.
        if (blocker && !blocker->IsDead() &&
            ZObjectID::PlayerOf(blocker->GetObjID()) == ZObjectID::PlayerOf(GetObjID()) &&
            blocker->GetEntityID() < m_EntityID && blocker != m_HelpTarget &&
            !(blocker->GetInfo().GetWord() & (ZTILE_WAITING | ZTILE_MOVING))) {
            ZVector3 way = blocker->GetPosition() - GetPosition();
            way.Normalize();
            const ZVector3 ahead = forward.Normalized();
            // 0.8 is the cosine of about 37 degrees: a blocker further off the course is sent on
            // along the line from the vehicle to it.
            if (way.Dot(ahead) > WayOutCosine) {
                // In the course: out square to it on the side where the unit stands (to the right when dead
                // ahead), so that it walks along the nose, neither back into it nor across the course.
                ZVector3 aside = ahead.Cross(ZVector3(0.0f, -1.0f, 0.0f));
                aside.Normalize();
                if (aside.LengthSquared() > 0.0f)
                    way = aside.Dot(way) < 0.0f ? aside * -1.0f : aside;
            }
            ZMessage message{ZUM_MOVE, GetObjID(), ZFSMP_AUTOMATIC};
            _ZEUnitCommandData record(nullptr, blocker->GetPosition() + way * (2.0f * Width));
            ZUnitServices::Get().PostUnitMessage(this, blocker, message, &record);
            m_Info.EnableBits(ZTILE_WAITING);
            m_WaitTimer = WaitSeconds;
        }
        break;
    case 1:
        InsertPoint(0.0f, true, Length);
        break;
    case 2:
        InsertPoint(side, true, Length);
        break;
    case 3:
        InsertPoint(-side, true, Length);
        break;
    case 4:
        InsertPoint(0.0f, false, Length);
        break;
    case 5:
        ZMovableEntity::Obstacle(next, direction, blocker);
        break;
    case 6:
        // Each full round on the same spot adds 2 to both limits, so three rounds add 6.
        m_StaticObstacleLimit += 2;
        m_BlockingObstacleLimit += 2;
        break;
    default:
        // The increment below turns -1 into 0, so an unexpected stage starts a new round.
        m_ObstacleStage = -1;
        break;
    }
    ++m_ObstacleStage;
    if (m_ObstacleStage >= ObstacleStages)
        m_ObstacleStage = 0;
}

bool ZVehicleEntity::IgnoreObstacle(int staticTiles, int blockingTiles, int count)
{
    const bool ignore = ZMovableEntity::IgnoreObstacle(staticTiles, blockingTiles, count);
    if (!ignore)
        return false;
    ZUnitServices& services = ZUnitServices::Get();
    for (int i = 0; i < count && i < MaxObstacles; ++i) {
        ZEntity* other = Obstacles[i];
        if (!other || other->IsDead())
            continue;
        // Infantry is crushed whatever its strength, scenery only when strictly weaker: at equal
        // strength it stays.
        const bool crushed = other->GetEntityID() == ENTID_HUMAN ||
                             (other->GetEntityID() == ENTID_GENERAL && other->GetStrength() < Strength);
        if (!crushed)
            continue;
        ZMessage message{ZUM_DESTROYED, 1, ZFSMP_AUTOMATIC};
        _ZEUnitCommandData record(this, GetPosition());
        services.PostUnitMessage(this, other, message, &record);
    }
    return true;
}
