/*
 * Flies a rocket that hangs on its launcher as a child weapon until it is fired. Launch stores the
 * local matrix and switches to a world one; each Update then calls Move until the ground, an
 * occupant, the aim or the life time leads to Explode, which reports the hit, leaves decals and
 * puts the local matrix back. m_Launched and m_Present tell a waiting, a flying and a spent rocket
 * apart. m_Flight is the aim in flight, kept apart from the weapon's m_Target.
 */
#include "units/ZRocketEntity.h"

#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZFloatToInt.h"
#include "render/ZParticleSystem.h"
#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"
#include "world/ZDynamicMap.h"
#include "world/ZDynamicMapTile.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cmath>

namespace {
// Compared with a squared distance, so 9 means within 3 units of the aim.
constexpr float ArrivalDistance2 = 9.0f;
// Taken off once per update: a bomb resting at speed 8 goes to 7.5, then 7, and reaches the floor
// of 0.2 at the sixteenth update.
constexpr float RestingSpeedLoss = 0.5f;
constexpr float RestingSpeedFloor = 0.2f;

float Dot(const ZVector3& a, const ZVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The top of an occupant: its height plus the height of its bounding box.
float TopOf(ZEntity& occupant)
{
    float height = 0.0f;
    // For an occupant without an axis-aligned box the top is simply its own height.
    if (const auto* box = dynamic_cast<const ZBoundAABB*>(occupant.GetBoundingVolume()))
        height = box->CornerMax(false).y - box->CornerMin(false).y;
    return occupant.GetPosition().y + std::fabs(height);
}
} // namespace

ZRocketEntity::ZRocketEntity()
    : ShowBlast(true)
    , m_Launched(0)
    , Guided(false)
    , m_Present(1)
    , m_LifeTime(20.0f)
    , Correction(0.3f)
    , MaxSpeed(8.0f)
    , Acceleration(2.0f)
    , m_Speed(0.0f)
    , MaxLifeTime(10.0f)
    , TimeBomb(false)
    , m_Resting(0)
    , m_Trail(nullptr)
    , m_ScorchTexture(nullptr)
    , m_BlastTexture(nullptr)
{
    RegisterRocketProperties();
}

ZRocketEntity::~ZRocketEntity()
{
    // Only the textures are held by reference here; m_Trail merely points at a child and is not
    // released.
    if (m_ScorchTexture)
        m_ScorchTexture->Release();
    if (m_BlastTexture)
        m_BlastTexture->Release();
}

void ZRocketEntity::RegisterRocketProperties()
{
    RegisterProperty("ShowBlast", &ShowBlast);
    RegisterProperty("Guided", &Guided);
    RegisterProperty("Correction", &Correction);
    RegisterProperty("MaxSpeed", &MaxSpeed);
    RegisterProperty("Acceleration", &Acceleration);
    RegisterProperty("MaxLifeTime", &MaxLifeTime);
    RegisterProperty("TimeBomb", &TimeBomb);
}

ZRocketEntity& ZRocketEntity::operator=(ZRocketEntity& other)
{
    // Neither the trail nor the textures are copied here, so the destructor releases only
    // references this rocket fetched itself.
    ZObject::operator=(other);
    return *this;
}

void ZRocketEntity::InitTextures()
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // A texture already held is kept, so a repeated call does not lose a reference.
    if (!m_ScorchTexture)
        m_ScorchTexture = farm.GetObjectA(ZCLSID_TEXTURE, "Terrain/decal.dds");
    if (!m_BlastTexture)
        m_BlastTexture = farm.GetObjectA(ZCLSID_TEXTURE, "Terrain/blast.dds");
}

ZWeaponEntity* ZRocketEntity::GetLauncher() const
{
    return dynamic_cast<ZWeaponEntity*>(GetParent());
}

ZEntity* ZRocketEntity::GetLauncherHolder() const
{
    // Two steps up the tree: the rocket's parent is the weapon and that weapon's parent is the
    // holder. Either may be missing, which gives null.
    ZWeaponEntity* launcher = GetLauncher();
    return launcher ? dynamic_cast<ZEntity*>(launcher->GetParent()) : nullptr;
}

bool ZRocketEntity::SetTarget(_ZEUnitCommandData* order, bool ordered)
{
    // In flight the aim is taken from m_Target as it stands before the base class receives the new
    // order. On the launcher the order itself becomes the aim, and a null order clears it.
    if (m_Launched)
        m_Flight = m_Target;
    else
        m_Flight = order ? *order : _ZEUnitCommandData();
    return ZWeaponEntity::SetTarget(order, ordered);
}

void ZRocketEntity::SetFirePosition(ZVector3& point)
{
    // In flight the current matrix is the world pose, so the new mounting point goes into the
    // translation of the stored local matrix and takes effect when Explode restores it.
    if (m_Launched) {
        m_LaunchMatrix.m[12] = point.x;
        m_LaunchMatrix.m[13] = point.y;
        m_LaunchMatrix.m[14] = point.z;
    } else {
        SetPosition(point);
    }
}

long ZRocketEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    // A waiting rocket is not drawn on a dead launcher or when its holder is a human.
    if (!m_Launched) {
        ZWeaponEntity* launcher = GetLauncher();
        if (launcher && launcher->IsDead())
            return 0;
        const ZEntity* holder = GetLauncherHolder();
        if (holder && holder->GetEntityID() == ENTID_HUMAN)
            return 0;
    }
    // The matrix is already in world space here, so the parent's is left out; applying it would
    // move the children twice.
    if (m_Launched) {
        for (size_t i = 0; i < m_Children.size(); ++i)
            if (ZObject* child = m_Children[i])
                child->Render(device, &m_Transformation);
        return 0;
    }
    // A spent rocket is hidden, but its children of class id 20 are still drawn at the mounting
    // point.
    if (!m_Present) {
        ZMatrix4 world = parent ? *parent * m_Transformation : m_Transformation;
        for (size_t i = 0; i < m_Children.size(); ++i)
            if (ZObject* child = m_Children[i]; child && child->GetClassID() == 20)
                child->Render(device, &world);
        return 0;
    }
    return ZWeaponEntity::Render(device, parent);
}

bool ZRocketEntity::Launch(ZMatrix4* world)
{
    // A spent rocket or one in flight cannot be fired; a second launch would overwrite the stored
    // local matrix with a world one.
    if (!m_Present || m_Launched)
        return false;
    // Must be stored before the next step turns the matrix into a world one.
    m_LaunchMatrix = m_Transformation;
    if (world)
        m_Transformation = *world * m_Transformation;
    m_LifeTime = MaxLifeTime;
    // The target's position is taken once, at launch. Move reads only this position, so it does
    // not follow a target that moves on.
    if (m_Flight.Target) {
        m_Flight.Position = m_Flight.Target->GetPosition();
        CalcTargetPos(m_Flight.Position, 0.0f);
    }
    m_Launched = 1;
    m_Resting = 0;
    m_Speed = 0.0f;
    // The first particle system among the children serves as the trail and is remembered for later
    // launches.
    if (!m_Trail) {
        for (long i = 0; i < GetChildrenSize() && !m_Trail; ++i)
            m_Trail = dynamic_cast<ZParticleSystem*>(GetChild(static_cast<int>(i)));
    }
    if (auto* trail = dynamic_cast<ZParticleSystem*>(m_Trail))
        trail->Play(true);
    m_CurrentState = StateFlying;
    return true;
}

uint32_t ZRocketEntity::Update(float dt, ZMatrix4* world)
{
    if (!m_Launched) {
        ZWeaponEntity* launcher = GetLauncher();
        if (launcher && launcher->IsDead())
            return 0;
        return ZWeaponEntity::Update(dt, world);
    }
    if (MaxSpeed > 0.0f)
        Move(dt);
    // Move may have ended the flight, hence the second test of m_Launched. A MaxLifeTime of 0
    // switches the timer off.
    if (m_Launched && MaxLifeTime > 0.0f) {
        m_LifeTime -= dt;
        if (m_LifeTime < 0.0f) {
            m_CurrentState = 0;
            Explode();
        }
    }
    // No parent matrix for a rocket in flight, as its own is already the world pose.
    return ZWeaponEntity::Update(dt, nullptr);
}

// Sets the speed, steers, takes the step and then tests ground, occupant, arrival and range in
// that order. Each Explode is followed by a return, because the local matrix is back by then and
// the position computed here no longer applies. A time bomb only bounces or comes to rest here;
// the life timer in Update sets it off.
void ZRocketEntity::Move(float dt)
{
    // Speed changes per update, not per second.
    if (m_Resting)
        m_Speed = std::max(RestingSpeedFloor, m_Speed - RestingSpeedLoss);
    else
        m_Speed = std::min(MaxSpeed, m_Speed + Acceleration);

    ZVector3 position = GetPosition();
    ZVector3 forward(m_Transformation.Get(0, 2), m_Transformation.Get(1, 2), m_Transformation.Get(2, 2));
    forward.Normalize();
    // Steering waits for full speed: with the default values the speed runs 2, 4, 6, 8, so it
    // starts in the fourth update. The exact comparison works because std::min returns MaxSpeed
    // itself once it is reached.
    if (m_Speed == MaxSpeed && !m_Resting) {
        ZVector3 wanted = m_Flight.Position - position;
        if (!Guided) {
            // Only the climb is corrected: the heading stays.
            const float dx = m_Flight.Position.x - position.x;
            const float dz = m_Flight.Position.z - position.z;
            const float flat = std::sqrt(dx * dx + dz * dz);
            // With forward (0.6, 0, 0.8) and an aim 10 away on the flat and 5 lower, wanted
            // becomes (6, -5, 8) before normalizing.
            wanted.x = forward.x * flat;
            wanted.z = forward.z * flat;
        }
        wanted.Normalize();
        // Within about 3.6 degrees of the wanted direction the heading is left alone. Beyond that,
        // a dt of 0.04 and a Correction of 0.3 turn it by 0.012 radians, about 0.7 degrees.
        if (Dot(forward, wanted) < 0.998f) {
            // Turn the forward axis about forward x wanted by dt x Correction, even past the wanted
            // direction; the other two axes are rebuilt around it, so the matrix stays a rotation.
            const float angle = dt * Correction;
            ZVector3 axis = forward.Cross(wanted);
            if (axis.LengthSquared() < 1e-12f) // straight away from the aim: any turn axis will do
                axis = forward.Cross(std::fabs(forward.y) < 0.9f ? ZVector3(0.0f, 1.0f, 0.0f)
                                                                 : ZVector3(1.0f, 0.0f, 0.0f));
            axis.Normalize();
            // Lies at right angles to forward and on the side of wanted, so mixing the two by sine
            // and cosine turns forward towards the aim.
            const ZVector3 side = axis.Cross(forward);
            forward = side * std::sin(angle) + forward * std::cos(angle);
            forward.Normalize();
            SetHeading(forward);
        }
    }
    const ZVector3 step = forward * (dt * m_Speed);
    position = position + step;
    SetPosition(position);

    ZUnitServices& services = ZUnitServices::Get();
    const float ground = services.GetGroundHeight(position.x, position.z);
    if (position.y <= ground) {
        if (TimeBomb) {
            // Lifted back onto the surface, so the tests below work with the corrected position.
            position.y = ground;
            SetPosition(position);
            m_Resting = 1;
        } else {
            Explode();
            return;
        }
    }

    if (ZDynamicMap* map = services.GetDynamicMap(false)) {
        const long x = RoundToInt(position.x);
        const long z = RoundToInt(position.z);
        // Rounding can give a tile outside the map, so the bounds are checked before the tile is
        // read.
        if (x >= 0 && z >= 0 && x < map->GetWidth() && z < map->GetHeight()) {
            const ZDynamicMapTile& tile = map->GetTile(x, z);
            ZEntity* occupant = ZDynamicMapTile::PlayerOf(tile.GetWord()) != 0 ? tile.GetOccupant() : nullptr;
            // The launcher's holder is left out, or the rocket could go off against the unit that
            // fired it. Height counts as well: over an occupant at 20 with a box 3 high, a rocket
            // at 24 flies on.
            if (occupant && occupant != GetLauncherHolder() && !occupant->GetBulletPass() &&
                TopOf(*occupant) > position.y) {
                if (TimeBomb) {
                    // The bomb bounces off: back by this update's horizontal step, down onto the ground.
                    position.x -= step.x;
                    position.z -= step.z;
                    position.y = services.GetGroundHeight(position.x, position.z);
                    SetPosition(position);
                } else {
                    Explode();
                    return;
                }
            }
        }
    }

    // Measured in all three dimensions and from the position after a bounce.
    const ZVector3 d = m_Flight.Position - position;
    if (Dot(d, d) < ArrivalDistance2) {
        if (TimeBomb) {
            m_Resting = 1;
        } else {
            Explode();
            return;
        }
    }
    if (TimeBomb) {
        if (ZEntity* holder = GetLauncherHolder()) {
            const ZVector3 away = position - holder->GetPosition();
            // Both sides are squared, which saves the root. Without a holder there is nothing to
            // measure from and the bomb flies on.
            if (Dot(away, away) > Range.y * Range.y)
                m_Resting = 1;
        }
    }
}

void ZRocketEntity::SetHeading(const ZVector3& forward)
{
    // For a unit vector this is the squared sine of its angle to the vertical. Closer than about
    // 0.0001 radians the cross product is too short to give a side axis, so the axes are built by
    // hand below.
    if (ZVector3(0.0f, 1.0f, 0.0f).Cross(forward).LengthSquared() > 1e-8f) {
        SetOrientation(forward);
        return;
    }
    ZVector3 side(m_Transformation.Get(0), m_Transformation.Get(1), m_Transformation.Get(2));
    // Taking away the part along forward leaves the old side axis at right angles to it, so the
    // rocket does not suddenly roll.
    side = side - forward * Dot(side, forward);
    // The old side axis pointed along the heading itself; the x axis is at right angles to a
    // vertical one.
    if (side.LengthSquared() < 1e-12f)
        side = ZVector3(1.0f, 0.0f, 0.0f);
    side.Normalize();
    const ZVector3 up = forward.Cross(side).Normalized();
    const ZVector3 axes[3] = {side, up, forward};
    for (int a = 0; a < 3; ++a) {
        // Each axis fills three of four consecutive elements, so the fourth ones and the
        // translation stay as they are.
        m_Transformation.Set(4 * a + 0, axes[a].x);
        m_Transformation.Set(4 * a + 1, axes[a].y);
        m_Transformation.Set(4 * a + 2, axes[a].z);
    }
}

void ZRocketEntity::Explode()
{
    // A rocket not in flight has nothing to end, so a repeated call sends no second report.
    if (!m_Launched)
        return;
    m_Launched = 0;
    m_Present = 0;
    m_Resting = 0;
    m_Speed = 0.0f;
    m_LifeTime = 0.0f;
    ZUnitServices& services = ZUnitServices::Get();
    // Read while the matrix is still the world pose; after the restore below it would be the
    // mounting point.
    const ZVector3 at = GetPosition();
    ZWeaponEntity* launcher = GetLauncher();
    ZEntity* holder = GetLauncherHolder();
    // The report goes to the holder under the launcher's object id, so a rocket lacking either
    // sends none.
    if (launcher && holder) {
        _ZEUnitCommandData record(nullptr, at);
        services.PostHitReport(holder, launcher->GetObjID(), record, 0.0f);
    }
    // Every particle child is stopped, not just the one in m_Trail.
    for (long i = 0; i < GetChildrenSize(); ++i) {
        if (auto* system = dynamic_cast<ZParticleSystem*>(GetChild(static_cast<int>(i))))
            system->Stop();
    }
    if (ShowBlast) {
        const float h = at.y - services.GetGroundHeight(at.x, at.z);
        if (h >= 0.0f && h < 3.0f) {
            // The mark shrinks with height: at 0.5 above the ground both decals get 2.5, at 2
            // there is only the scorch with 1.
            services.AddDecal(at.x, at.z, 3.0f - h, m_ScorchTexture, 23000, false);
            if (h < 1.0f)
                services.AddDecal(at.x, at.z, (1.0f - h) * 5.0f, m_BlastTexture, 350, true);
        }
    }
    // The weapon's order becomes the aim again, and the rocket returns to its launcher with any
    // mounting point set during the flight.
    m_Flight = m_Target;
    m_Transformation = m_LaunchMatrix;
}
