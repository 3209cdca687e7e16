// ZMovableEntity: path requests, the hand-over of found paths and the step along the path.
#include "units/ZMovableEntity.h"
#include "core/ZObjectID.h"

#include "Platform/ZRand.h"
#include "units/ZFStateMachine.h"
#include "units/ZUnitServices.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZTerrainPoint.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t OwnPathCapacity = 100;
constexpr uint32_t ReversingFlag = 0x20;
constexpr uint32_t SeenFlag = 0x100;
constexpr uint32_t InSightFlag = 0x200;
// With 14 as the limit, retries 1 to 13 each ask for a new search: four diagonal neighbours first,
// then a grid of nine points.
constexpr int RetryLimit = 14;
constexpr int SearchUpdates = 37;
// About 3.6 degrees; directions closer together than this count as aligned.
constexpr float AlignedCosine = 0.998f;

// Drops the height and scales to length one. A vector with no horizontal part gives the zero
// vector, and the negated comparison also catches NaN, so there is no division by zero.
ZVector3 FlatNormal(const ZVector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(length > 0.0f))
        return ZVector3(0.0f, 0.0f, 0.0f);
    return ZVector3(v.x / length, 0.0f, v.z / length);
}

// Turns a horizontal direction about the vertical axis by angle radians (positive: from +z towards +x).
ZVector3 Turned(const ZVector3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return ZVector3(v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c);
}

// Rounding can push the sine computed from two unit vectors slightly past 1, and std::asin would
// then return NaN.
float Clamp1(float v)
{
    return std::max(-1.0f, std::min(1.0f, v));
}

// A terrain point's y is the world's z; the height has to come from the caller.
ZVector3 PointOf(const ZTerrainPoint& p, float y)
{
    return ZVector3(static_cast<float>(p.x), y, static_cast<float>(p.y));
}
} // namespace

// ---- Requests and hand-over ---------------------------------------------------------------------------------

bool ZMovableEntity::FindPath(const ZVector3& from, const ZVector3& to, bool setEnd)
{
    // Retries and detours pass false, so the destination survives while only the starting point
    // changes.
    if (setEnd)
        m_EndPoint = to;
    ZTerrainPoint start(static_cast<int32_t>(from.x), static_cast<int32_t>(from.z));
    ZTerrainPoint goal(static_cast<int32_t>(to.x), static_cast<int32_t>(to.z));
    return ZUnitServices::Get().RequestPath(start, goal, this);
}

// Takes over a search result by merging its points into the unit's own path. A null or empty
// result counts as a failure and goes to PathNotFound before the mutex is taken.
void ZMovableEntity::AttachPath(ZPath* path)
{
    m_Info.DisableBits(ZTILE_SEARCHING);
    m_SearchCountdown = 0;
    if (!path || path->GetCount() == 0) {
        PathNotFound();
        return;
    }
    if (MaxSpeed == 0.0f || m_Dead)
        return;

    // Move holds the same mutex for a whole step, so points and indices cannot change under a
    // running step.
    std::lock_guard<std::mutex> lock(m_PathMutex);
    const bool append = path->IsAppend();
    if (m_Path && !append)
        m_Path->Clear();
    if (!m_Path) {
        m_Path = new ZPath(static_cast<int>(OwnPathCapacity));
        if (m_Path->GetCapacity() == 0) {
            delete m_Path;
            m_Path = nullptr;
            return;
        }
    }
    // Set by InsertPoint, whose search starts at the inserted point instead of at the unit. The
    // unit's position becomes point 0 and the found points follow it; earlier points are dropped
    // even for an appended path.
    if (m_RestartFromPosition) {
        m_RestartFromPosition = false;
        m_Path->Clear();
        const ZVector3& position = GetPosition();
        // Negative coordinates are raised to zero first, because converting an out-of-range
        // negative float to an unsigned type is undefined.
        m_Path->AddPoint(static_cast<unsigned long>(std::max(0.0f, position.x)),
                         static_cast<unsigned long>(std::max(0.0f, position.z)));
    }
    m_Path->Merge(*path, 0);
    m_Path->SetUnit(this);
    m_PathTail = 1;
    m_PointReached = false;
    SetStartPoint();
    // Only a replacing path restarts the movement from index 0. An appended one leaves position,
    // state and speed handling as they are.
    if (!append && m_Path->GetCount() > 0) {
        m_StateMachine->SetState(ZUS_MOVING, static_cast<_ZFSMPRIORITY>(m_PathPriority));
        m_PathPosition = 0;
        m_Info.DisableBits(ZTILE_WAITING);
        // Larger than the distances expected on a leg, so the "moving away" test in PassPoints
        // cannot fire on its first comparison.
        m_LastDistance = 10000.0f;
        m_Arrived = false;
    }
}

// Repeats the search to the same m_EndPoint from a slightly shifted start, one shift per failure.
// At the limit the counter is reset and the unit stops searching.
void ZMovableEntity::PathNotFound()
{
    ++m_PathRetries;
    if (m_PathRetries >= RetryLimit) {
        m_PathRetries = 0;
        m_Info.DisableBits(ZTILE_SEARCHING);
        m_SearchCountdown = 0;
        return;
    }
    const ZVector3& position = GetPosition();
    float dx;
    float dz;
    if (m_PathRetries <= 4) {
        static const float Diagonals[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
        dx = Diagonals[m_PathRetries - 1][0];
        dz = Diagonals[m_PathRetries - 1][1];
    } else {
        // Retries 5 to 13 walk a 3 by 3 grid with spacing 2. Retry 5 gives (-2, -2), retry 6 gives
        // (-2, 0), retry 8 gives (0, -2) and retry 13 gives (2, 2).
        dx = 2.0f * static_cast<float>((m_PathRetries - 5) / 3) - 2.0f;
        dz = 2.0f * static_cast<float>((m_PathRetries - 2) % 3 - 1);
    }
    const ZVector3 start(position.x + dx, position.y, position.z + dz);
    if (FindPath(start, m_EndPoint, false)) {
        m_Info.EnableBits(ZTILE_SEARCHING);
        m_SearchCountdown = SearchUpdates;
    }
}

// Puts p in front of the remaining journey by searching from p to the current path's last point,
// or to m_EndPoint if there is no path. Nothing but the end point changes if the request is
// refused.
bool ZMovableEntity::InsertPoint(const ZVector3& p)
{
    ZVector3 last = m_EndPoint;
    if (m_Path && m_Path->GetCount() > 0)
        last = PointOf((*m_Path)[m_Path->GetCount() - 1], 0.0f);
    if (!FindPath(p, last, true))
        return false;
    m_PathPriority = ZFSMP_AUTOMATIC;
    m_RestartFromPosition = true;
    m_Info.EnableBits(ZTILE_SEARCHING);
    m_SearchCountdown = SearchUpdates;
    return true;
}

bool ZMovableEntity::InsertPoint(const float& side, bool ahead, float distance)
{
    const ZVector3 facing = FlatNormal(GetOrientation());
    ZVector3 offset;
    if (side == 0.0f) {
        // Each jitter lies between -0.25 and 0.25, so repeated calls do not keep choosing the same
        // point.
        const float jx = static_cast<float>(ZRand()) / static_cast<float>(ZRAND_MAX) / 2.0f - 0.25f;
        const float jz = static_cast<float>(ZRand()) / static_cast<float>(ZRAND_MAX) / 2.0f - 0.25f;
        offset = ZVector3(-facing.x + jx, 0.0f, -facing.z + jz) * distance;
    } else {
        // 2.4 radians is about 137.5 degrees. Facing +z with a negative side and distance 10, the
        // offset is about (6.75, -7.37) before the possible sign flip below.
        offset = Turned(facing, side < 0.0f ? 2.4f : -2.4f) * distance;
    }
    if (!ahead)
        offset = offset * -1.0f;
    float xMin, xMax, zMin, zMax;
    ZUnitServices::Get().GetRange(xMin, xMax, zMin, zMax);
    ZVector3 point = GetPosition() + offset;
    // Clamped before the map is asked, so the obstacle query gets a point within the world range.
    point.x = std::max(xMin, std::min(xMax, point.x));
    point.z = std::max(zMin, std::min(zMax, point.z));
    ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(IsAircraft());
    if (!map)
        return false;
    int blocked = 0;
    int others = 0;
    bool passable = true;
    ZVector3 dir = facing;
    const float one = 1.0f;
    map->IsObstacle(point, dir, static_cast<int>(Strength), one, one, &blocked, &others, &passable, this, nullptr);
    // Any unit there refuses the point, a moving one too: it may still be standing there when we arrive.
    if (blocked != 0 || others != 0 || !passable)
        return false;
    return InsertPoint(point);
}

void ZMovableEntity::ReleasePath()
{
    std::lock_guard<std::mutex> lock(m_PathMutex);
    ReleasePathLocked();
}

// The caller must already hold m_PathMutex. FinishStop runs inside Move's lock and has to use this
// variant, since std::mutex must not be locked twice by one thread.
void ZMovableEntity::ReleasePathLocked()
{
    delete m_Path;
    m_Path = nullptr;
}

// Measures the leg to the next point from where the unit really stands and stores it in that
// point's length, which PassPoints compares against. Takes no lock itself; AttachPath calls it
// with the mutex held.
void ZMovableEntity::SetStartPoint()
{
    m_StartPointSet = true;
    m_StartPoint = GetPosition();
    if (m_Path && m_PathPosition + 1 < m_Path->GetCount()) {
        ZTerrainPoint& next = (*m_Path)[m_PathPosition + 1];
        const float dx = static_cast<float>(next.x) - m_StartPoint.x;
        const float dz = static_cast<float>(next.y) - m_StartPoint.z;
        next.length = std::sqrt(dx * dx + dz * dz);
    }
}

// ---- Obstacle map ---------------------------------------------------------------------------------------------

void ZMovableEntity::PushOnMap()
{
    if (ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(IsAircraft()))
        map->Push(this);
}

void ZMovableEntity::PopFromMap()
{
    if (ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(IsAircraft()))
        map->Pop(*this, nullptr);
}

// Returns true if the unit may stand at next. A refusal at the world's edge names no blocker and
// leaves allMoving false, so FollowGround treats it as a case for a new path.
bool ZMovableEntity::TestGround(ZVector3& next, ZVector3& direction, ZEntity** blocker, bool* allMoving)
{
    if (blocker)
        *blocker = nullptr;
    if (allMoving)
        *allMoving = false;
    float xMin, xMax, zMin, zMax;
    ZUnitServices::Get().GetRange(xMin, xMax, zMin, zMax);
    if (next.x < xMin || next.z < zMin || next.x > xMax - 1.0f || next.z > zMax - 1.0f)
        return false;
    ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(IsAircraft());
    if (!map)
        return true;
    int blocked = 0;
    int others = 0;
    bool passable = true;
    const float width = GetWidth();
    const float length = GetLength();
    // IgnoreObstacle and the loop below read this member array, so pointers from an earlier query
    // must not remain in it.
    std::fill(std::begin(Obstacles), std::end(Obstacles), nullptr);
    const int count = map->IsObstacle(next, direction, static_cast<int>(Strength), width, length, &blocked, &others,
                                      &passable, this, Obstacles, MaxObstacles);
    if (IgnoreObstacle(blocked, others, count))
        return true;
    // True when no static tile is in the way and the ground is passable, so waiting may be enough
    // to clear it.
    if (allMoving)
        *allMoving = passable && blocked == 0 && count > 0;
    if (blocker) {
        // Starting below zero lets even a unit of width 0 be chosen; with equal widths the first
        // one stays.
        float widest = -1.0f;
        for (int i = 0; i < count; ++i) {
            if (Obstacles[i] && Obstacles[i]->GetWidth() > widest) {
                widest = Obstacles[i]->GetWidth();
                *blocker = Obstacles[i];
            }
        }
    }
    return false;
}

// Tolerates a few occupied tiles, up to the two limits. The limits are lowered only after this
// call has passed them, so the stricter values apply from the next call. Other humans of the same
// player are not ignored, however few tiles they take.
bool ZMovableEntity::IgnoreObstacle(int staticTiles, int blockingTiles, int count)
{
    if (staticTiles > m_StaticObstacleLimit || blockingTiles > m_BlockingObstacleLimit)
        return false;
    if (blockingTiles <= 1 && m_BlockingObstacleLimit >= 4)
        m_BlockingObstacleLimit = 3;
    // For example, a limit of 6 with one static tile found drops back to 4.
    if (staticTiles < 2 && m_StaticObstacleLimit > 4)
        m_StaticObstacleLimit = 4;
    const uint32_t ownPlayer = ZObjectID::PlayerOf(GetObjID());
    for (int i = 0; i < count && i < MaxObstacles; ++i) {
        ZEntity* other = Obstacles[i];
        if (other && other->GetEntityID() == ENTID_HUMAN && ZObjectID::PlayerOf(other->GetObjID()) == ownPlayer)
            return false;
    }
    return true;
}

// Asks for a new path from the present position to the unchanged end point. The old path stays in
// use until AttachPath replaces it.
void ZMovableEntity::Obstacle(const ZVector3&, const ZVector3&, ZEntity*)
{
    if (FindPath(GetPosition(), m_EndPoint, false)) {
        m_PathPriority = ZFSMP_AUTOMATIC;
        m_Info.EnableBits(ZTILE_SEARCHING);
        m_SearchCountdown = SearchUpdates;
    }
}

// ---- The step -------------------------------------------------------------------------------------------------

void ZMovableEntity::Move(float dt)
{
    // Tested before locking, so a unit at rest does not compete for the path mutex.
    if (m_Arrived)
        return;
    std::lock_guard<std::mutex> lock(m_PathMutex);
    MoveStep(dt);
}

// Runs one step with m_PathMutex held by Move: finish or wait first, then speed, crossing traffic,
// passed points, turning and ground. Position and map entry are committed only at the end, so an
// early return leaves the unit where it was.
void ZMovableEntity::MoveStep(float dt)
{
    const bool reversing = IsFlagSet(ReversingFlag);

    // Finishing: braked down to walking pace.
    if (m_Stopping && m_Speed <= 1.0f) {
        FinishStop(dt);
        return;
    }
    if (WaitOnTheSpot(dt))
        return;
    if (!m_Path)
        return;
    const uint32_t count = m_Path->GetCount();
    if (m_PathPosition + 1 >= count) {
        // Nothing left to head for: brake to a halt here.
        m_Stopping = true;
        // At 1 or below, the next step meets the finishing condition above straight away.
        m_Speed = std::min(m_Speed, 1.0f);
        return;
    }

    const ZVector3 position = GetPosition();
    PathLeg leg;
    leg.NextIndex = m_PathPosition + 1;
    leg.Target = PointOf((*m_Path)[leg.NextIndex], position.y);
    leg.Distance = std::hypot(leg.Target.x - position.x, leg.Target.z - position.z);
    float remaining = leg.Distance;
    // Once stopping, ChangeSpeed brakes whatever the distance, so the legs need not be added up.
    if (m_Stopping)
        remaining = 100.0f;
    else
        for (uint32_t i = leg.NextIndex + 1; i < count; ++i)
            remaining += (*m_Path)[i].length;
    ChangeSpeed(dt, remaining, leg.NextIndex, reversing);

    // Giving way to a unit whose course crosses this one's.
    if (!m_Stopping && !m_Slowing && CrossingPath()) {
        // CrossingPath has already set the waiting bit and timer; the unit stays registered on the
        // map while it stands.
        PushOnMap();
        return;
    }

    leg.Step = dt * m_Speed;
    if (PassPoints(leg, position, count))
        return;

    const ZVector3& target = leg.Target;
    const float d = leg.Distance;
    ZVector3 next = position;
    if (d > 0.0f) {
        // The cap at 1 prevents overshooting the target. A step of 0.5 on a distance of 2 covers a
        // quarter of the leg.
        const float fraction = std::min(1.0f, leg.Step / d);
        next.x = position.x + (target.x - position.x) * fraction;
        next.z = position.z + (target.z - position.z) * fraction;
    }
    // Without displacement there is no direction to derive; this also happens when PassPoints has
    // set the step to 0.
    if (std::fabs(next.x - position.x) < 0.00001f && std::fabs(next.z - position.z) < 0.00001f)
        return;

    ZVector3 direction = FlatNormal(next - position);
    ZVector3 facing = FlatNormal(GetOrientation());
    // In reverse the tail leads, so the comparison uses the direction of travel. CorrectPosition
    // turns the result back at its end.
    if (reversing)
        facing = facing * -1.0f;
    const float dot = facing.Dot(direction);
    CorrectPosition(dt, next, direction, facing, dot);
    // Gives up only if the heading is unchanged too, so turning on the spot still gets committed.
    if (std::fabs(next.x - position.x) < 0.00001f && std::fabs(next.z - position.z) < 0.00001f &&
        direction.Dot(facing) >= 0.99999f)
        return;

    if (!SpecialOption && !FollowGround(next, direction))
        return;
    LayTrackPrint(position, next, facing, direction);

    // FollowGround took the unit off the map at its old position. It must be pushed back only
    // after this call, so that the entry matches the new place.
    SetPO(next, direction);
    m_Info.EnableBits(ZTILE_MOVING);
    m_Info.DisableBits(ZTILE_WAITING);
    PushOnMap();
    CreateDecal();
    for (ZMovableEntity* passenger : m_Passengers)
        passenger->SetPosition(next);
}

// Works in two phases. While a final direction is pending, each step turns the unit a little; once
// CorrectOrientation clears the flag, the following step resets the movement state, drops the path
// and marks the arrival.
void ZMovableEntity::FinishStop(float dt)
{
    if (m_HasFinalDirection && !m_Dead) {
        PopFromMap();
        CorrectOrientation(dt, m_FinalDirection);
    } else {
        m_LastDistance = 10000.0f;
        m_Stopping = false;
        m_Arrived = true;
        m_Speed = 0.0f;
        ReleasePathLocked();
        m_PathPosition = 0;
        m_Info.DisableBits(ZTILE_MOVING | ZTILE_WAITING);
        m_Chasing = false;
        FlagDisable(ReversingFlag);
        if (m_Guarding)
            Guard();
    }
    if (SpecialOption)
        FlagDisable(SeenFlag);
    else
        PushOnMap();
}

// Returns true while the unit must stand still. The call in which the timer runs out still waits;
// the next one clears the bit and lets the step proceed.
bool ZMovableEntity::WaitOnTheSpot(float dt)
{
    // Waiting at a stop point, for a crossing unit or for units on the move.
    if (!(m_Info.GetWord() & ZTILE_WAITING))
        return false;
    if (m_WaitTimer > 0.0f) {
        m_WaitTimer -= dt;
        return true;
    }
    m_Info.DisableBits(ZTILE_WAITING);
    m_WaitTimer = 0.0f;
    return false;
}

void ZMovableEntity::ChangeSpeed(float dt, float remaining, uint32_t nextIndex, bool reversing)
{
    // Brake before the end (or when told to), else speed up.
    if (remaining < m_BrakingDistance || m_Stopping || m_Slowing) {
        // A point flagged as a stop is only an intermediate halt, so the unit brakes for it
        // without entering the final stop.
        if (remaining < m_BrakingDistance && !(*m_Path)[nextIndex].stop)
            m_Stopping = true;
        m_Speed += dt * DeAcceleration;
        // Slowing ends by itself at half speed: with MaxSpeed 8 the unit brakes until it falls
        // below 4, is set to 4 and may accelerate again.
        if (m_Slowing && m_Speed < MaxSpeed / 2.0f) {
            m_Speed = MaxSpeed / 2.0f;
            m_Slowing = false;
        }
        if (reversing)
            m_Speed = std::min(m_Speed, MaxSpeed / 2.0f);
        // The floor of 1 keeps the unit creeping to its target and is also the speed at which
        // MoveStep calls FinishStop.
        m_Speed = std::max(m_Speed, 1.0f);
    } else if (m_Speed != MaxSpeed || m_BrakingDistance == 0.0f) {
        const float top = reversing ? MaxSpeed / 2.0f : MaxSpeed;
        m_Speed = std::min(m_Speed + dt * Acceleration, top);
        // Speed squared over twice the deceleration: speed 6 and DeAcceleration -3 give 36 / 6 =
        // 6. It is not updated while braking, so the threshold stays where braking began.
        m_BrakingDistance = DeAcceleration < 0.0f ? m_Speed * m_Speed / (DeAcceleration * -2.0f) : 0.0f;
    }
}

// Advances to the next leg when a point has been passed, updating leg for the rest of the step.
// Returns true only for a stop point, where the step ends at once.
bool ZMovableEntity::PassPoints(PathLeg& leg, const ZVector3& position, uint32_t count)
{
    const ZTerrainPoint& nextPoint = (*m_Path)[leg.NextIndex];
    // A point also counts as passed when the distance grows again within 60 percent of the leg's
    // length. On a leg of 10, growing from 3.0 to 3.2 passes it, while growing to 7 does not, as a
    // unit may swing wide at the start.
    const bool passed =
        leg.Distance < leg.Step || (leg.Distance > m_LastDistance && leg.Distance < 0.6f * nextPoint.length);
    m_LastDistance = leg.Distance;
    if (!passed)
        return false;
    if (leg.NextIndex + 1 < count) {
        ++m_PathPosition;
        m_LastDistance = 10000.0f;
        if (nextPoint.stop) {
            m_Info.EnableBits(ZTILE_WAITING);
            m_WaitTimer = WaitSeconds;
            m_Speed = 0.0f;
            m_Stopping = false;
            m_BrakingDistance = 0.0f;
            PushOnMap();
            return true;
        }
        m_PointReached = false;
        if (m_PathPosition == count - m_PathTail)
            m_LastLeg = 0;
        // The unused part of the step carries over: step 1.0 with 0.3 left to the point gives 0.7
        // towards the new target, measured from the present position, so the corner is slightly
        // cut.
        if (leg.Distance < leg.Step) {
            leg.Step -= leg.Distance;
        } else {
            leg.Step = 0.0f;
        }
        leg.NextIndex = m_PathPosition + 1;
        leg.Target = PointOf((*m_Path)[leg.NextIndex], position.y);
        leg.Distance = std::hypot(leg.Target.x - position.x, leg.Target.z - position.z);
    } else {
        // The last point: go there directly and stop.
        m_Stopping = true;
        // Makes the fraction in MoveStep exactly 1, so the planned position is the last point
        // itself.
        leg.Step = leg.Distance;
    }
    m_StartPointSet = false;
    return false;
}

bool ZMovableEntity::FollowGround(ZVector3& next, ZVector3& direction)
{
    ZEntity* blocker = nullptr;
    bool allMoving = false;
    if (!TestGround(next, direction, &blocker, &allMoving)) {
        // Units on the move are given time to clear the way; anything else calls for a detour.
        if (allMoving) {
            m_Speed = 0.0f;
            m_Info.EnableBits(ZTILE_WAITING);
            m_WaitTimer = WaitSeconds;
        } else {
            Obstacle(next, direction, blocker);
        }
        PushOnMap();
        return false;
    }
    PopFromMap();
    const float ground = ZUnitServices::Get().GetGroundHeight(next.x, next.z) - 0.05f;
    const float change = std::fabs(ground - m_GroundHeight);
    // Small height changes are smoothed, more quickly the larger they are: 0.1 uses factor 0.15,
    // 0.2 uses 0.3 and 0.4 uses 0.6. From 0.45 on the height jumps to the ground at once.
    if (change < 0.45f) {
        float k = 0.15f;
        if (change > 0.15f)
            k *= 2.0f;
        if (change > 0.3f)
            k *= 2.0f;
        m_GroundHeight += (ground - m_GroundHeight) * k;
    } else {
        m_GroundHeight = ground;
    }
    next.y = m_GroundHeight;
    return true;
}

void ZMovableEntity::LayTrackPrint(const ZVector3& position, const ZVector3& next, const ZVector3& facing,
                                   const ZVector3& direction)
{
    ZUnitServices& services = ZUnitServices::Get();
    if (!services.IsTrackRender() || !TrackTexture || !IsFlagSet(InSightFlag))
        return;
    // An x of exactly 0 marks that no print has been started; the first call only records where
    // the track begins.
    if (m_LastTrackPosition.x == 0.0f) {
        m_LastTrackPosition = position;
        m_LastTrackDirection = facing;
        return;
    }
    const float dx = next.x - m_LastTrackPosition.x;
    const float dz = next.z - m_LastTrackPosition.z;
    const float distance2 = dx * dx + dz * dz;
    // Prints are laid once the unit has moved more than half its length. A gap of 8 or more gets
    // no print, and the track simply resumes from the new place.
    if (distance2 > Length * Length / 4.0f) {
        if (distance2 < 64.0f)
            services.AddTrackPrint(m_LastTrackPosition.x, m_LastTrackPosition.z, next.x, next.z, GetWidth() / 2.0f,
                                   TrackTexture);
        m_LastTrackPosition = next;
        m_LastTrackDirection = direction;
    }
}

// Turns the planned step into one the unit can drive while it is not aligned with its target.
// m_ObstacleSeen marks such a turn in progress, and CrossingPath makes no check meanwhile.
void ZMovableEntity::CorrectPosition(const float& dt, ZVector3& next, ZVector3& direction, ZVector3& facing, float dot)
{
    if (dot < AlignedCosine)
        m_ObstacleSeen = true;
    if (m_ObstacleSeen) {
        const ZVector3 position = GetPosition();
        // On regaining alignment the unit stands still for this one step while the leg is measured
        // afresh from here.
        if (dot >= AlignedCosine) {
            SetStartPoint();
            m_ObstacleSeen = false;
            next = position;
        } else {
            const float s = Clamp1(facing.z * direction.x - facing.x * direction.z);
            float missing = std::asin(s);
            if (TurnRadius <= 0.0f) {
                // Arcsine covers only 90 degrees to either side, so directions behind are folded
                // over: s = 0.5 with a negative dot gives 3.1415 - 0.524 = 2.618, about 150
                // degrees. In this branch next is kept, so the unit moves on while turning.
                if (dot < 0.0f)
                    missing = (s < 0.0f ? -1.0f : 1.0f) * 3.1415f - missing;
                const float limit = m_TurnRate * dt;
                const float angle = std::max(-limit, std::min(limit, missing));
                direction = Turned(facing, angle);
            } else {
                if (dot < 0.0f)
                    missing = (s < 0.0f ? -1.0f : 1.0f) * 3.1415f - missing;
                const float travel = m_Speed * dt;
                // Arc length over radius: a travel of 1 on radius 4 turns 0.25 radians, and the
                // chord below is then about 0.997.
                const float wanted = travel / TurnRadius;
                const float angle = std::max(-std::fabs(missing), std::min(std::fabs(missing), wanted)) *
                                    (missing < 0.0f ? -1.0f : 1.0f);
                // Drive on the circle of the turn radius: the chord of the step angle.
                const ZVector3 turned = Turned(facing, angle / 2.0f);
                const float chord = 2.0f * TurnRadius * std::sin(std::fabs(angle) / 2.0f);
                next = position + turned * chord;
                direction = Turned(facing, angle);
                // If the turn needs less than the whole step, the rest is driven straight: 0.1
                // radians missing on radius 4 uses 0.4 of a travel of 1 and leaves 0.6.
                const float rest = travel - std::fabs(angle) * TurnRadius;
                if (std::fabs(angle) < wanted && rest > 0.0f)
                    next = next + direction * rest;
                if (std::fabs(dot) < 0.16f && m_Path && m_PathPosition + 1 < m_Path->GetCount()) {
                    const ZVector3 p = PointOf((*m_Path)[m_PathPosition + 1], position.y);
                    if (std::hypot(p.x - position.x, p.z - position.z) < 1.6f)
                        m_Slowing = true;
                }
            }
            // The turned position differs from the planned one and needs its own test. If it is
            // refused, the unit still turns but does not advance.
            if (!SpecialOption && !TestGround(next, direction, nullptr, nullptr))
                next = position;
        }
    }
    if (IsFlagSet(ReversingFlag))
        direction = direction * -1.0f;
}

// Turns by at most m_TurnRate * dt per call. Clearing m_HasFinalDirection is the signal FinishStop
// waits for.
void ZMovableEntity::CorrectOrientation(const float& dt, ZVector3 wanted)
{
    const ZVector3 facing = FlatNormal(GetOrientation());
    wanted = FlatNormal(wanted);
    if (facing.Dot(wanted) >= AlignedCosine) {
        m_HasFinalDirection = false;
        return;
    }
    float missing = std::asin(Clamp1(facing.z * wanted.x - facing.x * wanted.z));
    if (facing.Dot(wanted) < 0.0f)
        missing = (missing < 0.0f ? -1.0f : 1.0f) * 3.1415f - missing;
    const float limit = m_TurnRate * dt;
    const float angle = std::max(-limit, std::min(limit, missing));
    SetOrientation(Turned(facing, angle));
}

// Looks through the tiles within about 10 units for a moving unit of another owner that would
// reach the crossing of both courses at nearly the same time, and if so makes this unit wait.
bool ZMovableEntity::CrossingPath()
{
    if (!m_Path || m_ObstacleSeen)
        return false;
    ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(IsAircraft());
    if (!map)
        return false;
    const ZVector3 position = GetPosition();
    const long x0 = static_cast<long>(position.x - 10.0f + 0.5f);
    const long z0 = static_cast<long>(position.z - 10.0f + 0.5f);
    const long x1 = static_cast<long>(position.x + 10.0f + 0.5f);
    const long z1 = static_cast<long>(position.z + 10.0f + 0.5f);
    if (position.x - 10.0f + 0.5f < 0.0f || position.z - 10.0f + 0.5f < 0.0f)
        return false;
    uint32_t seen[500];
    int seenCount = 0;
    ZVector3 d1 = FlatNormal(GetOrientation());
    if (IsFlagSet(ReversingFlag))
        d1 = d1 * -1.0f;
    const uint32_t ownOwner = ZDynamicMapTile::OwnerOf(GetObjID());
    for (long z = z0; z < z1 && z < map->GetHeight(); ++z) {
        for (long x = x0; x < x1 && x < map->GetWidth(); ++x) {
            ZDynamicMapTile& tile = map->GetTile(x, z);
            const uint32_t word = tile.GetWord();
            if (!(word & ZDynamicMapTile::Moving) || (word & ZDynamicMapTile::OwnerMask) == ownOwner)
                continue;
            // A unit already weighed is skipped before its type is tested: its other tiles give nothing new.
            const uint32_t number = word & ZDynamicMapTile::CounterMask;
            if (std::find(seen, seen + seenCount, number) != seen + seenCount)
                continue;
            auto* other = dynamic_cast<ZMovableEntity*>(tile.GetOccupant());
            // Giving way is one-sided: units with a lower entity ID are passed over, as are those
            // already slowing.
            if (!other || other == this || other->GetEntityID() < m_EntityID || other->IsSlowing())
                continue;
            if (seenCount < 500)
                seen[seenCount++] = number;
            ZVector3 d2 = FlatNormal(other->GetOrientation());
            if (other->IsFlagSet(ReversingFlag))
                d2 = d2 * -1.0f;
            const ZVector3 r = other->GetPosition() - position;
            // Cross product of both headings. For parallel courses it is 0, and the divisions give
            // infinity or NaN, which fail the test below.
            const float c = d1.z * d2.x - d1.x * d2.z;
            // Seconds until each unit reaches the crossing. Heading +z at speed 2, with another
            // unit at offset (4, 4) heading -x at speed 2, c is -1 and both times are 2, so this
            // unit waits.
            const float t1 = (r.z * d2.x - r.x * d2.z) / (c * m_Speed);
            const float t2 = (r.z * d1.x - r.x * d1.z) / (c * other->GetSpeed());
            if (t1 > 0.0f && t2 >= 0.0f && t1 < 3.0f && std::fabs(t1 - t2) < 1.0f) {
                m_Info.EnableBits(ZTILE_WAITING);
                m_WaitTimer = WaitSeconds;
                m_Speed = 1.0f;
                return true;
            }
        }
    }
    return false;
}
