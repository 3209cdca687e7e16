/*
 * Keeps what game entities have in common, such as health, visibility per player, alert time and
 * group number, publishes much of it as named properties and draws the entity with its burn, blink
 * and health bar. Render sets burn and blink values that are shared with ZMesh, lets ZNode draw
 * the entity and its children, then resets them at the top-level entity so that they cover one
 * whole vehicle. Units then get a health bar, which is queued in the scene's quad batch. A group
 * number needs the font functions from SetFontFunctions first. Shared textures are fetched on
 * demand, and any entity's destructor drops them.
 */
#include "units/ZEntity.h"
#include "units/ZUnitServices.h"
#include "core/ZClassFarm.h"

#include "IDirect3DDevice9.h"
#include "core/ZBoundAABB.h"
#include "core/ZFloatToInt.h"
#include "core/ZMatrix4.h"
#include "core/ZRect.h"
#include "render/IGameHost.h"
#include "render/ZGameState.h"
#include "render/ZMesh.h"
#include "render/ZQuadBatch.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "render/ZTexture.h"
#include "render/ZViewport.h"
#include "units/ZVERTEXBIL.h"
#include "units/ZEntityPropertyModificator.h"
#include "units/ZFStateMachine.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// References to ZMesh's own statics, not copies: what Render writes here is what the mesh class
// holds. Blink, below, is separate.
bool& ZEntity::RenderBurned = ZMesh::RenderBurned;
ZTexture*& ZEntity::BurnedTexture = ZMesh::BurnedTexture;
float& ZEntity::BurnLevel = ZMesh::BurnLevel;
bool ZEntity::Blink = false;
float& ZEntity::BlinkFactor = ZMesh::BlinkFactor;
// -1 means that no font exists yet; one font then serves every entity.
long ZEntity::FONTID = -1;
ZTexture* ZEntity::Elements = nullptr;

namespace {
constexpr uint32_t FlagUnit = 1;
constexpr uint32_t FlagSelected = 2;
constexpr uint32_t FlagEntity = 128;
constexpr uint32_t FlagSeen = 0x100;
constexpr uint32_t FlagInSight = 0x200;
constexpr float BlinkTime = 0.5f;

// The health bar: half its width per unit of size (the size capped at 2), its top and bottom above the
// centre, the centre's height over the ground in box heights, and the texture rows: one per health point.
constexpr float BarHalfWidth = 0.77f;
constexpr float BarMaxSize = 2.0f;
constexpr float BarTop = 1.0f;
constexpr float BarBottom = 0.87f;
constexpr float BarRaise = 1.3f;
constexpr float BarRow = 0.009765625f; // 10 / 1024
// The group number: 14 points at GUI scale 1, bold, yellow, vertically centred in a 20-pixel square.
constexpr int GroupFontHeight = 14;
constexpr unsigned int GroupFontWeight = 700;
constexpr unsigned long GroupTextFormat = 4;
constexpr unsigned long GroupTextColour = 0xFFFFFF00u;
constexpr int32_t GroupTextBox = 20;

ZEntityFontCreate g_fontCreate = nullptr;
ZEntityFontDrawText g_fontDrawText = nullptr;

// The health bar's texture ("linijice.dds"), shared by every entity and fetched on first use.
ZTexture* g_healthBarTexture = nullptr;

// The caller receives a reference that it must give back through ReleaseTexture. An object of
// another class is released here, as its reference would otherwise be lost, and the result is
// null.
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
        // The caller's pointer is cleared before the release, so nothing that runs during it can
        // reach the texture through that pointer. A second call finds null and does nothing.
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
    // Every entity holds its own reference to the burn texture, which its destructor gives back.
    m_BurnTexture = LoadTexture("Objects/fleka.DDS");
    SetClassID(ZCLSID_ENTITY);
    FlagEnable(FlagEntity);
    // Registers addresses of this object's own fields, which is why the copy constructor has to do
    // it as well and cannot take over the other entity's list.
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
    // The pointer was copied as it is, so the copy needs a reference of its own to balance the
    // release in its destructor.
    if (m_BurnTexture)
        m_BurnTexture->AddRef();
    // The copy holds a reference on each modificator it lists, as every entity does.
    for (ZObject* modificator : other.Modificators) {
        // Null entries are dropped, so the copy's list can be shorter than the original's.
        if (modificator) {
            modificator->AddRef();
            Modificators.push_back(modificator);
        }
    }
    RegisterProperties();
}

ZEntity::~ZEntity()
{
    // The entity owns its state machine. A copy starts with none, since two entities sharing one
    // would delete it twice.
    delete m_StateMachine;
    m_StateMachine = nullptr;
    // The shared textures are fetched again by the next entity drawn.
    ReleaseTexture(Elements);
    ReleaseTexture(g_healthBarTexture);
    ReleaseTexture(m_BurnTexture);
    std::vector<ZObject*> modificators;
    // The list is emptied first, so the member no longer names a modificator while that one is
    // being released.
    modificators.swap(Modificators);
    for (ZObject* modificator : modificators) {
        if (modificator)
            modificator->Release();
    }
}

void ZEntity::RegisterProperties()
{
    // These three collections are one and the same child list, offered under three class ids.
    RegisterProperty("Entities", ZTCLSID_COLLECTION | ZCLSID_ENTITY, &GetChildren());
    RegisterProperty("Meshes", ZTCLSID_COLLECTION | ZCLSID_MESH, &GetChildren());
    RegisterProperty("Effects", ZTCLSID_COLLECTION | ZCLSID_PARTICLE_SYSTEM, &GetChildren());
    RegisterProperty("Rasterization", &Rasterization);
    RegisterProperty("Health", 2, &Health);
    RegisterProperty("Armor", &Armor);
    RegisterProperty("DamageResistance", &DamageResistance);
    RegisterProperty("Width", &Width);
    RegisterProperty("Length", &Length);
    RegisterProperty("HitPoints", &HitPoints);
    RegisterProperty("HealSpeed", &HealSpeed);
    RegisterProperty("ViewingRange", &ViewingRange);
    RegisterProperty("Expirience", &Expirience);
    RegisterProperty("Strength", 2, &Strength);
    RegisterProperty("Modificators", ZTCLSID_COLLECTION | ZCLSID_PROPERTY_MODIFICATOR, &Modificators);
    RegisterProperty("UnitName", UnitName);
    RegisterProperty("BulletPass", &BulletPass);
    RegisterProperty("CanFall", &CanFall);
}

uint32_t ZEntity::Update(float dt, ZMatrix4* parent)
{
    // The time advances only while the alert is on, and nothing here sets it back.
    if (m_Alert)
        m_AlertTime += dt;
    ZNode::Update(dt, parent);
    return 0;
}

long ZEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    const bool alwaysDrawn = m_EntityID == ENTID_ENTITY || m_EntityID == ENTID_ANIMATED;
    // Hides a living top-level unit that has not been seen. Parts are not tested, since their
    // parent has already decided for them.
    if (!alwaysDrawn && !GetParent() && !m_Dead && !IsFlagSet(FlagSeen))
        return 0;

    // Only the top-level entity sets the burn, so its parts show the vehicle's damage and not
    // their own Health. The level runs from 0.505 at health 1 through 0.75 at 50, and drops to 0
    // for a destroyed entity.
    if (Health != 100 && !GetParent()) {
        RenderBurned = true;
        BurnedTexture = m_BurnTexture;
        BurnLevel = Health == 0 ? 0.0f : 0.5f + 0.005f * static_cast<float>(Health);
    }
    if (IsFlagSet(FlagSelected) && GetObjectTimer() < BlinkTime) {
        Blink = true;
        // Fades from 1 to 0 over the first half second of the object timer; at 0.1 s it is 0.8.
        BlinkFactor = 2.0f * (BlinkTime - GetObjectTimer());
    }

    ZNode::Render(device, parent);

    // Reset only at the top, after all children are drawn. If a part did it, its remaining
    // siblings would be drawn without the effect; if nobody did, the next entity would inherit it.
    if (!GetParent()) {
        RenderBurned = false;
        BlinkFactor = 0.0f;
    }

    // The bar is an overlay, so it is left out of the shadow pass.
    if (!IsFlagSet(FlagUnit) || ZRenderDevice::ShadowMappingInProgress == 1)
        return 0;
    if (!Elements)
        Elements = LoadTexture("gui/ingamegui.dds");
    if (Health == 0)
        return 0;
    RenderHealthBar(device);
    return 0;
}

// Until both functions are set, the group number is simply not drawn; the font itself is created
// when the first health bar is.
void ZEntity::SetFontFunctions(ZEntityFontCreate create, ZEntityFontDrawText draw)
{
    g_fontCreate = create;
    g_fontDrawText = draw;
}

void ZEntity::RenderHealthBar(ZRenderDevice* device)
{
    // The bar faces the camera: its corners are offsets in camera space turned by the camera's rotation.
    ZVector3 low;
    ZVector3 high;
    // Without a box both corners stay zero, the height is 0 and the bar is centred on the entity's
    // own position.
    if (auto* box = dynamic_cast<ZBoundAABB*>(GetBoundingVolume())) {
        low = box->CornerMin(true);
        high = box->CornerMax(true);
    }
    const ZMatrix4 camera = ZRenderDriver::ViewMatrix.Inverted();
    // A unit 3 long and 1.5 wide counts as size 2, so its bar is 1.54 to either side.
    const float size = std::min(std::max(GetLength(), GetWidth()), BarMaxSize);
    float height = high.y - low.y;
    // For a box 2 high the centre is raised by 2.6, for an aircraft by 1.3.
    if (m_EntityID == ENTID_AIR)
        height *= 0.5f;
    ZVector3 centre = GetPosition();
    centre.y += BarRaise * height;

    // Picks the texture row for the current health: 100 gives row 0, 40 gives 60 rows down, v =
    // 0.586. Health 1 uses the last row, which ends at 0.977, still inside the texture.
    const float v = static_cast<float>(100 - Health) * BarRow;
    const ZVERTEXBIL corners[4] = {
        {ZVector3(BarHalfWidth * size, BarTop, 0.0f), ZVector2(1.0f, v)},
        {ZVector3(-BarHalfWidth * size, BarTop, 0.0f), ZVector2(0.0f, v)},
        {ZVector3(BarHalfWidth * size, BarBottom, 0.0f), ZVector2(1.0f, v + BarRow)},
        {ZVector3(-BarHalfWidth * size, BarBottom, 0.0f), ZVector2(0.0f, v + BarRow)},
    };
    ZVERTEXBIL bar[4];
    for (int i = 0; i < 4; ++i)
        bar[i] = ZVERTEXBIL(centre + camera * corners[i].position, corners[i].uv);

    if (FONTID == -1 && g_fontCreate)
        FONTID = static_cast<long>(g_fontCreate(RoundToInt(static_cast<float>(GroupFontHeight) * GUIScaleY), 0,
                                                GroupFontWeight, false, "Arial"));
    // -1 means no group. Numbers are stored from 0 but shown from 1, so group 0 reads "1".
    if (m_GroupNumber != -1 && g_fontDrawText && FONTID != -1) {
        ZViewport* viewport = ZGetGameHost().GetActiveViewport();
        ZRenderWindow* window = viewport ? viewport->GetRenderWindow() : nullptr;
        if (window) {
            ZVector3 screen;
            // Corner 1 is the bar's upper left, so the number's square starts there and reaches
            // right and down on the screen.
            window->Project(bar[1].position, screen);
            char text[16];
            const int length = std::snprintf(text, sizeof text, "%d", m_GroupNumber + 1);
            const int32_t x = RoundToInt(screen.x);
            const int32_t y = RoundToInt(screen.y);
            ZRect rect(x, y, x + GroupTextBox, y + GroupTextBox);
            g_fontDrawText(static_cast<unsigned long>(FONTID), text, GroupTextFormat, GroupTextColour, &rect, length);
        }
    }

    // Asked for at every draw because the destructor of any entity sets the shared pointer back to
    // null.
    if (!g_healthBarTexture)
        g_healthBarTexture = LoadTexture("linijice.dds");
    // Drawn with the other bars of the scene pass (ZQuadBatch), in its states.
    ZQuadBatch::Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = ZQuadBatch::Vertex{bar[i].position, bar[i].uv};
    ZQuadBatch::SceneQuads().Add(device, g_healthBarTexture, quad);
}

// Passes on to the node's assignment and assigns none of this class's own fields, unlike the copy
// constructor: health, name and modificators are not taken over here.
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

// RotateDome asks its holder this before aiming; a plain entity always leaves its domes free to
// turn.
bool ZEntity::IsDisabled()
{
    return false;
}

// Stored without clamping. Callers must stay within 0 to 100, because Render treats 100 as
// undamaged and 0 as destroyed, and the health bar turns the value directly into a texture row.
void ZEntity::SetHealth(long health)
{
    Health = static_cast<int32_t>(health);
}

// Only the first modificator of the kind is applied, so with duplicates the order of the list
// decides. The cast is unchecked and relies on the list holding nothing but property modificators.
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

// Points into the entity itself, so it must not be kept longer than the entity lives.
const char* ZEntity::GetDescription()
{
    return UnitName;
}

ZDynamicMap* ZEntity::GetDynamicMap()
{
    // The scene's terrain map's ground map (through the unit services); null without a map.
    return ZUnitServices::Get().GetDynamicMap(false);
}

void ZEntity::SetUnitVisibility(uint32_t playerIndex)
{
    // One bit per player. The remainder keeps the shift inside the 32-bit mask, so player 33
    // shares its bit with player 1.
    m_UnitVisibility |= 1u << (playerIndex % 32);
}

bool ZEntity::GetUnitVisibility(uint32_t playerIndex) const
{
    return (m_UnitVisibility & (1u << (playerIndex % 32))) != 0;
}

// Forgets the unit for all players at once. With the seen flag gone, Render skips a living
// top-level unit until the flag is set again.
void ZEntity::ClearUnitVisibility()
{
    m_UnitVisibility = 0;
    FlagDisable(FlagSeen | FlagInSight);
}
