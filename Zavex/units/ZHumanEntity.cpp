// ZHumanEntity: data, body, weapons and the way around obstacles.
#include "units/ZHumanEntity.h"

#include "core/ZObjectProperty.h"
#include "render/ZMesh.h"
#include "units/ZFStateMachine.h"
#include "units/ZLandMine.h"
#include "units/ZRocketLauncher.h"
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

// The first animated mesh among the children of a node, or null.
ZMesh* FirstAnimatedChild(ZNode* node)
{
    // The node is tested in the loop condition, so a null node gives null.
    for (long i = 0; node && i < node->GetChildrenSize(); ++i) {
        ZNode* child = node->GetChild(static_cast<int>(i));
        if (child && child->IsAnimMesh())
            if (auto* mesh = dynamic_cast<ZMesh*>(child))
                return mesh;
    }
    return nullptr;
}
} // namespace

ZHumanEntity::ZHumanEntity()
    : m_BombsWeapon(nullptr)
    , m_RadioBombWeapon(nullptr)
    , m_VehicleToEnter(nullptr)
    , m_Mine(nullptr)
    , m_CloseHit(false)
    , m_FlyTime(0.0f)
    , m_BombTimer(0.0f)
    , m_PlacingRadioBomb(false)
    , m_HeldUp(false)
    , m_TakeCover(false)
    , m_RocketPace(false)
    , FireOrigin(0.0f, 1.6f, 0.0f)
    , m_FlySpeed(0.0f)
{
    Width = 1.0f;
    Length = 1.0f;
    Strength = 0;
    m_TurnRate = TurnRate;
    // Both limits are zero in line with IgnoreObstacle, which accepts no blocking tile of either
    // kind.
    m_StaticObstacleLimit = 0;
    m_BlockingObstacleLimit = 0;
    m_StateMachine->AddStateDescription(ZUS_MOVING, ZUS_DEMINE | ZUS_HELP | ZUS_BOMB | ZUS_ATTACKING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_ATTACKING, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_BOMB, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_HELP, ZUS_MOVING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_DEMINE, ZUS_MOVING, ZFSMP_AUTOMATIC);
    // The registered pointers lead into this object. A type written through this one reaches the
    // body without SetUnitType, so the write itself starts no animation.
    RegisterProperty("UnitType", 1, m_Animation.UnitTypeField());
    RegisterProperty("FireOrigin", 8, &FireOrigin);
    RegisterProperty("RocketPace", &m_RocketPace);
}

ZHumanEntity::~ZHumanEntity()
{
    ForgetMine();
    // Gives back the references that AddWeapon took for the two slots. The weapons in m_Weapons
    // got none there, so none is released here.
    if (m_RadioBombWeapon)
        m_RadioBombWeapon->Release();
    if (m_BombsWeapon)
        m_BombsWeapon->Release();
}

void ZHumanEntity::ForgetMine()
{
    if (m_Mine)
        m_Mine->Release();
    // Cleared after the release, so a second call does nothing.
    m_Mine = nullptr;
}

void ZHumanEntity::PropertyChanged(ZObjectProperty* property)
{
    // The property is recognised by the address of its value, the child list. A repeated notice
    // does no harm, because AddMesh refuses a mesh it already holds.
    if (property && property->GetPropertyValue() == &GetChildren()) {
        for (long i = 0; i < GetChildrenSize(); ++i) {
            ZNode* child = GetChild(static_cast<int>(i));
            if (child && child->IsAnimMesh())
                if (auto* mesh = dynamic_cast<ZMesh*>(child))
                    m_Animation.AddMesh(mesh);
        }
    }
    ZMovableEntity::PropertyChanged(property);
}

long ZHumanEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    if (m_InVehicle)
        return 0;
    return ZMovableEntity::Render(device, parent);
}

void ZHumanEntity::AddWeapon(ZWeaponEntity* weapon)
{
    if (!weapon)
        return;
    const char* name = weapon->GetName();
    ZWeaponEntity** slot = nullptr;
    // The name alone decides the slot. A second weapon for a filled slot is dropped without a
    // reference and does not reach the weapon list either.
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
    // Tested before the list grows, so adding the same weapon again neither switches it off nor
    // offers its mesh a second time.
    if (std::find(m_Weapons.begin(), m_Weapons.end(), weapon) != m_Weapons.end())
        return;
    m_Weapons.push_back(weapon);
    if (m_Weapons.size() == 2)
        weapon->ActivateWeapon(false);
    ZMesh* mesh = nullptr;
    // A rocket launcher names its mesh itself; for other weapons the first animated child is
    // taken. Either way one mesh at most joins the body, and only while one of its three places is
    // free.
    if (weapon->GetEntityID() == ENTID_ROCKETLAUNCHER) {
        if (auto* launcher = dynamic_cast<ZRocketLauncher*>(weapon)) {
            ZNode* launcherMesh = launcher->GetLauncherMesh();
            if (launcherMesh && launcherMesh->IsAnimMesh())
                mesh = dynamic_cast<ZMesh*>(launcherMesh);
        }
    } else {
        mesh = FirstAnimatedChild(weapon);
    }
    if (mesh)
        m_Animation.AddMesh(mesh);
}

void ZHumanEntity::ApplyModificator(ZENTITYMODIFICATOR kind)
{
    // The base class goes first because the modificator may move FireOrigin, and the weapons must
    // get the new point. The radio bomb is not told.
    ZMovableEntity::ApplyModificator(kind);
    for (ZWeaponEntity* weapon : m_Weapons)
        weapon->SetFirePosition(FireOrigin);
    if (m_BombsWeapon)
        m_BombsWeapon->SetFirePosition(FireOrigin);
}

bool ZHumanEntity::IsRocketLaunched()
{
    if (m_RadioBombPlaced && m_RadioBombWeapon)
        return true;
    if (m_BombsWeapon && m_BombsWeapon->IsRocketLaunched())
        return true;
    return ZMovableEntity::IsRocketLaunched();
}

uint32_t ZHumanEntity::GetCommands()
{
    uint32_t commands = ZMovableEntity::GetCommands();
    // Bits are only taken away here, so a command the base class does not offer stays absent.
    commands &= m_InVehicle ? ~static_cast<uint32_t>(ZUC_ENTER) : ~static_cast<uint32_t>(ZUC_EXIT);
    if (!m_RadioBombWeapon)
        commands &= ~static_cast<uint32_t>(ZUC_RADIOBOMB);
    return commands;
}

bool ZHumanEntity::IgnoreObstacle(int staticTiles, int blockingTiles, int)
{
    return staticTiles == 0 && blockingTiles == 0;
}

void ZHumanEntity::Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity*)
{
    // A way round asked for earlier is still being searched: asking again would restart that search and,
    // blocked step after blocked step, never let it finish. The soldier waits for the answer (or for the
    // search to be given up).
    if (IsSearchingPath())
        return;
    const ZVector3& forward = GetOrientation();
    // The sign tells on which side of the facing the wanted direction lies: facing +z and heading
    // for +x gives +1. It is opposite to the sign of the angle in GunFire.
    float side = forward.z * direction.x - forward.x * direction.z;
    // Straight ahead gives 0, which would make both sides equal to the value for back, so one side
    // is picked.
    if (side == 0.0f)
        side = 1.0f;
    const float other = -side;
    const float back = 0.0f;
    // Each point is tried only when the one before was refused: the side of the wanted direction,
    // the other side, then back. The base class is the last resort.
    if (InsertPoint(side, true, 3.0f) || InsertPoint(other, true, 3.0f) || InsertPoint(back, true, 3.0f))
        return;
    ZMovableEntity::Obstacle(next, direction, nullptr);
}

void ZHumanEntity::GunFire(float dt)
{
    ZWeaponEntity* weapon = nullptr;
    ZVector3* target = nullptr;
    // The bombs weapon comes first, but only while a bomb action runs and it has a target;
    // otherwise the first listed weapon with a target is used.
    if (m_BombTimer != 0.0f && m_BombsWeapon && (target = m_BombsWeapon->GetTargetPos()) != nullptr)
        weapon = m_BombsWeapon;
    for (size_t i = 0; !weapon && i < m_Weapons.size(); ++i)
        if ((target = m_Weapons[i]->GetTargetPos()) != nullptr)
            weapon = m_Weapons[i];
    if (!weapon)
        return;
    ZVector3 forward = GetOrientation();
    forward.y = 0.0f;
    forward.Normalize();
    ZVector3 toward = *target - GetPosition();
    toward.y = 0.0f;
    // A target straight above, below or at the same place has no direction on the ground. It
    // counts as faced, which also avoids normalising a zero vector.
    if (toward.x == 0.0f && toward.z == 0.0f) {
        weapon->SetTargetLocked(true);
        return;
    }
    toward.Normalize();
    const float dot = forward.x * toward.x + forward.z * toward.z;
    // 0.9999 is the cosine of about 0.8 degrees. Within that the soldier stops turning, so the
    // small rest of the angle remains.
    if (dot >= 0.9999f) {
        weapon->SetTargetLocked(true);
        return;
    }
    weapon->SetTargetLocked(false);
    // The whole way round (also for a target straight behind), limited to the turn rate.
    const float angle = std::atan2(forward.x * toward.z - forward.z * toward.x, dot);
    // At dt 0.1 the limit is 0.471 radians, or 27 degrees. A target 90 degrees aside takes three
    // full steps and one of 9 degrees, and the fifth call locks the weapon. dt must not be
    // negative, as std::clamp needs its bounds in order.
    const float limit = TurnRate * dt;
    const float turn = std::clamp(angle, -limit, limit);
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    // Facing +z with the target at +x, the angle is -pi/2; a step of -0.471 gives about (0.454, 0,
    // 0.891), turned towards +x. The height stays 0, so the soldier does not tilt.
    const ZVector3 turned(forward.x * c - forward.z * s, 0.0f, forward.z * c + forward.x * s);
    const ZVector3 position = GetPosition();
    SetPO(position, turned);
}
