/*
 * Keeps a weapon's target order, swings its barrel towards that target and refills its magazine;
 * no shot is fired here. An order enters through SetTarget, which clears the aimed and locked
 * flags, and Update then turns the barrel until it can set the aimed flag again. GetTargetPos
 * refreshes the stored position that Update aims by, so a moving target is followed only as often
 * as that method is called. Visibility and scatter are measured from the holder, which is simply
 * the parent node.
 */
#include "units/ZWeaponEntity.h"

#include "Platform/ZRand.h"
#include "units/ZMovableEntity.h"
#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cmath>

namespace {
// Maps one ZRand draw linearly onto the interval: 0 gives low and 32767 gives high.
float RandomRange(float low, float high)
{
    return static_cast<float>(ZRand()) * (1.0f / 32767.0f) * (high - low) + low;
}

float Distance(const ZVector3& a, const ZVector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

// A new weapon is active and holds no target, and its target counts as replaceable so that the
// first automatic order is accepted. Ammunition is the capacity and m_Ammunition the current load.
ZWeaponEntity::ZWeaponEntity()
    : m_KeepDisabledTarget(0)
    , Accuracy(0.5f)
    , Range(10.0f, 0.0f, 0.0f)
    , Damage(10.0f)
    , Radius(10.0f)
    , Recoil(0.5f)
    , RotationAngle(0.0f)
    , RotationSpeed(0.0f)
    , FireRate(1.0f)
    , m_Elevation(0.0f)
    , AimingTolerance(0.001f)
    , m_Active(1)
    , CanAttackAirFlag(false)
    , CanAttackGroundFlag(true)
    , m_HasTarget(0)
    , m_TargetVisible(1)
    , m_ReplaceableTarget(1)
    , m_RecoilTimer(0.0f)
    , m_ShotClock(0.0f)
    , m_Reloading(0)
    , m_TargetLocked(0)
    , m_InRange(0)
    , m_Aimed(0)
    , Ammunition(0)
    , m_Ammunition(0)
    , AmmoRecycleTime(0.0f)
    , GroundHitEffect(nullptr)
    , ObjectHitEffect(nullptr)
{
    RegisterProperties();
}

ZWeaponEntity::ZWeaponEntity(const ZWeaponEntity& other)
    : ZEntity(other)
    , m_KeepDisabledTarget(other.m_KeepDisabledTarget)
    , Accuracy(other.Accuracy)
    , Range(other.Range)
    , Damage(other.Damage)
    , Radius(other.Radius)
    , Recoil(other.Recoil)
    , RotationAngle(other.RotationAngle)
    , RotationSpeed(other.RotationSpeed)
    , FireRate(other.FireRate)
    , m_Elevation(other.m_Elevation)
    , AimingTolerance(other.AimingTolerance)
    , m_Active(other.m_Active)
    , CanAttackAirFlag(other.CanAttackAirFlag)
    , CanAttackGroundFlag(other.CanAttackGroundFlag)
    , m_HasTarget(other.m_HasTarget)
    , m_TargetVisible(other.m_TargetVisible)
    , m_ReplaceableTarget(other.m_ReplaceableTarget)
    , m_RecoilTimer(other.m_RecoilTimer)
    , m_ShotClock(other.m_ShotClock)
    , m_Reloading(other.m_Reloading)
    , m_TargetLocked(other.m_TargetLocked)
    , m_InRange(other.m_InRange)
    , m_Aimed(other.m_Aimed)
    , Ammunition(other.Ammunition)
    , m_Ammunition(other.m_Ammunition)
    , AmmoRecycleTime(other.AmmoRecycleTime)
    , m_Target(other.m_Target)
    , GroundHitEffect(other.GroundHitEffect)
    , ObjectHitEffect(other.ObjectHitEffect)
{
    // The pointers were copied as they are and each destructor releases them, so without these
    // references the source and the copy would give back the same one twice.
    if (GroundHitEffect)
        GroundHitEffect->AddRef();
    if (ObjectHitEffect)
        ObjectHitEffect->AddRef();
    // Properties are bound to member addresses, so the copy has to register its own fields.
    RegisterProperties();
}

ZWeaponEntity::~ZWeaponEntity()
{
    if (GroundHitEffect)
        GroundHitEffect->Release();
    if (ObjectHitEffect)
        ObjectHitEffect->Release();
}

void ZWeaponEntity::RegisterProperties()
{
    RegisterProperty("Accuracy", &Accuracy);
    RegisterProperty("Range", &Range);
    RegisterProperty("Damage", &Damage);
    RegisterProperty("Radius", &Radius);
    RegisterProperty("Recoil", &Recoil);
    RegisterProperty("RotationAngle", &RotationAngle);
    RegisterProperty("RotationSpeed", &RotationSpeed);
    RegisterProperty("FireRate", &FireRate);
    RegisterProperty("AimingTolerance", &AimingTolerance);
    RegisterProperty("CanAttackAir", &CanAttackAirFlag);
    RegisterProperty("CanAttackGround", &CanAttackGroundFlag);
    RegisterProperty("Ammunition", 2, &Ammunition);
    RegisterProperty("AmmoRecycleTime", &AmmoRecycleTime);
    RegisterProperty("GroundHitEffect", ZCLSID_PARTICLE_SYSTEM, &GroundHitEffect);
    RegisterProperty("ObjectHitEffect", ZCLSID_PARTICLE_SYSTEM, &ObjectHitEffect);
}

// Returns 0 for an inactive weapon, which also skips the base update, and 1 otherwise.
uint32_t ZWeaponEntity::Update(float dt, ZMatrix4* world)
{
    if (!m_Active)
        return 0;
    ZEntity::Update(dt, world);
    if (!m_HasTarget)
        return 1;
    // A weapon that cannot turn counts as aimed at once, since SetTarget has cleared the flag and
    // no turning step would set it.
    if (RotationSpeed == 0.0f) {
        m_Aimed = 1;
        return 1;
    }
    if (m_Target.Target && m_Target.Target->GetEntityID() == ENTID_AIR) {
        // Against aircraft the barrel swings up towards the target until it points within about 11 degrees.
        const ZMatrix4 weaponWorld = world ? *world * m_Transformation : m_Transformation;
        // The third matrix column serves as the barrel's direction; the line to the target starts
        // at the holder's origin, not at the weapon's own.
        ZVector3 forward(weaponWorld.Get(0, 2), weaponWorld.Get(1, 2), weaponWorld.Get(2, 2));
        forward.Normalize();
        const ZVector3 from = world ? world->GetTranslateVector() : ZVector3();
        ZVector3 direction = m_Target.Position - from;
        direction.Normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // give NaN.
        const float cosine =
            std::clamp(forward.x * direction.x + forward.y * direction.y + forward.z * direction.z, -1.0f, 1.0f);
        if (cosine > 0.98f) {
            m_Aimed = 1;
            return 1;
        }
        // Raising is capped at the remaining angle to avoid overshoot. A target not above the
        // barrel's direction and below the horizontal leaves the barrel still; otherwise the
        // barrel is lowered by the full step.
        float step = dt * RotationSpeed;
        const float angle = std::acos(std::fabs(cosine));
        if (direction.y > forward.y)
            step = std::min(step, angle);
        else if (direction.y < 0.0f)
            step = 0.0f;
        else
            step = -step;
        Rotate(ZVector3(-step, 0.0f, 0.0f));
        return 1;
    }
    const float holderHeight = world ? world->GetTranslateVector().y : 0.0f;
    const float h = m_Target.Position.y - holderHeight;
    // The wanted elevation grows with the square of the target's height above the holder, up to
    // RotationAngle. With RotationAngle 0.5, a height of 10 gives 100 * 0.5 / 200 = 0.25, and the
    // cap is reached at about 14.1. A target level with the holder or lower wants 0.
    const float wanted = h > 0.0f ? std::min(RotationAngle, h * h * RotationAngle / 200.0f) : 0.0f;
    if (std::fabs(m_Elevation - wanted) <= 0.01f) {
        m_Aimed = 1;
        return 1;
    }
    m_Aimed = 0;
    float step = dt * RotationSpeed;
    if (wanted > m_Elevation)
        step = std::min(step, wanted - m_Elevation);
    else
        step = -std::min(step, m_Elevation);
    // The same step goes to m_Elevation and to the node, because the next update compares
    // m_Elevation, not the matrix, with the wanted angle.
    m_Elevation += step;
    Rotate(ZVector3(-step, 0.0f, 0.0f));
    return 1;
}

long ZWeaponEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    if (!m_Active)
        return 0;
    return ZEntity::Render(device, parent);
}

void ZWeaponEntity::ReParent(ZNode* holder)
{
    // A null holder or one that is not an entity skips the registration, but the magazine is still
    // filled and the node still re-parented.
    auto* entity = dynamic_cast<ZEntity*>(holder);
    if (entity) {
        const ENTID id = entity->GetEntityID();
        if (id >= ENTID_HUMAN && id <= ENTID_AIR) {
            if (auto* unit = dynamic_cast<ZMovableEntity*>(entity))
                unit->AddWeapon(this);
        }
    }
    m_Ammunition = Ammunition;
    ZNode::ReParent(holder);
}

ZEntity* ZWeaponEntity::GetHolder() const
{
    return dynamic_cast<ZEntity*>(GetParent());
}

ZWeaponEntity::ReloadStep ZWeaponEntity::AdvanceReload(float dt)
{
    if (!m_Reloading)
        return ReloadStep::Ready;
    if (m_Ammunition < Ammunition) {
        m_ShotClock += dt;
        // The load is computed from the total clock time, so truncation does not add up over
        // updates. With a capacity of 30 and a recycle time of 3, a clock of 1 gives 10 rounds.
        // The clock is not reset here, so filling starts from whatever it reads when reloading
        // begins.
        if (AmmoRecycleTime > 0.0f)
            m_Ammunition = static_cast<int32_t>(static_cast<float>(Ammunition) * m_ShotClock / AmmoRecycleTime);
        if (m_Ammunition < Ammunition)
            return ReloadStep::Filling;
    }
    // Trims a long last step: in the same example a clock of 3.2 would give 32 rounds.
    m_Ammunition = Ammunition;
    m_Reloading = 0;
    return ReloadStep::Finished;
}

// The position in the order and the locked and aimed flags stay as they were.
void ZWeaponEntity::DropTarget()
{
    m_Target.Target = nullptr;
    m_HasTarget = 0;
    m_ReplaceableTarget = 1;
}

bool ZWeaponEntity::CanAttack(ZMovableEntity* target, bool& refused)
{
    refused = false;
    if (!target)
        return false;
    // Aircraft are decided by the flag alone, without the distance and armour tests below.
    if (target->GetEntityID() == ENTID_AIR) {
        if (CanAttackAirFlag)
            return true;
        refused = true;
        return false;
    }
    if (!CanAttackGroundFlag)
        return false;
    // Infantry keeps its distance from vehicles: the holder is looked up only for a target above infantry.
    ZEntity* holder = target->GetEntityID() > ENTID_HUMAN ? GetHolder() : nullptr;
    if (holder && holder->GetEntityID() == ENTID_HUMAN) {
        const ZVector3 d = holder->GetPosition() - target->GetPosition();
        // Compares squared lengths, so the limit is 20 units: at 15 the sum is 225 and the target
        // is refused, at exactly 20 it is allowed.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 400.0f) {
            refused = true;
            return false;
        }
    }
    // Armour equal to the damage still passes: with Damage 10, armour 10 can be attacked and 11 is
    // refused.
    if (static_cast<float>(target->GetArmor()) > Damage) {
        refused = true;
        return false;
    }
    return true;
}

bool ZWeaponEntity::SetTarget(_ZEUnitCommandData* order, bool ordered)
{
    if (!order) {
        m_HasTarget = 0;
        m_KeepDisabledTarget = 0;
        m_TargetLocked = 0;
        m_Target.Target = nullptr;
        m_ReplaceableTarget = 1;
        return false;
    }
    // An explicit order pins the target, and automatic offers are then turned away until the
    // target is cleared or dropped.
    if (ordered)
        m_ReplaceableTarget = 0;
    else if (!m_ReplaceableTarget)
        return false;
    // The comparison protects only a held target that is in range and visible; otherwise the
    // automatic offer simply replaces it.
    if (!ordered && m_HasTarget && order->Target && m_Target.Target && order->Target->GetEntityID() != ENTID_GENERAL &&
        m_Target.Target->GetEntityID() != ENTID_GENERAL && m_InRange && m_TargetVisible) {
        // An automatic target does not replace a dangerous one that is already being fought.
        auto* held = dynamic_cast<ZMovableEntity*>(m_Target.Target);
        auto* offered = dynamic_cast<ZMovableEntity*>(order->Target);
        const float heldRating = held ? held->GetDamage() : 0.0f;
        const float offeredRating = offered ? offered->GetDamage() : 0.0f;
        // A held damage of 20 beats an offered 15. On equal damage the offer is turned away only
        // if it has more health, so the weaker enemy is preferred. Targets that are not movable
        // entities rate 0.
        if (heldRating > offeredRating ||
            (heldRating == offeredRating && order->Target->GetHealth() > m_Target.Target->GetHealth()))
            return false;
    }
    m_TargetLocked = 0;
    m_Aimed = 0;
    m_HasTarget = 1;
    m_Target = *order;
    // Applies to explicit orders only. Once the entity pointer is cleared, GetTargetPos returns
    // the position stored in the order unchanged.
    if (ordered && m_Target.Target) {
        if (m_Target.Target->IsDisabled())
            m_KeepDisabledTarget = 1;
        if (m_Target.Target->IsDead())
            m_Target.Target = nullptr; // fire at the ground where it lies
    }
    return true;
}

// Writes the entity's present position back into the order, so the last one read remains there if
// the entity pointer is later cleared.
ZVector3* ZWeaponEntity::GetTargetPos()
{
    if (!m_HasTarget)
        return nullptr;
    if (m_Target.Target)
        m_Target.Position = m_Target.Target->GetPosition();
    return &m_Target.Position;
}

bool ZWeaponEntity::CheckVisibility()
{
    ZVector3* target = GetTargetPos();
    ZEntity* holder = GetHolder();
    // Without a target or a holder there is no line to test, and the target counts as hidden,
    // which also lets SetTarget replace it.
    if (!target || !holder) {
        m_TargetVisible = 0;
        return false;
    }
    m_TargetVisible = ZUnitServices::Get().IsLineFree(holder->GetPosition(), *target, nullptr) ? 1 : 0;
    return m_TargetVisible != 0;
}

float ZWeaponEntity::CalcTargetPos(ZVector3& point, float distance)
{
    if (distance == 0.0f) {
        ZEntity* holder = GetHolder();
        distance = holder ? Distance(holder->GetPosition(), point) : 0.0f;
    }
    // With Accuracy 0.5 and a distance of 40 the spread is 0.5 * 10 * 40 / 100 = 2, so x and z
    // each move by at most 2 while the height stays. Accuracy 1 gives no scatter.
    const float spread = (1.0f - Accuracy) * 10.0f * distance / 100.0f;
    point.x += RandomRange(-spread, spread);
    point.z += RandomRange(-spread, spread);
    return distance;
}

void ZWeaponEntity::SetFirePosition(ZVector3&) {}

bool ZWeaponEntity::IsRocketLaunched()
{
    return false;
}

// The position is left untouched, so a caller must check the result before using it.
bool ZWeaponEntity::GetRocketPosition(unsigned long, ZVector3&)
{
    return false;
}
