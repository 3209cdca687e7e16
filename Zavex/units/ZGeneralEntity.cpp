/*
 * Drives a map object whose look changes with damage and which can topple. TransitionEntities
 * holds one look per damage state, and m_StateEntity points at the current one, which supplies
 * drawing, bounds and size. Update changes the look as Health crosses the thresholds and carries
 * out a fall that HandleMessage started on ZUM_DESTROYED. Size and orientation follow
 * m_StateEntity and m_Fallen, so a new damage look or the end of a fall is set between PopFromMap
 * and PushOnMap.
 */
#include "units/ZGeneralEntity.h"

#include "core/ZBoundAABB.h"
#include "core/ZMatrix4.h"
#include "core/ZMessagePacket.h"
#include "render/ZParticleSystem.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"
#include "world/ZDynamicMap.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cstdio>

ZGeneralEntity::ZGeneralEntity()
    : m_IsWater(false)
    , NumberOfStates(0)
    , m_CurrentDamageState(0)
    , m_FallSpeed(2.0f)
    , m_Falling(false)
    , m_Fallen(false)
    , IsWall(false)
    , FallEntity(nullptr)
    , FallEffect(nullptr)
    , m_StateEntity(nullptr)
    , m_LastEffect(nullptr)
    , TransitionValues{}
{
    Width = 1.0f;
    Length = 1.0f;
    Strength = 100;
    RegisterProperties();
}

ZGeneralEntity& ZGeneralEntity::operator=(ZGeneralEntity& other)
{
    if (this != &other) {
        ZEntity::operator=(other);
        m_IsWater = other.m_IsWater;
        NumberOfStates = other.NumberOfStates;
        m_CurrentDamageState = other.m_CurrentDamageState;
        m_FallSpeed = other.m_FallSpeed;
        m_Falling = other.m_Falling;
        m_Fallen = other.m_Fallen;
        IsWall = other.IsWall;
        m_LookAt = other.m_LookAt;
        m_StateEntity = other.m_StateEntity;
        m_LastEffect = other.m_LastEffect;
        std::copy(std::begin(other.TransitionValues), std::end(other.TransitionValues), TransitionValues);
    }
    return *this;
}

// m_StateEntity and m_LastEffect are not released, as no reference was taken when they were set.
ZGeneralEntity::~ZGeneralEntity()
{
    for (ZObjectArray* list : {&TransitionEntities, &TransitionEffects}) {
        ZObjectArray objects;
        objects.swap(*list);
        for (ZObject* object : objects) {
            if (object)
                object->Release();
        }
    }
    if (FallEffect)
        FallEffect->Release();
    if (FallEntity)
        FallEntity->Release();
}

void ZGeneralEntity::RegisterProperties()
{
    RegisterProperty("NumberOfStates", &NumberOfStates);
    RegisterProperty("TransitionEffects", ZTCLSID_COLLECTION | ZCLSID_PARTICLE_SYSTEM, &TransitionEffects);
    RegisterProperty("TransitionEntities", ZTCLSID_COLLECTION | ZCLSID_ENTITY, &TransitionEntities);
    RegisterProperty("FallEffect", ZCLSID_PARTICLE_SYSTEM, &FallEffect);
    RegisterProperty("FallEntity", ZCLSID_ENTITY, &FallEntity);
    RegisterProperty("IsWall", &IsWall);
    for (int i = 0; i < TransitionValueCount; ++i) {
        char name[32];
        // Names count from 1: TransitionValues[0] is registered as TransitionValues1.
        std::snprintf(name, sizeof(name), "TransitionValues%d", i + 1);
        RegisterProperty(name, &TransitionValues[i]);
    }
}

// Picks the look on first use, so callers need no set-up step. A missing entry or an index past
// the end leaves m_StateEntity null and lets bullets through; the next call tries again.
void ZGeneralEntity::CheckCurrentState()
{
    if (TransitionEntities.empty() || m_StateEntity)
        return;
    ZObject* entry =
        m_CurrentDamageState < TransitionEntities.size() ? TransitionEntities[m_CurrentDamageState] : nullptr;
    auto* stateEntity = dynamic_cast<ZEntity*>(entry);
    if (stateEntity) {
        m_StateEntity = stateEntity;
        BulletPass = stateEntity->GetBulletPass();
    } else {
        BulletPass = true;
    }
}

long ZGeneralEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    CheckCurrentState();
    if (!m_StateEntity)
        return 0;
    if (parent) {
        ZMatrix4 world = *parent * m_Transformation;
        m_StateEntity->Render(device, &world);
    } else {
        m_StateEntity->Render(device, &m_Transformation);
    }
    return 0;
}

bool ZGeneralEntity::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    if (packet->Message.Type != ZUM_DESTROYED)
        return true;
    const uint32_t runOver = packet->Message.Param1;
    _ZEUnitCommandData record;
    const bool hasRecord = packet->GetData(record);

    // In state 0 a non-zero Param1 swaps in the fall look at once, even if CanFall is false.
    if (m_CurrentDamageState == 0 && runOver != 0 && FallEntity && FallEntity != m_StateEntity) {
        PopFromMap();
        StartFall();
        if (!m_Dead)
            PushOnMap();
    }
    if (!CanFall) {
        if (runOver != 0 || Health == 0)
            m_Dead = true;
    } else if (!m_Fallen) {
        // Testing m_Falling lets just the first message start the fall, so a repeat cannot flip
        // the speed again. Without a record and target no fall starts.
        if (hasRecord && record.Target && !m_Falling) {
            if (!IsWall) {
                if (runOver != 0) {
                    SetLookAt(GetPosition() + record.Target->GetOrientation());
                } else {
                    // Starting from 2, a hit without Param1 turns the speed to -2, and flag 0x20
                    // on the target turns it back to 2. A wall keeps its facing, and only the flag
                    // can reverse it.
                    SetLookAt(record.Position);
                    m_FallSpeed = -m_FallSpeed;
                }
            }
            m_Falling = true;
            if (record.Target->IsFlagSet(0x20))
                m_FallSpeed = -m_FallSpeed;
        }
    } else if (Health == 0) {
        // An object that can fall dies on a message that arrives after it is down, not on the one
        // that fells it.
        m_Dead = true;
    }
    return true;
}

uint32_t ZGeneralEntity::Update(float dt, ZMatrix4* parent)
{
    if (m_Falling && !m_Fallen) {
        if (m_Transformation.Get(5) > 0.1f) {
            Rotate(ZVector3(0.0f, 0.0f, -m_FallSpeed * dt));
        } else {
            PopFromMap();
            // m_Fallen changes while off the map, because GetLength and GetOrientation depend on
            // it.
            m_Falling = false;
            m_Fallen = true;
            PushOnMap();
            SetEffects(false);
        }
        if (m_StateEntity)
            m_StateEntity->Update(dt, parent);
        return 0;
    }

    CheckCurrentState();
    uint32_t state = 0;
    // Counts the leading thresholds above Health: with 75, 50, 25 and Health 40 the state is 2.
    // The scan stops at the first one not above it, so the values must descend.
    while (state < static_cast<uint32_t>(TransitionValueCount) &&
           static_cast<uint32_t>(Health) < static_cast<uint32_t>(TransitionValues[state]))
        ++state;
    // A negative count is taken as 0; converted directly it would become a huge limit.
    const uint32_t states = static_cast<uint32_t>(std::max(NumberOfStates, 0));
    if (state > states)
        state = states > 0 ? states - 1 : 0;

    // The state only rises here, so a repaired object keeps its damaged look.
    if (m_CurrentDamageState < state) {
        SetEffects(false);
        PopFromMap();
        m_CurrentDamageState = state;
        auto* next = state < TransitionEntities.size() ? dynamic_cast<ZEntity*>(TransitionEntities[state]) : nullptr;
        if (next) {
            m_StateEntity = next;
            BulletPass = next->GetBulletPass();
            Strength = static_cast<uint32_t>(next->GetStrength());
        } else {
            // Nothing left standing: no look, no cover, no obstacle.
            m_StateEntity = nullptr;
            BulletPass = true;
            Strength = 0;
        }
        // State 0 has no transition leading to it, so the effect for state 1 is entry 0.
        if (state > 0 && TransitionEffects.size() >= state)
            m_LastEffect = TransitionEffects[state - 1];
        PushOnMap();
        if (m_LastEffect)
            ZUnitServices::Get().FireEffect(m_LastEffect, GetPosition());
        SetEffects(true);
    }
    if (m_StateEntity && !m_Fallen)
        m_StateEntity->Update(dt, parent);
    return 0;
}

void ZGeneralEntity::SetEffects(bool play)
{
    if (!m_StateEntity)
        return;
    for (long i = 0; i < m_StateEntity->GetChildrenSize(); ++i) {
        auto* system = dynamic_cast<ZParticleSystem*>(m_StateEntity->GetChild(static_cast<int>(i)));
        if (!system)
            continue;
        if (!play) {
            if (system->GetState() != ZPS_STOPPED)
                system->Stop();
        } else if (system->GetState() != ZPS_PLAYING) {
            // Each start shifts the system by this object's position; the state test above
            // prevents a second shift while it plays.
            system->SetPosition(system->GetPosition() + GetPosition());
            system->Play(true);
        }
    }
}

void ZGeneralEntity::StartFall()
{
    if (m_CurrentDamageState == 0 && FallEntity && FallEntity != m_StateEntity) {
        if (auto* fallen = dynamic_cast<ZEntity*>(FallEntity))
            m_StateEntity = fallen;
    }
    if (FallEffect && FallEffect != m_LastEffect) {
        // Leaving state 0 keeps HandleMessage from swapping in the fall look again, and Update
        // then acts from state 2 on.
        ++m_CurrentDamageState;
        m_LastEffect = FallEffect;
        ZUnitServices::Get().FireEffect(FallEffect, GetPosition());
    }
}

// Does nothing while there is no map. Call it before m_StateEntity or m_Fallen changes, while
// GetWidth and GetLength still give the old size.
void ZGeneralEntity::PopFromMap()
{
    if (ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(false))
        map->Pop(*this, nullptr);
}

void ZGeneralEntity::PushOnMap()
{
    if (ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(false))
        map->Push(this);
}

// After a fall axis 1 takes the place of axis 2. The reference leads into the transformation, so
// writing to it changes the matrix.
ZVector3& ZGeneralEntity::GetOrientation()
{
    return m_Transformation.AsVector3(m_Fallen ? 1 : 2);
}

ZBoundVolume* ZGeneralEntity::GetBoundingVolume()
{
    CheckCurrentState();
    return m_StateEntity ? m_StateEntity->GetBoundingVolume() : nullptr;
}

void ZGeneralEntity::AdjustBoundVolume() {}

// Reads m_StateEntity without a test, so callers must have checked it. A look without an
// axis-aligned box measures 0.
float ZGeneralEntity::Extent(int axis)
{
    auto* box = dynamic_cast<ZBoundAABB*>(m_StateEntity->GetBoundingVolume());
    if (!box)
        return 0.0f;
    const ZVector3 low = box->CornerMin(false);
    const ZVector3 high = box->CornerMax(false);
    return axis == 0 ? high.x - low.x : axis == 1 ? high.y - low.y : high.z - low.z;
}

float ZGeneralEntity::GetWidth()
{
    CheckCurrentState();
    if (!m_StateEntity)
        return Width;
    switch (Rasterization) {
    case 0:
        return 0.0f;
    case 1:
        return 1.0f;
    case 2:
        return std::max(Extent(0), 1.0f);
    default:
        return Width;
    }
}

float ZGeneralEntity::GetLength()
{
    CheckCurrentState();
    if (!m_StateEntity)
        return Length;
    switch (Rasterization) {
    case 0:
        return 0.0f;
    case 1:
        return 1.0f;
    case 2:
        // Once down, the height lies along the ground: a look 6 high and 0.5 deep has length 1
        // standing and 6 fallen.
        return m_Fallen ? Extent(1) : std::max(Extent(2), 1.0f);
    default:
        return Length;
    }
}
