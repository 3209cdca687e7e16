#include "units/ZHumanEntity.h"

#include "units/ZFStateMachine.h"
#include "units/ZUnitTypes.h"
#include "units/ZWeaponEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
bool StartsWith(const char* name, const char* prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}
} // namespace

ZHumanEntity::ZHumanEntity()
    : UnitType(0)
    , m_BombsWeapon(nullptr)
    , m_RadioBombWeapon(nullptr)
    , FireOrigin(0.0f, 1.6f, 0.0f)
{
    Width = 1.0f;
    Length = 1.0f;
    Strength = 0;
    m_TurnRate = TurnRate;
    m_StaticObstacleLimit = 0;
    m_BlockingObstacleLimit = 0;
    m_StateMachine->AddStateDescription(ZUS_MOVING, ZUS_DEMINE | ZUS_HELP | ZUS_BOMB | ZUS_ATTACKING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_ATTACKING, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_BOMB, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_HELP, ZUS_MOVING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_DEMINE, ZUS_MOVING, ZFSMP_AUTOMATIC);
    RegisterProperty("UnitType", 1, &UnitType);
    RegisterProperty("FireOrigin", 8, &FireOrigin);
}

ZHumanEntity::~ZHumanEntity()
{
    if (m_RadioBombWeapon)
        m_RadioBombWeapon->Release();
    if (m_BombsWeapon)
        m_BombsWeapon->Release();
}

void ZHumanEntity::AddWeapon(ZWeaponEntity* weapon)
{
    if (!weapon)
        return;
    const char* name = weapon->GetName();
    ZWeaponEntity** slot = nullptr;
    if (StartsWith(name, "Bombs") || StartsWith(name, "TimeBombs"))
        slot = &m_BombsWeapon;
    else if (StartsWith(name, "RadioBomb"))
        slot = &m_RadioBombWeapon;
    if (slot) {
        if (!*slot) {
            weapon->AddRef();
            *slot = weapon;
        }
        return;
    }
    if (std::find(m_Weapons.begin(), m_Weapons.end(), weapon) != m_Weapons.end())
        return;
    m_Weapons.push_back(weapon);
    if (m_Weapons.size() == 2)
        weapon->ActivateWeapon(false);
}

void ZHumanEntity::ApplyModificator(ZENTITYMODIFICATOR kind)
{
    ZMovableEntity::ApplyModificator(kind);
    for (ZWeaponEntity* weapon : m_Weapons)
        weapon->SetFirePosition(FireOrigin);
    if (m_BombsWeapon)
        m_BombsWeapon->SetFirePosition(FireOrigin);
}

bool ZHumanEntity::IsRocketLaunched()
{
    if (m_BombsWeapon && m_BombsWeapon->IsRocketLaunched())
        return true;
    return ZMovableEntity::IsRocketLaunched();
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

bool ZHumanEntity::Update(float dt, ZFSMState& state)
{
    if (state.GetStateID() == ZUS_ATTACKING) {
        if (state.ActiveEvent() == ZFSME_RUNNING) {
            if (m_Dead) {
                state.ActivateEvent(ZFSME_LEAVE);
            } else {
                const bool hasTarget = std::any_of(m_Weapons.begin(), m_Weapons.end(),
                                                   [](ZWeaponEntity* weapon) { return weapon->HasTarget(); });
                if (!hasTarget)
                    state.ActivateEvent(ZFSME_LEAVE);
                else if (!(IsMovingFlag() && !IsWaiting()))
                    GunFire(dt);
            }
        } else if (state.ActiveEvent() == ZFSME_LEAVE) {
            for (ZWeaponEntity* weapon : m_Weapons)
                weapon->SetTarget(nullptr, false);
        }
    }
    return ZMovableEntity::Update(dt, state);
}

void ZHumanEntity::GunFire(float dt)
{
    ZWeaponEntity* weapon = nullptr;
    ZVector3* target = nullptr;
    for (ZWeaponEntity* candidate : m_Weapons) {
        if ((target = candidate->GetTargetPos()) != nullptr) {
            weapon = candidate;
            break;
        }
    }
    if (!weapon)
        return;
    ZVector3 forward = GetOrientation();
    forward.y = 0.0f;
    forward.Normalize();
    ZVector3 toward = *target - GetPosition();
    toward.y = 0.0f;
    if (toward.x == 0.0f && toward.z == 0.0f) {
        weapon->SetTargetLocked(true);
        return;
    }
    toward.Normalize();
    const float dot = forward.x * toward.x + forward.z * toward.z;
    if (dot >= 0.9999f) {
        weapon->SetTargetLocked(true);
        return;
    }
    weapon->SetTargetLocked(false);
    // The whole way round (also for a target straight behind), limited to the turn rate.
    const float angle = std::atan2(forward.x * toward.z - forward.z * toward.x, dot);
    const float limit = TurnRate * dt;
    const float turn = std::clamp(angle, -limit, limit);
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const ZVector3 turned(forward.x * c - forward.z * s, 0.0f, forward.z * c + forward.x * s);
    const ZVector3 position = GetPosition();
    SetPO(position, turned);
}
