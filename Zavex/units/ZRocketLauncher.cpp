/*
 * Runs a magazine of rockets on a carrier: loaded properties supply the mesh and resting places,
 * Update builds the rockets when there are none, and SetTarget hands them their orders. Update
 * decides when a shot is due and calls Launch, which picks the rocket from the number of rounds
 * left. m_Ammunition and m_Reloading link the two: Launch counts down and starts the reload, and
 * Update holds back shots until AdvanceReload has finished it. The rocket list must stay in build
 * order, because Launch derives its index from the round count.
 */
#include "units/ZRocketLauncher.h"

#include "core/ZClassIds.h"
#include "core/ZObjectProperty.h"
#include "core/ZPositionObject.h"
#include "core/ZStringConvert.h"
#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {
// The list is moved aside first, so code run by a Release finds the member already empty and not
// half released.
void ReleaseAll(ZObjectArray& objects)
{
    ZObjectArray held;
    held.swap(objects);
    for (ZObject* object : held)
        if (object)
            object->Release();
}
} // namespace

ZRocketLauncher::ZRocketLauncher()
    : Orientation(0.0f, 0.0f, 1.0f)
{
    // The addresses registered here are also the keys by which PropertyChanged recognises a
    // property, so both must name the same members.
    RegisterProperty("Orientation", &Orientation);
    RegisterProperty("LauncherMesh", ZTCLSID_COLLECTION | ZCLSID_MESH, &m_LauncherMesh);
    RegisterProperty("RocketOrigins", ZTCLSID_COLLECTION | ZCLSID_POSITION_OBJECT, &m_RocketOrigins);
}

ZRocketLauncher::~ZRocketLauncher()
{
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Release();
    ReleaseAll(m_LauncherMesh);
    ReleaseAll(m_RocketOrigins);
}

// Finds out what changed by comparing the address of the value with the launcher's own members. A
// null property matches none of them and goes straight to the base class.
void ZRocketLauncher::PropertyChanged(ZObjectProperty* property)
{
    void* value = property ? property->GetPropertyValue() : nullptr;
    if (value == &Orientation) {
        SetOrientation(Orientation);
    } else if (value == &m_LauncherMesh) {
        for (ZObject* object : m_LauncherMesh)
            if (auto* mesh = dynamic_cast<ZNode*>(object))
                mesh->ReParent(this);
    } else if (value == &m_RocketOrigins) {
        // Each element is named by its vector text, so the launcher saves its origins as it read them.
        for (ZObject* object : m_RocketOrigins) {
            if (auto* origin = dynamic_cast<ZPositionObject*>(object)) {
                origin->SetName(ZVector32String(origin->GetPosition()).c_str());
            }
        }
    }
    ZRocketEntity::PropertyChanged(property);
}

// Builds a position object from the vector text. The reference from its creation belongs to
// m_RocketOrigins and is given back in the destructor.
void ZRocketLauncher::InsertObject(const char* propertyName, const char* objectName, char* nameOut)
{
    if (!propertyName || std::strcmp(propertyName, "RocketOrigins") != 0) {
        ZRocketEntity::InsertObject(propertyName, objectName, nameOut);
        return;
    }
    if (!objectName)
        return;
    auto* origin = new ZPositionObject();
    ZVector3 position;
    ZString2Vector3(position, objectName);
    origin->SetPosition(position);
    m_RocketOrigins.push_back(origin);
    if (nameOut)
        ZCopyName(nameOut, objectName);
    // Runs the same handling as a loaded property, which names the new origin and renames the
    // earlier ones from their positions.
    PropertyChanged(GetProperty("RocketOrigins"));
}

ZNode* ZRocketLauncher::GetLauncherMesh() const
{
    return m_LauncherMesh.empty() ? nullptr : dynamic_cast<ZNode*>(m_LauncherMesh.front());
}

ZRocketEntity* ZRocketLauncher::GetRocket(long i) const
{
    return i >= 0 && i < GetRocketCount() ? m_Rockets[static_cast<size_t>(i)] : nullptr;
}

// Drops the present rockets, including those in flight, and builds one per round. The settings are
// copied before the individual values are set, so the copy cannot overwrite a rocket's own
// rotation speed or resting place.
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
        if (static_cast<size_t>(i) < m_RocketOrigins.size())
            if (auto* origin = dynamic_cast<ZPositionObject*>(m_RocketOrigins[static_cast<size_t>(i)]))
                rocket->SetPosition(origin->GetPosition());
        // The rocket sits on the launcher: its node parent, kept in the launcher's own list.
        rocket->ZNode::ReParent(this);
        m_Rockets.push_back(rocket);
    }
}

// Calls the weapon's version directly, passing over the rocket's rule that a flight in progress
// keeps its aim, since the launcher itself does not fly. While no rockets are built the answer is
// false, even though the weapon part has received the order.
bool ZRocketLauncher::SetTarget(_ZEUnitCommandData* order, bool ordered)
{
    ZWeaponEntity::SetTarget(order, ordered);
    bool taken = false;
    // The call stands left of the || so that it runs for each rocket; the other way round, the
    // first acceptance would cut off the rest.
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

// A resting rocket reports its place relative to the launcher, a flying one its place in the
// world. On false, position is left untouched.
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
    // Works on a copy, so refreshing and adjusting the aim point leaves the stored target as it
    // was.
    _ZEUnitCommandData order = m_Target;
    if (order.Target)
        order.Position = order.Target->GetPosition();
    CalcTargetPos(order.Position, 0.0f);
    // Rockets leave in list order: with Ammunition 4, rounds left of 4, 3, 2 and 1 give indices 0,
    // 1, 2 and 3. Without a rocket at the index, no round is spent.
    ZRocketEntity* rocket = GetRocket(Ammunition - m_Ammunition);
    if (!rocket)
        return false;
    // The order must come before the launch, because a rocket in flight keeps the aim it has.
    rocket->SetTarget(&order, true);
    const bool launched = rocket->Launch(&launcherWorld);
    // The round counts as spent whatever the rocket answered, so the next call moves on to the
    // next index.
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
    // Rockets are updated before the dead check, so those already in flight finish their course
    // after the launcher is lost.
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Update(dt, &launcherWorld);
    if (m_Dead)
        return 0;
    for (ZObject* mesh : m_LauncherMesh)
        if (mesh)
            mesh->Update(dt, &launcherWorld);

    // No launch until the magazine is full again; then every rocket is on the launcher again.
    switch (AdvanceReload(dt)) {
    case ReloadStep::Filling:
        return 1;
    case ReloadStep::Finished:
        for (ZRocketEntity* rocket : m_Rockets)
            rocket->SetVisible(true);
        break;
    case ReloadStep::Ready:
        break;
    }

    ZEntity* holder = GetHolder();
    if (holder && holder->IsDead())
        m_Dead = true;
    // Built here and not in the constructor, because the round count and the origins arrive later
    // as properties.
    if (m_Rockets.empty())
        SetupRockets();

    // The clock stands still during a reload, as Filling returns above. It restarts from zero
    // whether or not a shot follows: with FireRate 0.5 and steps of 0.2, a shot comes due at 0.6
    // and the extra 0.1 is dropped.
    m_ShotClock += dt;
    if (m_ShotClock > FireRate) {
        m_ShotClock = 0.0f;
        if (m_HasTarget && m_TargetLocked && m_Aimed && !m_Rockets.empty()) {
            if (ZVector3* target = GetTargetPos()) {
                const ZVector3 from = launcherWorld.GetTranslateVector();
                // A launcher on an aircraft skips the line-of-sight test.
                const bool visible = (holder && holder->GetEntityID() == ENTID_AIR) ||
                                     ZUnitServices::Get().IsLineFree(from, *target, nullptr);
                m_TargetVisible = visible ? 1 : 0;
                if (visible) {
                    const ZVector3 d = *target - from;
                    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                    // Both limits are exclusive: with Range 5 to 40, a target at exactly 5 or 40
                    // is out of range.
                    if (Range.x < distance && distance < Range.y) {
                        m_InRange = 1;
                        // Passes the holder's matrix, not launcherWorld, because Launch applies
                        // m_Transformation itself and would otherwise apply it twice.
                        Launch(world);
                    } else {
                        m_InRange = 0;
                    }
                }
            }
        }
    }
    // Clearing goes through SetTarget, so resting rockets are told as well. A target that is
    // merely disabled is kept when m_KeepDisabledTarget is set.
    if (m_Target.Target && (m_Target.Target->IsDead() || (!m_KeepDisabledTarget && m_Target.Target->IsDisabled())))
        SetTarget(nullptr, true);
    return 1;
}

long ZRocketLauncher::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    if (!m_Active)
        return 0;
    ZMatrix4 launcherWorld = parent ? *parent * m_Transformation : m_Transformation;
    for (ZRocketEntity* rocket : m_Rockets)
        rocket->Render(device, &launcherWorld);
    const ZEntity* holder = GetHolder();
    ZMatrix4* meshMatrix = holder && holder->GetEntityID() == ENTID_HUMAN ? parent : &launcherWorld;
    for (ZObject* mesh : m_LauncherMesh)
        if (mesh)
            mesh->Render(device, meshMatrix);
    return 0;
}
