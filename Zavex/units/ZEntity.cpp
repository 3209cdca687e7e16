#include "units/ZEntity.h"
#include "core/ZClassFarm.h"

#include "core/ZBoundAABB.h"
#include "render/ZTexture.h"
#include "units/ZEntityPropertyModificator.h"
#include "units/ZFStateMachine.h"

#include <cstring>

bool ZEntity::RenderBurned = false;
ZTexture* ZEntity::BurnedTexture = nullptr;
float ZEntity::BurnLevel = 0.5f;
bool ZEntity::Blink = false;
float ZEntity::BlinkFactor = 0.0f;
long ZEntity::FONTID = -1;
ZTexture* ZEntity::Elements = nullptr;

namespace
{
constexpr uint32_t FlagSelected = 2;
constexpr uint32_t FlagEntity = 128;
constexpr uint32_t FlagSeen = 0x100;
constexpr uint32_t FlagInSight = 0x200;
constexpr float BlinkTime = 0.5f;

// The health bar's texture ("linijice.dds"), shared by every entity and fetched on first use.
ZTexture* g_healthBarTexture = nullptr;

ZTexture* LoadTexture(const char* name)
{
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, name);
    auto* texture = dynamic_cast<ZTexture*>(object);
    if (object && !texture)
        object->Release();
    return texture;
}

void ReleaseTexture(ZTexture*& texture)
{
    if (texture) {
        ZTexture* released = texture;
        texture = nullptr;
        released->Release();
    }
}
} // namespace

ZEntity::ZEntity()
    : m_CurrentState(0)
    , m_EntityID(ENTID_ENTITY)
    , UnitName{}
    , m_Dead(false)
    , m_TimeSinceDeath(0.0f)
    , Health(100)
    , Armor(0)
    , DamageResistance(0.0f)
    , Width(0.0f)
    , Length(0.0f)
    , HitPoints(0)
    , ViewingRange(0.0f)
    , Expirience(0)
    , HealSpeed(0)
    , Rasterization(2)
    , Strength(100)
    , m_GoingClose(false)
    , m_BurnTexture(nullptr)
    , m_StateMachine(nullptr)
    , m_UnitVisibility(0)
    , BulletPass(false)
    , CanFall(false)
    , m_Alert(false)
    , m_AlertTime(0.0f)
    , m_GroupNumber(-1)
{
    SetBoundVolume(new ZBoundAABB());
    m_BurnTexture = LoadTexture("Objects/fleka.DDS");
    SetClassID(22);
    FlagEnable(FlagEntity);
    RegisterProperties();
}

ZEntity::ZEntity(const ZEntity& other)
    : ZGeometryObject(other)
    , m_CurrentState(other.m_CurrentState)
    , m_EntityID(other.m_EntityID)
    , UnitName{}
    , m_Dead(other.m_Dead)
    , m_TimeSinceDeath(other.m_TimeSinceDeath)
    , Health(other.Health)
    , Armor(other.Armor)
    , DamageResistance(other.DamageResistance)
    , Width(other.Width)
    , Length(other.Length)
    , HitPoints(other.HitPoints)
    , ViewingRange(other.ViewingRange)
    , Expirience(other.Expirience)
    , HealSpeed(other.HealSpeed)
    , Rasterization(other.Rasterization)
    , Strength(other.Strength)
    , m_GoingClose(other.m_GoingClose.load())
    , m_BurnTexture(other.m_BurnTexture)
    , m_StateMachine(nullptr) // nor the original's machine
    , m_Info(other.m_Info)
    , m_UnitVisibility(other.m_UnitVisibility)
    , BulletPass(other.BulletPass)
    , CanFall(other.CanFall)
    , m_Alert(other.m_Alert)
    , m_AlertTime(other.m_AlertTime)
    , m_GroupNumber(other.m_GroupNumber)
{
    std::memcpy(UnitName, other.UnitName, sizeof(UnitName));
    if (m_BurnTexture)
        m_BurnTexture->AddRef();
    // The copy holds a reference on each modificator it lists, as every entity does.
    for (ZObject* modificator : other.Modificators) {
        if (modificator) {
            modificator->AddRef();
            Modificators.push_back(modificator);
        }
    }
    RegisterProperties();
}

ZEntity::~ZEntity()
{
    delete m_StateMachine;
    m_StateMachine = nullptr;
    // The shared textures are fetched again by the next entity drawn.
    ReleaseTexture(Elements);
    ReleaseTexture(g_healthBarTexture);
    ReleaseTexture(m_BurnTexture);
    std::vector<ZObject*> modificators;
    modificators.swap(Modificators);
    for (ZObject* modificator : modificators) {
        if (modificator)
            modificator->Release();
    }
}

void ZEntity::RegisterProperties()
{
    RegisterProperty("Entities", 278, &GetChildren());
    RegisterProperty("Meshes", 271, &GetChildren());
    RegisterProperty("Effects", 276, &GetChildren());
    RegisterProperty("Rasterization", 1, &Rasterization);
    RegisterProperty("Health", 2, &Health);
    RegisterProperty("Armor", 1, &Armor);
    RegisterProperty("DamageResistance", 3, &DamageResistance);
    RegisterProperty("Width", 3, &Width);
    RegisterProperty("Length", 3, &Length);
    RegisterProperty("HitPoints", 1, &HitPoints);
    RegisterProperty("HealSpeed", 1, &HealSpeed);
    RegisterProperty("ViewingRange", 3, &ViewingRange);
    RegisterProperty("Expirience", 1, &Expirience);
    RegisterProperty("Strength", 2, &Strength);
    RegisterProperty("Modificators", 288, &Modificators);
    RegisterProperty("UnitName", 5, UnitName);
    RegisterProperty("BulletPass", 4, &BulletPass);
    RegisterProperty("CanFall", 4, &CanFall);
}

uint32_t ZEntity::Update(float dt, ZMatrix4* parent)
{
    if (m_Alert)
        m_AlertTime += dt;
    ZNode::Update(dt, parent);
    return 0;
}

long ZEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    const bool alwaysDrawn = m_EntityID == ENTID_ENTITY || m_EntityID == ENTID_ANIMATED;
    if (!alwaysDrawn && !GetParent() && !m_Dead && !IsFlagSet(FlagSeen))
        return 0;

    if (Health != 100 && !GetParent()) {
        RenderBurned = true;
        BurnedTexture = m_BurnTexture;
        BurnLevel = Health == 0 ? 0.0f : 0.5f + 0.005f * static_cast<float>(Health);
    }
    if (IsFlagSet(FlagSelected) && GetObjectTimer() < BlinkTime) {
        Blink = true;
        BlinkFactor = 2.0f * (BlinkTime - GetObjectTimer());
    }

    ZNode::Render(device, parent);

    if (!GetParent()) {
        RenderBurned = false;
        BlinkFactor = 0.0f;
    }
    return 0;
}

ZGeometryObject& ZEntity::operator=(ZGeometryObject& other)
{
    ZNode::operator=(other);
    return *this;
}

ZEntity& ZEntity::operator=(ZEntity& other)
{
    // Through the virtual table, so that the entity assignment of slot 34 is the one that runs.
    ZGeometryObject& self = *this;
    self = static_cast<ZGeometryObject&>(other);
    return *this;
}

bool ZEntity::SaveEntity(ZFile*)
{
    return false;
}

bool ZEntity::Update(float, ZFSMState&)
{
    return false;
}

float ZEntity::GetWidth()
{
    return Width;
}

float ZEntity::GetLength()
{
    return Length;
}

bool ZEntity::IsDisabled()
{
    return false;
}

void ZEntity::SetHealth(long health)
{
    Health = static_cast<int32_t>(health);
}

void ZEntity::ApplyModificator(ZENTITYMODIFICATOR kind)
{
    for (ZObject* object : Modificators) {
        auto* modificator = static_cast<ZEntityPropertyModificator*>(object);
        if (modificator && modificator->GetType() == kind) {
            ApplyPropertyChanges(modificator);
            return;
        }
    }
}

const char* ZEntity::GetDescription()
{
    return UnitName;
}

ZDynamicMap* ZEntity::GetDynamicMap()
{
    // Reaches the scene's terrain map; with no map in the scene there is no obstacle map.
    return nullptr;
}

void ZEntity::SetUnitVisibility(uint32_t playerIndex)
{
    m_UnitVisibility |= 1u << (playerIndex % 32);
}

bool ZEntity::GetUnitVisibility(uint32_t playerIndex) const
{
    return (m_UnitVisibility & (1u << (playerIndex % 32))) != 0;
}

void ZEntity::ClearUnitVisibility()
{
    m_UnitVisibility = 0;
    FlagDisable(FlagSeen | FlagInSight);
}
