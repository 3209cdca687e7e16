/*
 * Runs the firing cycle of a gun once per Update and carries out each shot. Update counts the
 * timers, waits out a reload, tests range and line of sight and then calls OpenFire, which spends
 * the round, starts the recoil, plays the flash, posts the hit report and may add a tracer. The
 * two work together through m_RecoilTimer, m_BasePosition and m_CurrentState: OpenFire sets them,
 * and the later part of Update moves the model by them, already in the call that fired.
 */
#include "units/ZGunEntity.h"

#include "core/ZMatrix4.h"
#include "core/ZObjectID.h"
#include "render/ZParticleSystem.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"

#include <cmath>

namespace {
constexpr float RecoilSeconds = 0.45f;
// The two branches of the recoil curve meet here at full travel, so this value and RecoilSeconds
// are tied to the factors 40, 400 and 2.5 in Update and must change together with them.
constexpr float RecoilPeak = 0.05f;
constexpr float TracerPause = 0.07f;
constexpr unsigned long OwnTracerColour = 0x00BEFFFFul;
constexpr unsigned long OtherTracerColour = 0x00BEBEFFul;

float Distance(const ZVector3& a, const ZVector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

ZGunEntity::ZGunEntity()
    : m_BasePosition(GetPosition())
    , m_TracerTimer(0.0f)
{}

void ZGunEntity::SetFirePosition(ZVector3& point)
{
    // Looks at direct children only; a child that is no particle system fails the cast and is
    // skipped.
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (auto* system = dynamic_cast<ZParticleSystem*>(GetChild(static_cast<int>(i))))
            system->SetPosition(point);
    }
}

uint32_t ZGunEntity::Update(float dt, ZMatrix4* world)
{
    if (!m_Active)
        return 0;
    ZWeaponEntity::Update(dt, world);
    // Counted before the reload test, so the pause between tracers also runs out while the
    // magazine fills.
    if (m_TracerTimer > 0.0f)
        m_TracerTimer -= dt;

    // No shot until the magazine is full again.
    if (AdvanceReload(dt) == ReloadStep::Filling)
        return 1;

    ZEntity* holder = GetHolder();
    // A recoil under way lets the call go on without a target, so that the model still gets back
    // to its base position.
    const bool recoiling = (m_CurrentState & StateRecoiling) != 0;
    if (!holder || holder->IsDead() || (!m_HasTarget && !recoiling))
        return 1;

    ZVector3* target = GetTargetPos();
    if (target && m_TargetLocked && m_Aimed && m_ShotClock > FireRate) {
        // Reset before the range and sight tests, so a shot that fails them is also tried again
        // only after another FireRate, not on the next call.
        m_ShotClock = 0.0f;
        ZVector3 aim = *target;
        const float distance = Distance(holder->GetPosition(), aim);
        // Both ends are excluded: with a Range of 5 to 50, a distance of exactly 5 or 50 is out of
        // range.
        if (!(Range.x < distance && distance < Range.y)) {
            m_InRange = 0;
        } else {
            m_InRange = 1;
            ZUnitServices& services = ZUnitServices::Get();
            ZEntity* blocker = nullptr;
            const ZVector3 muzzle = world ? world->GetTranslateVector() : holder->GetPosition();
            if (services.IsLineFree(muzzle, aim, &blocker)) {
                m_TargetVisible = 1;
                OpenFire(aim, m_Target.Target, world);
            } else {
                m_TargetVisible = 0;
                // A hostile (or wrecked) unit in the line of fire takes the round instead.
                if (blocker && ZObjectID::PlayerOf(blocker->GetObjID()) != services.GetNeutralPlayer() &&
                    (ZObjectID::PlayerOf(blocker->GetObjID()) != ZObjectID::PlayerOf(holder->GetObjID()) ||
                     blocker->IsDead())) {
                    // This shot goes at a point, without a target entity, and m_TargetVisible
                    // stays 0. A living unit of the holder's own player, or a neutral one even
                    // when wrecked, holds the fire.
                    ZVector3 at = blocker->GetPosition();
                    OpenFire(at, nullptr, world);
                }
            }
        }
    }

    // Recoil: back along the local z axis and forward again in 0.45 s.
    if (m_CurrentState & StateRecoiling) {
        m_RecoilTimer += dt;
        if (m_RecoilTimer > RecoilSeconds) {
            m_RecoilTimer = 0.0f;
            SetPosition(m_BasePosition);
            m_CurrentState = 0;
        } else if (Recoil != 0.0f) {
            const float t = m_RecoilTimer;
            // At 0.05 s the first branch gives 2 - 1 = 1, and the second starts from that 1 and
            // reaches 0 at 0.45 s. With Recoil 0.4 the gun is 0.1 back at 0.05 s and 0.05 back at
            // 0.25 s.
            const float back = t <= RecoilPeak ? 0.25f * Recoil * (40.0f * t - 400.0f * t * t)
                                               : 0.25f * Recoil * (1.0f - 2.5f * (t - RecoilPeak));
            ZVector3 axis(m_Transformation.Get(0, 2), m_Transformation.Get(1, 2), m_Transformation.Get(2, 2));
            axis.Normalize();
            SetPosition(m_BasePosition - axis * back);
        }
    }

    m_ShotClock += dt;

    if (m_Target.Target && (m_Target.Target->IsDead() || (!m_KeepDisabledTarget && m_Target.Target->IsDisabled())))
        DropTarget();
    return 1;
}

void ZGunEntity::OpenFire(ZVector3& point, ZEntity* target, ZMatrix4* world)
{
    ZEntity* holder = GetHolder();
    if (!holder)
        return;
    --m_Ammunition;
    if (m_Ammunition <= 0) {
        m_Ammunition = 0;
        m_Reloading = 1;
        if (AmmoRecycleTime == 0.0f) {
            // Clears the member only; the parameter target keeps its pointer for the hit record
            // below.
            m_Target.Target = nullptr;
            m_HasTarget = 0;
        }
    }
    // A shot fired during a recoil keeps the earlier base. Taking the displaced position instead
    // would let the gun creep backwards shot by shot.
    if (m_RecoilTimer == 0.0f)
        m_BasePosition = GetPosition();
    m_CurrentState = StateRecoiling;
    m_RecoilTimer = 0.0f;

    ZParticleSystem* flash = nullptr;
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (auto* system = dynamic_cast<ZParticleSystem*>(GetChild(static_cast<int>(i)))) {
            system->Play(true);
            flash = system;
        }
    }

    _ZEUnitCommandData record(target, target ? target->GetPosition() : point);
    const float distance = CalcTargetPos(record.Position, 0.0f);
    ZUnitServices& services = ZUnitServices::Get();
    // The delay counts 100 units of distance per second, so 30 units give 0.3 s. The tracer below
    // gets the same value.
    services.PostHitReport(holder, GetObjID(), record, distance / 100.0f);

    const bool airByInfantry = holder->GetEntityID() == ENTID_HUMAN && target && target->GetEntityID() == ENTID_AIR;
    if (m_TracerTimer <= 0.0f && m_EntityID == ENTID_GUN && !airByInfantry) {
        // The matrices chain as world x gun x flash, parent on the left, so the tracer starts at
        // the flash. With several particle systems the last child counts.
        ZMatrix4 start = m_Transformation;
        if (flash)
            start = start * flash->GetTransformationM();
        if (world)
            start = *world * start;
        const unsigned long colour =
            ZObjectID::PlayerOf(holder->GetObjID()) == services.GetLocalPlayer() ? OwnTracerColour : OtherTracerColour;
        services.AddTracer(start.GetTranslateVector(), record.Position, distance / 100.0f, colour);
        m_TracerTimer = TracerPause;
    }
}
