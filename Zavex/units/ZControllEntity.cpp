// ZControllEntity: wheels, chassis, turret domes and rotors animated from their vehicle, and flying off it.
#include "units/ZControllEntity.h"

#include "Platform/ZRand.h"
#include "core/ZBoundAABB.h"
#include "core/ZObjectProperty.h"
#include "render/ZRenderDevice.h"
#include "units/ZCarEntity.h"
#include "units/ZUnitServices.h"
#include "units/ZVehicleEntity.h"
#include "units/ZWeaponEntity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Tested on the holder, not on the part, so every part of one vehicle turns its motion round
// together.
constexpr uint32_t ReversingFlag = 0x20;
constexpr float Pi = 3.1415927f;
constexpr float DomeIdleSeconds = 5.0f;    // without a target this long, a dome turns back to rest
// About 1.1 degrees from the rest facing: acos(0.9998) is 0.02 radians.
constexpr float RestCosine = 0.9998f;      // a dome this close to its rest facing is at rest
constexpr float CarWheelFlySeconds = 8.0f; // a car's wheels bounce this long
constexpr int WheelStaysAbove = 10922;     // random draws above this keep a wheel on the wreck
constexpr float DomeFlySeconds = 1.0f;     // a dome's flight; it lies still after
constexpr float RecoilSeconds = 2.8f;
constexpr float TiltPerSecond = 0.1f; // a chassis leans and pitches at most this fast
constexpr float TiltScale = 1.0f / 24.0f;

float Random01()
{
    return static_cast<float>(ZRand()) / static_cast<float>(ZRAND_MAX);
}

// Drops the height so that dot and cross products of two results compare headings only. The vector
// comes in by value, so the caller's own copy keeps its height.
ZVector3 Flat(ZVector3 v)
{
    v.y = 0.0f;
    v.Normalize();
    return v;
}

// Moves value towards wanted by at most step.
float Approach(float value, float wanted, float step)
{
    // Neither branch can overshoot: from 0.00 towards 0.05 with a step of 0.02 the values are
    // 0.02, 0.04, 0.05. A value that already equals wanted falls to the second branch and stays,
    // as long as step is not negative.
    if (wanted > value)
        return std::min(wanted, value + step);
    return std::max(wanted, value - step);
}
} // namespace

// A flight timer of zero means "not started" to all three flight methods, and two seconds is the
// flight time of everything but a car's wheels, which set their own.
ZControllEntity::ZControllEntity()
    : RotationSpeed(1.0f)
    , RotationLimit(0.0f)
    , m_WheelRoll(0.0f)
    , m_RecoilTimer(0.0f)
    , m_DomeIdle(0.0f)
    , m_LastSpeed(0.0f)
    , m_FlyTimer(0.0f)
    , m_FlyDuration(2.0f)
    , m_MayFly(true)
    , m_Detached(false)
    , m_FlyMode(0)
    , m_LastOrientation(0.0f, 0.0f, 1.0f)
    , Orientation(0.0f, 0.0f, 1.0f)
{
    RegisterProperties();
}

void ZControllEntity::RegisterProperties()
{
    RegisterProperty("RotationSpeed", &RotationSpeed);
    RegisterProperty("RotationLimit", &RotationLimit);
    RegisterProperty("Orientation", &Orientation);
}

void ZControllEntity::PropertyChanged(ZObjectProperty* property)
{
    // The property is recognised by the address of its value, not by its name. Orientation is
    // brought to unit length first because RotateDome reads its dot products with it as cosines.
    if (property && property->GetPropertyValue() == &Orientation) {
        Orientation.Normalize();
        SetOrientation(Orientation);
    }
    ZEntity::PropertyChanged(property);
}

// Climbs to the nearest movable entity. When there is none, the direct parent serves if it is an
// entity, so a part under a plain entity still has a holder while GetMover returns null; callers
// check the two separately.
ZEntity* ZControllEntity::GetHolder() const
{
    // The unit above the part; a part put together below another part before the whole was adopted by
    // the unit may still point at that part.
    for (ZNode* node = GetParent(); node; node = node->GetParent()) {
        if (auto* unit = dynamic_cast<ZMovableEntity*>(node))
            return unit;
        // A node that is its own parent would keep this loop running forever.
        if (node->GetParent() == node)
            break;
    }
    return dynamic_cast<ZEntity*>(GetParent());
}

ZMovableEntity* ZControllEntity::GetMover() const
{
    return dynamic_cast<ZMovableEntity*>(GetHolder());
}

ZVehicleEntity* ZControllEntity::GetVehicle() const
{
    return dynamic_cast<ZVehicleEntity*>(GetHolder());
}

bool ZControllEntity::HolderReversing() const
{
    const ZEntity* holder = GetHolder();
    return holder && holder->IsFlagSet(ReversingFlag);
}

void ZControllEntity::SetLookAt(const ZVector3& point)
{
    ZVector3 level = point;
    level.y = GetPosition().y;
    ZEntity::SetLookAt(level);
}

uint32_t ZControllEntity::Update(float dt, ZMatrix4* world)
{
    ZEntity* holder = GetHolder();
    // Once the part itself is dead it is no longer animated, so the landing below happens once.
    if (!m_Dead && holder) {
        switch (m_EntityID) {
        case ENTID_WHEEL:
        case ENTID_STEERINGWHEEL:
            RotateWheels(dt);
            break;
        case ENTID_CHASIS: {
            ZVector3 tilt;
            // The order matters: RecoilChasis assigns the tilt, then RotateChasis adds lean and
            // pitch to it and applies the sum. The other way round, a recoil would overwrite the
            // lean.
            RecoilChasis(dt, tilt);
            RotateChasis(dt, world, tilt);
            break;
        }
        case ENTID_DOME:
            RotateDome(dt, world);
            break;
        case ENTID_VERTICALPROPELLER:
            Rotate(ZVector3(dt * RotationSpeed, 0.0f, 0.0f));
            break;
        case ENTID_HORIZONTALPROPELLER:
            Rotate(ZVector3(0.0f, dt * RotationSpeed, 0.0f));
            break;
        default:
            break;
        }
        if (holder->IsDead()) {
            const bool flies =
                m_EntityID == ENTID_WHEEL || m_EntityID == ENTID_STEERINGWHEEL || m_EntityID == ENTID_DOME;
            // A chassis does not die here; if it leaves a destroyed car, CarFly has already set
            // m_Detached during the call above.
            if (!flies) {
                ZEntity::Update(dt, m_Detached ? nullptr : world);
                return 1;
            }
            // The timer passes the duration for a finished flight and also for a wheel that
            // WheelFly keeps on the wreck. The latter has m_MayFly cleared, so it is marked dead
            // where it sits, without being moved.
            if (m_FlyTimer >= m_FlyDuration) {
                if (m_MayFly) {
                    // It lands: from now on it lies in the world on the terrain.
                    if (world)
                        m_Transformation = *world * m_Transformation;
                    // The holder's matrix has just been folded into the part's own, so this
                    // position is in world space, as the ground lookup needs. From here on the
                    // base class gets no parent matrix, or the holder's transform would be applied
                    // twice.
                    ZVector3 at = GetPosition();
                    at.y = ZUnitServices::Get().GetGroundHeight(at.x, at.z);
                    SetPosition(at);
                    m_Detached = true;
                }
                m_Dead = true;
            }
        }
    }
    ZEntity::Update(dt, m_Detached ? nullptr : world);
    return 1;
}

long ZControllEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    if (const ZEntity* holder = GetHolder()) {
        // This comes before the test for detached parts, so pieces lying on the ground disappear
        // together with the wreck.
        if (holder->IsDead() && !(holder->GetCurrentState() & StateDying))
            return 0;
        // A wheel that stays on the wreck also has a timer above zero, so it is left out of the
        // shadow pass as well.
        if (ZRenderDevice::ShadowMappingInProgress == 1 && m_EntityID != ENTID_CHASIS && holder->IsDead() &&
            m_FlyTimer > 0.0f)
            return 0;
        if (m_Dead && m_EntityID == ENTID_DOME)
            return 0;
        if (m_Detached)
            return ZEntity::Render(device, nullptr);
    }
    return ZEntity::Render(device, parent);
}

// ---- Wheels ---------------------------------------------------------------------------------------------------

void ZControllEntity::RotateWheels(float dt)
{
    ZEntity* holder = GetHolder();
    // Only a car throws its wheels. On other destroyed holders the wheels go on to the rolling
    // code below and turn for as long as a speed is reported.
    if (holder->IsDead() && holder->GetEntityID() == ENTID_CAR) {
        // Set before the comparison, since the constructor's two seconds would end the bouncing
        // early; Update compares the timer with the same field.
        m_FlyDuration = CarWheelFlySeconds;
        if (m_MayFly && m_FlyTimer < m_FlyDuration)
            WheelFly(dt);
        return;
    }
    const ZMovableEntity* mover = GetMover();
    const float speed = mover ? mover->GetSpeed() : 0.0f;
    if (!(speed > 0.0f))
        return;
    // The roll is the distance over the wheel's diameter (the height of its box); a wheel without one
    // has no size to roll by.
    const auto* box = dynamic_cast<const ZBoundAABB*>(const_cast<ZControllEntity*>(this)->GetBoundingVolume());
    const float diameter = box ? std::fabs(box->CornerMax(false).y - box->CornerMin(false).y) : 0.0f;
    if (!(diameter > 0.0f))
        return;
    // At speed 6, a frame of 0.05 s and a wheel 0.6 high, the step is 6 * 0.05 / 0.6 = 0.5.
    float step = speed * dt / diameter;
    if (HolderReversing())
        step = -step;
    const auto* car = dynamic_cast<const ZCarEntity*>(holder);
    if (m_EntityID == ENTID_STEERINGWHEEL && car && holder->GetEntityID() == ENTID_CAR) {
        // SetOnlyRotate replaces the whole rotation, so the roll has to be kept as a running
        // total; a single frame's step would leave the wheel at nearly the same angle each time.
        // The plain wheels below have no steering to combine and can add their step to the matrix.
        m_WheelRoll += step;
        m_Transformation.SetOnlyRotate(m_WheelRoll, car->GetLastSinAngle() / 2.0f, 0.0f);
    } else {
        Rotate(ZVector3(step, 0.0f, 0.0f));
    }
}

void ZControllEntity::WheelFly(float dt)
{
    // The first call decides whether the wheel leaves and draws its path; later calls find the
    // timer above zero and only move it.
    if (m_FlyTimer == 0.0f) {
        if (ZRand() > WheelStaysAbove) {
            // Pushes the timer past the end (8 + 1 = 9), so that Update closes the flight in this
            // same frame.
            m_FlyTimer = m_FlyDuration + 1.0f;
            m_MayFly = false;
            return;
        }
        m_FlyStart = GetPosition();
        const float r1 = Random01();
        const float r2 = Random01();
        const float r3 = Random01();
        // Sideways speeds lie between -2 and 2. The y value, between 2 and 4, is not a speed but
        // the height of the first bounce.
        m_FlyVelocity = ZVector3(2.0f - 4.0f * r1, 2.0f + 2.0f * r2, 2.0f - 4.0f * r3);
    }
    ZVector3 at = GetPosition();
    at.x += dt * m_FlyVelocity.x;
    at.z += dt * m_FlyVelocity.z;
    // The absolute sine touches down every half second: at t = 0.25 the wheel is a full
    // m_FlyVelocity.y above its start, at t = 0.5 it is back. It never drops below the start
    // height.
    at.y = m_FlyStart.y + std::fabs(std::sin(6.283f * m_FlyTimer)) * m_FlyVelocity.y;
    SetPosition(at);
    // A bounce height of 3 shrinks by 1 per second and reaches the floor of 0.1 after 2.9 s; small
    // hops go on until the timer runs out.
    m_FlyVelocity.y = std::max(0.1f, m_FlyVelocity.y - dt); // each bounce lower
    Rotate(ZVector3(0.0f, 0.0f, dt * m_FlyVelocity.z));
    m_FlyTimer += dt;
}

// ---- Turret dome ----------------------------------------------------------------------------------------------

void ZControllEntity::RotateDome(float dt, ZMatrix4* world)
{
    ZEntity* holder = GetHolder();
    if (holder->IsDead()) {
        if (!m_Dead)
            DomeFly(dt);
        return;
    }
    // A disabled holder freezes the dome: its facing, its idle time and its weapons' lock flags
    // all stay as they were.
    if (holder->IsDisabled())
        return;

    std::vector<ZWeaponEntity*> weapons;
    for (long i = 0; i < GetChildrenSize(); ++i) {
        auto* weapon = dynamic_cast<ZWeaponEntity*>(GetChild(static_cast<int>(i)));
        if (weapon && (weapon->GetEntityID() == ENTID_GUN || weapon->GetEntityID() == ENTID_CANNON ||
                       weapon->GetEntityID() == ENTID_ROCKETLAUNCHER))
            weapons.push_back(weapon);
    }
    // One weapon steers the dome. The first one with an ordered target wins, and only if there is
    // none does the first with any target. With a gun that found its own target listed before a
    // cannon under orders, the cannon leads.
    ZWeaponEntity* leader = nullptr;
    for (ZWeaponEntity* weapon : weapons)
        if (!leader && weapon->GetTargetPos() && weapon->IsTargetOrdered())
            leader = weapon;
    for (ZWeaponEntity* weapon : weapons)
        if (!leader && weapon->GetTargetPos())
            leader = weapon;

    // Elements 8 to 10 of the part's own matrix are its forward axis in the holder's frame, the
    // frame in which Orientation gives the rest facing.
    const ZVector3 local(m_Transformation.Get(8), m_Transformation.Get(9), m_Transformation.Get(10));
    const float limit = dt * RotationSpeed;
    if (!leader) {
        // The idle time keeps counting while the dome turns back, so the turn is not interrupted.
        // Reaching rest or getting a target sets it to zero.
        m_DomeIdle += dt;
        if (m_DomeIdle <= DomeIdleSeconds)
            return;
        if (local.Dot(Orientation) >= RestCosine) {
            m_DomeIdle = 0.0f;
            return;
        }
        // The asin term is the sideways angle from the z axis. With the default rest facing along
        // z it shortens the last step: at local.x = 0.05 and a limit of 0.1 the dome turns by 0.05
        // and does not swing past.
        float step = std::min(limit, std::fabs(std::asin(std::clamp(local.x, -1.0f, 1.0f))));
        // The sign of this cross product tells on which side the rest facing lies, which picks the
        // direction of the turn.
        if (local.z * Orientation.x - local.x * Orientation.z > 0.0f)
            step = -step;
        Rotate(ZVector3(0.0f, -step, 0.0f));
        return;
    }

    const ZVector3 domeAt = holder->GetPosition() + GetPosition();
    for (ZWeaponEntity* weapon : weapons) {
        const ZVector3* target = weapon->GetTargetPos();
        if (!target)
            continue;
        m_DomeIdle = 0.0f;
        const ZVector3 direction = Flat(*target - domeAt);
        // Worked out again for each weapon because the leader's turn below changes
        // m_Transformation; weapons later in the list are measured against the dome as already
        // turned.
        const ZMatrix4 combined = world ? *world * m_Transformation : m_Transformation;
        const ZVector3 forward = Flat(ZVector3(combined.Get(8), combined.Get(9), combined.Get(10)));
        // Maps the angle to 0 for dead ahead, 0.5 for a right angle and 1 for straight behind.
        // RotationLimit uses the same measure.
        const float e = (1.0f - forward.Dot(direction)) / 2.0f;
        // Every weapon with a target gets its own lock result, even though only the leader may
        // turn the dome.
        if (e <= weapon->GetAimingTolerance()) {
            weapon->SetTargetLocked(true);
            continue;
        }
        weapon->SetTargetLocked(false);
        if (weapon != leader)
            continue;
        // The signed sine of the angle from the dome's heading to the target. Rounding can push it
        // slightly past 1, where asin has no result, hence the clamp.
        const float s = std::clamp(forward.z * direction.x - forward.x * direction.z, -1.0f, 1.0f);
        const float a = std::asin(s);
        // The step is negated again in Rotate, so a negative one turns towards positive s. With a
        // limit of 0.05, an angle of 0.3 gives -0.05, 0.02 gives -0.02 and -0.3 gives 0.05; cut
        // marks the cases where the remaining angle fits into this frame.
        float step = -limit;
        bool cut = false;
        if (s >= 0.0f) {
            if (a < limit) {
                step = -a;
                cut = true;
            }
        } else if (-a < limit) {
            step = -a;
            cut = true;
        } else {
            step = limit;
        }
        if (cut)
            leader->SetTargetLocked(true);
        bool turns = true;
        if (RotationLimit != 0.0f) {
            const ZVector3 now(m_Transformation.Get(8), m_Transformation.Get(9), m_Transformation.Get(10));
            const float eRest = (1.0f - now.Dot(Orientation)) / 2.0f;
            const float sRest = now.z * Orientation.x - now.x * Orientation.z;
            // Estimates the measure after the step, with a sign that lets a dome at its limit
            // still turn back. With a limit of 0.25 (60 degrees) and eRest at 0.24, a step of 0.05
            // away from rest gives 0.29 and is refused, while the same step back gives 0.19 and
            // passes.
            turns = (sRest <= 0.0f ? eRest - step : eRest + step) <= RotationLimit;
        }
        if (turns)
            Rotate(ZVector3(0.0f, -step, 0.0f));
    }
}

// Returned in the holder's frame because the parts' positions and tilts are held there. A zero
// result also stands for a holder that cannot move, and callers must allow for it: DomeFly puts an
// upward direction in its place.
ZVector3 ZControllEntity::HitDirection() const
{
    const ZMovableEntity* mover = GetMover();
    ZEntity* holder = GetHolder();
    if (!mover || !holder)
        return ZVector3();
    const ZVector3 d = mover->GetLastHitPoint() - holder->GetPosition();
    if (d.LengthSquared() == 0.0f)
        return ZVector3();
    return holder->GetTransformationM().InverseRotateVector(d).Normalized();
}

void ZControllEntity::DomeFly(float dt)
{
    ZEntity* holder = GetHolder();
    if (m_FlyTimer == 0.0f) {
        m_FlyStart = GetPosition();
        m_FlyHolderStart = holder->GetPosition();
    }
    ZVector3 away = HitDirection() * -1.0f; // away from the hit
    // Leaves the dome without sideways drift; its height comes from the arc below in either case.
    if (away.LengthSquared() == 0.0f)
        away = ZVector3(0.0f, 1.0f, 0.0f);
    m_FlyTimer += dt;
    const float t = m_FlyTimer;
    if (t < DomeFlySeconds) {
        ZVector3 at;
        if (GetPosition().y >= -m_FlyHolderStart.y) {
            at = m_FlyStart + away * (t * 8.0f);
            // The arc leaves the seat at t = 0, is level with it again at t = 0.8 and ends 7.5
            // below it at t = 1, when u is 3. Update puts the dome on the terrain once the full
            // fly duration is over.
            const float u = 5.0f * t - 2.0f;
            at.y = m_FlyStart.y + (4.0f - u * u) * 1.5f; // up to 6 above its seat at t = 0.4
        }
        SetPosition(at);
        // Adds up to half a turn over the one-second flight.
        Rotate(ZVector3(Pi * dt, 0.0f, 0.0f));
    }
}

// ---- Chassis --------------------------------------------------------------------------------------------------

void ZControllEntity::RecoilChasis(float dt, ZVector3& tilt)
{
    ZMovableEntity* mover = GetMover();
    ZVehicleEntity* vehicle = GetVehicle();
    if (!mover || mover->IsDead())
        return;
    // The dome's facing gives the direction of the kick, so a chassis without a dome among its
    // direct children does not recoil.
    ZControllEntity* dome = nullptr;
    for (long i = 0; i < GetChildrenSize() && !dome; ++i) {
        auto* part = dynamic_cast<ZControllEntity*>(GetChild(static_cast<int>(i)));
        if (part && part->GetEntityID() == ENTID_DOME)
            dome = part;
    }
    for (long w = 0; w < mover->GetWeaponsCount(); ++w) {
        ZWeaponEntity* weapon = mover->GetWeapon(w);
        if (weapon && weapon->GetEntityID() == ENTID_CANNON && weapon->GetCurrentState() == StateRecoiling) {
            // A shot: the recoil runs, from the start or from its matching point on the way back.
            m_CurrentState |= StateRecoiling;
            // A new shot must not make the chassis jump. On the way back, between 0.3 and 0.6, the
            // timer is mirrored to the matching point of the rise, for example 0.45 to 0.15; later
            // than that it starts again, and up to 0.3 it simply runs on.
            if (m_RecoilTimer > 0.6f)
                m_RecoilTimer = 0.0f;
            else if (m_RecoilTimer > 0.3f)
                m_RecoilTimer = 0.6f - m_RecoilTimer;
        }
        // The hit shake and the recoil share m_RecoilTimer, so a shake does not begin while a
        // recoil is running.
        if (vehicle && vehicle->IsShakeChasis() && m_RecoilTimer <= 0.0f) {
            if (mover->GetEntityID() == ENTID_AIR)
                tilt = ChasisHitShake(dt);
            continue;
        }
        if (!(m_CurrentState & StateRecoiling) || !vehicle || vehicle->GetRecoil() == 0.0f || !dome)
            continue;
        m_RecoilTimer += dt;
        const float t = m_RecoilTimer;
        if (t >= RecoilSeconds) {
            m_CurrentState &= static_cast<uint8_t>(~StateRecoiling);
            m_RecoilTimer = 0.0f;
            continue;
        }
        const ZVector3 o = dome->GetOrientation();
        // The dome's facing turned by a quarter gives the tilt axis. For a dome facing (0, 0, 1)
        // this is (-1, 0, 0) / 24, a negative x tilt, which lifts the nose.
        const ZVector3 v = ZVector3(-o.z, 0.0f, o.x) * TiltScale;
        const float recoil = vehicle->GetRecoil();
        // After the first tenth of a second the tilt swells to its full size at t = 0.3, then
        // swings to and fro every 1.2 s and dies down: the factor is 0.9 just after 0.3, -0.3 at t
        // = 0.9 and about 0.03 at the end.
        if (t < 0.1f)
            tilt = v;
        else if (t <= 0.3f)
            tilt = v * (std::sin((t - 0.1f) / 0.2f * Pi / 2.0f) * recoil);
        else
            tilt = v * (std::cos((t - 0.3f) / 0.6f * Pi) * (1.0f / (2.5f * (t - 0.3f) + 1.0f) - 0.1f) * recoil);
    }
}

ZVector3 ZControllEntity::ChasisHitShake(float dt)
{
    ZVehicleEntity* vehicle = GetVehicle();
    m_RecoilTimer += dt;
    const float t = m_RecoilTimer;
    if (t >= 1.0f) {
        m_RecoilTimer = 0.0f;
        if (vehicle)
            vehicle->SetShakeChasis(false);
        return ZVector3();
    }
    // Same quarter turn as for the recoil, but taken from the side of the hit: a hit from the
    // front lifts the nose.
    const ZVector3 h = HitDirection();
    // Peaks at t = 0.2, then changes to a fading swing.
    const float k = t <= 0.3f ? std::sin(t / 0.2f * Pi / 2.0f)
                              : std::cos((t - 0.2f) / 0.6f * Pi) * (1.0f / (2.5f * (t - 0.2f) + 1.0f) - 0.1f);
    return ZVector3(-h.z, 0.0f, h.x) * (TiltScale * k * (vehicle ? vehicle->GetRecoil() : 1.0f));
}

void ZControllEntity::RotateChasis(float dt, ZMatrix4*, ZVector3& tilt)
{
    ZEntity* holder = GetHolder();
    ZMovableEntity* mover = GetMover();
    if (holder->IsDead()) {
        if (holder->GetEntityID() == ENTID_CAR && m_MayFly && m_FlyTimer < m_FlyDuration)
            CarFly(dt);
        return;
    }
    // Both rates below are divided by dt. Leaving before the last facing and speed are stored
    // means that a change seen in an empty frame is counted in the next one.
    if (!(dt > 0.0f))
        return;
    ZVector3 o = holder->GetOrientation();
    ZVector3 d = o - m_LastOrientation;
    m_LastOrientation = o;
    const float sign = HolderReversing() ? -1.0f : 1.0f;
    const float speed = mover ? mover->GetSpeed() : 0.0f;
    if (d.LengthSquared() != 0.0f) {
        o.y = 0.0f;
        d.y = 0.0f;
        // The cross product of the flattened facing and its change is the signed turn. At speed
        // 10, a turn of 0.01 in 0.02 s gives 10 * 0.5 / 50 = 0.1; reversing flips the sign.
        tilt.z += sign * speed * (o.Cross(d).y / dt) / 50.0f; // lean out of the turn
    }
    if (speed != m_LastSpeed) {
        // Slowing from 10 to 9 within 0.05 s gives 20 / 50 = 0.4. An aircraft pitches the other
        // way and five times as far.
        const float p = sign * ((m_LastSpeed - speed) / dt) / 50.0f; // nose down when braking
        if (holder->GetEntityID() == ENTID_AIR)
            tilt.x -= 5.0f * p;
        else
            tilt.x += p;
        m_LastSpeed = speed;
    }
    // With nothing asking for a tilt the wanted value is zero, so the chassis also settles back to
    // level through here. It moves at the limited rate: a wanted 0.04 takes 0.4 s to reach.
    if (tilt.x != m_LastTilt.x || tilt.z != m_LastTilt.z) {
        m_LastTilt.x = Approach(m_LastTilt.x, tilt.x, TiltPerSecond * dt);
        m_LastTilt.z = Approach(m_LastTilt.z, tilt.z, TiltPerSecond * dt);
        m_Transformation.SetOnlyRotate(m_LastTilt.x, 0.0f, m_LastTilt.z);
    }
}

void ZControllEntity::CarFly(float dt)
{
    ZEntity* holder = GetHolder();
    const ZMovableEntity* mover = GetMover();
    if (m_FlyTimer == 0.0f) {
        auto* maxSpeed = static_cast<const float*>(holder->GetPropertyValue("MaxSpeed"));
        const float speed = mover ? mover->GetSpeed() : 0.0f;
        // Only a car destroyed at half its top speed or more is thrown. Clearing m_MayFly keeps
        // RotateChasis from calling again, so the speed is judged once.
        if (!maxSpeed || speed < *maxSpeed / 2.0f) {
            m_MayFly = false;
            return;
        }
        m_FlyStart = GetPosition();
        m_FlyVelocity.y = 1.0f + Random01();
        m_FlyMode = ZRand() >= 16383 ? 1 : 0;
    }
    if (m_FlyMode == 0) {
        ZVector3 at = GetPosition();
        // One hop per second, 1 to 2 high, so two hops within the default two seconds.
        at.y = m_FlyStart.y + std::fabs(std::sin(3.1415f * m_FlyTimer)) * m_FlyVelocity.y;
        SetPosition(at);
        // Adds up to half a turn over the flight, which leaves the chassis upside down; the other
        // mode makes a quarter turn onto its side and stays attached to the holder.
        const float flip = dt * 3.1415f / m_FlyDuration;
        Rotate(ZVector3(HolderReversing() ? -flip : flip, 0.0f, 0.0f));
    } else {
        Rotate(ZVector3(0.0f, 0.0f, dt * 1.57075f / m_FlyDuration));
    }
    m_FlyTimer += dt;
    if (m_FlyMode == 0 && m_FlyTimer > m_FlyDuration) {
        // It comes down beside the wreck and stays in the world.
        m_Transformation = holder->GetTransformationM() * m_Transformation;
        const ZVector3& at = holder->GetPosition();
        ZVector3 landed = GetPosition();
        // The ground is sampled under the holder, not under the chassis itself.
        landed.y = ZUnitServices::Get().GetGroundHeight(at.x, at.z) + 1.0f;
        SetPosition(landed);
        // Update reads this flag right after the call, so already in this frame the base class
        // gets no holder matrix.
        m_Detached = true;
    }
}
