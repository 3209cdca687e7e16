#include "units/ZGeneralEntity.h"

#include "core/ZBoundAABB.h"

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
    RegisterProperty("NumberOfStates", 1, &NumberOfStates);
    RegisterProperty("TransitionEffects", 276, &TransitionEffects);
    RegisterProperty("TransitionEntities", 278, &TransitionEntities);
    RegisterProperty("FallEffect", 20, &FallEffect);
    RegisterProperty("FallEntity", 22, &FallEntity);
    RegisterProperty("IsWall", 4, &IsWall);
    for (int i = 0; i < TransitionValueCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "TransitionValues%d", i + 1);
        RegisterProperty(name, 1, &TransitionValues[i]);
    }
}

void ZGeneralEntity::CheckCurrentState()
{
    if (TransitionEntities.empty() || m_StateEntity)
        return;
    ZObject* entry = m_CurrentDamageState < TransitionEntities.size() ? TransitionEntities[m_CurrentDamageState]
                                                                      : nullptr;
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
    // Destruction and toppling (kind 20) come with the damage rules; every message is accepted.
    return packet != nullptr;
}

ZVector3& ZGeneralEntity::GetOrientation()
{
    return m_Transformation.AsVector3(m_Fallen ? 1 : 2);
}

ZBoundVolume* ZGeneralEntity::GetBoundingVolume()
{
    CheckCurrentState();
    return m_StateEntity ? m_StateEntity->GetBoundingVolume() : nullptr;
}

void ZGeneralEntity::AdjustBoundVolume()
{
}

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
        return m_Fallen ? Extent(1) : std::max(Extent(2), 1.0f);
    default:
        return Length;
    }
}
