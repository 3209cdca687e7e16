#include "units/ZRocketLauncher.h"

#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"

#include <cmath>

ZRocketLauncher::ZRocketLauncher()
    : Orientation(0.0f, 0.0f, 1.0f)
{
    RegisterProperty("Orientation", &Orientation);
}

ZRocketLauncher::~ZRocketLauncher()
{
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Release();
}

ZRocketEntity* ZRocketLauncher::GetRocket(long i) const
{
    return i >= 0 && i < GetRocketCount() ? m_Rockets[static_cast<size_t>(i)] : nullptr;
}

void ZRocketLauncher::SetupRockets()
{
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Release();
    m_Rockets.clear();
    for (int32_t i = 0; i < Ammunition; ++i) {
        auto* rocket = new ZRocketEntity();
        rocket->SetClassID(GetClassID());
        *rocket = static_cast<ZRocketEntity&>(*this);
        rocket->InitTextures();
        rocket->SetRotationSpeed(0.0f);
        // The rocket sits on the launcher: its node parent, kept in the launcher's own list.
        rocket->ZNode::ReParent(this);
        m_Rockets.push_back(rocket);
    }
}

bool ZRocketLauncher::SetTarget(_ZEUnitCommandData* order, bool ordered)
{
    ZWeaponEntity::SetTarget(order, ordered);
    bool taken = false;
    for (ZRocketEntity* rocket : m_Rockets)
        taken = rocket->SetTarget(order, ordered) || taken;
    return taken;
}

void ZRocketLauncher::SetFirePosition(ZVector3& point)
{
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->SetFirePosition(point);
}

bool ZRocketLauncher::IsRocketLaunched()
{
    for (ZRocketEntity* rocket : m_Rockets)
        if (rocket->IsRocketLaunched())
            return true;
    return false;
}

bool ZRocketLauncher::GetRocketPosition(unsigned long index, ZVector3& position)
{
    ZRocketEntity* rocket = GetRocket(static_cast<long>(index));
    if (!rocket)
        return false;
    position = rocket->GetPosition();
    return true;
}

bool ZRocketLauncher::Launch(ZMatrix4* world)
{
    if (m_Reloading)
        return false;
    ZMatrix4 launcherWorld = world ? *world * m_Transformation : m_Transformation;
    _ZEUnitCommandData order = m_Target;
    if (order.Target)
        order.Position = order.Target->GetPosition();
    CalcTargetPos(order.Position, 0.0f);
    ZRocketEntity* rocket = GetRocket(Ammunition - m_Ammunition);
    if (!rocket)
        return false;
    rocket->SetTarget(&order, true);
    const bool launched = rocket->Launch(&launcherWorld);
    --m_Ammunition;
    if (m_Ammunition <= 0) {
        m_Ammunition = 0;
        m_Reloading = 1;
    }
    return launched;
}

void ZRocketLauncher::Detonate()
{
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Explode();
}

uint32_t ZRocketLauncher::Update(float dt, ZMatrix4* world)
{
    if (!m_Active)
        return 0;
    ZWeaponEntity::Update(dt, world);
    ZMatrix4 launcherWorld = world ? *world * m_Transformation : m_Transformation;
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Update(dt, &launcherWorld);
    if (m_Dead)
        return 0;

    if (m_Reloading && m_Ammunition < Ammunition) {
        m_ShotClock += dt;
        if (AmmoRecycleTime > 0.0f)
            m_Ammunition = static_cast<int32_t>(static_cast<float>(Ammunition) * m_ShotClock / AmmoRecycleTime);
        if (m_Ammunition < Ammunition)
            return 1;
    }
    if (m_Reloading) {
        m_Ammunition = Ammunition;
        m_Reloading = 0;
        for (ZRocketEntity* rocket : m_Rockets)
            rocket->SetVisible(true);
    }

    ZEntity* holder = GetHolder();
    if (holder && holder->IsDead())
        m_Dead = true;
    if (m_Rockets.empty())
        SetupRockets();

    m_ShotClock += dt;
    if (m_ShotClock > FireRate) {
        m_ShotClock = 0.0f;
        if (m_HasTarget && m_TargetLocked && m_Aimed && !m_Rockets.empty()) {
            if (ZVector3* target = GetTargetPos()) {
                const ZVector3 from = launcherWorld.GetTranslateVector();
                const bool visible = (holder && holder->GetEntityID() == ENTID_AIR) ||
                                     ZUnitServices::Get().IsLineFree(from, *target, nullptr);
                m_TargetVisible = visible ? 1 : 0;
                if (visible) {
                    const ZVector3 d = *target - from;
                    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                    if (Range.x < distance && distance < Range.y) {
                        m_InRange = 1;
                        Launch(world);
                    } else {
                        m_InRange = 0;
                    }
                }
            }
        }
    }
    if (m_Target.Target && (m_Target.Target->IsDead() || (!m_KeepDisabledTarget && m_Target.Target->IsDisabled())))
        SetTarget(nullptr, true);
    return 1;
}
