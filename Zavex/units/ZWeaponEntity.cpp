#include "units/ZWeaponEntity.h"

#include "units/ZMovableEntity.h"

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
    if (GroundHitEffect)
        GroundHitEffect->AddRef();
    if (ObjectHitEffect)
        ObjectHitEffect->AddRef();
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
    RegisterProperty("Accuracy", 3, &Accuracy);
    RegisterProperty("Range", 8, &Range);
    RegisterProperty("Damage", 3, &Damage);
    RegisterProperty("Radius", 3, &Radius);
    RegisterProperty("Recoil", 3, &Recoil);
    RegisterProperty("RotationAngle", 3, &RotationAngle);
    RegisterProperty("RotationSpeed", 3, &RotationSpeed);
    RegisterProperty("FireRate", 3, &FireRate);
    RegisterProperty("AimingTolerance", 3, &AimingTolerance);
    RegisterProperty("CanAttackAir", 4, &CanAttackAirFlag);
    RegisterProperty("CanAttackGround", 4, &CanAttackGroundFlag);
    RegisterProperty("Ammunition", 2, &Ammunition);
    RegisterProperty("AmmoRecycleTime", 3, &AmmoRecycleTime);
    RegisterProperty("GroundHitEffect", 20, &GroundHitEffect);
    RegisterProperty("ObjectHitEffect", 20, &ObjectHitEffect);
}

uint32_t ZWeaponEntity::Update(float dt, ZMatrix4* world)
{
    if (!m_Active)
        return 0;
    ZEntity::Update(dt, world);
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

bool ZWeaponEntity::CanAttack(ZMovableEntity*, bool& refused)
{
    refused = false;
    return false;
}

bool ZWeaponEntity::SetTarget(_ZEUnitCommandData* order, bool)
{
    if (!order) {
        m_HasTarget = 0;
        m_KeepDisabledTarget = 0;
        m_TargetLocked = 0;
        m_Target.Target = nullptr;
        m_ReplaceableTarget = 1;
        return false;
    }
    // Taking and replacing target orders comes with the firing rules.
    return false;
}

void ZWeaponEntity::SetFirePosition(ZVector3&)
{
}

bool ZWeaponEntity::IsRocketLaunched()
{
    return false;
}

bool ZWeaponEntity::GetRocketPosition(unsigned long, ZVector3&)
{
    return false;
}
