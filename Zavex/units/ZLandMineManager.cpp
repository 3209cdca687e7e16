/*
 * Owns the mines of the level and drives them from placing to explosion. AddMine creates a mine
 * and lists it; Update moves one shared blink level, hands it to the decals and then sets off each
 * mine whose tile has a triggering occupant; Render draws what is spotted and still live. Exploded
 * mines are only flagged as removed and stay listed until ClearAll, so indices and object ids hold
 * in between.
 */
#include "units/ZLandMineManager.h"

#include "render/ZDecal.h"
#include "render/ZRenderDevice.h"
#include "units/ZEntityFactory.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZLandMine.h"
#include "units/ZUnitServices.h"
#include "core/ZClassIds.h"
#include "core/ZObjectID.h"

namespace {
constexpr float BlinkSpeed = 0.23f;
// This outlives the manager while m_BlinkLevel restarts at 0. If it is false by then, the first
// step finds the level below 0.5, lifts it to 0.5 and turns to rising.
bool BlinkRising = true; // shared by all mines, main thread only
} // namespace

template <> ZAVEX_API ZLandMineManager* ZSingleton<ZLandMineManager>::Instance = nullptr;

ZLandMineManager::ZLandMineManager()
    : m_BlinkLevel(0.0f)
{}

ZLandMineManager::~ZLandMineManager()
{
    ClearAll();
}

unsigned long ZLandMineManager::AddMine(ZLANDMINETYPE type, float x, float z)
{
    if (type != ZLMT_ANTIPERSONNEL && type != ZLMT_ANTIVEHICLE)
        return 0;
    auto* mine = static_cast<ZLandMine*>(CreateEntityByType(ENTID_LANDMINE));
    if (!mine)
        return 0;
    mine->SetClassID(ZCLSID_ENTITY);
    // Mines belong to the neutral player: its index goes into bits 9-11.
    const uint32_t neutralPlayer = ZUnitServices::Get().GetNeutralPlayer();
    // The index is the list size before the push, so the first mine gets 0 and the next 1. It
    // stays unique because single mines are not erased; after ClearAll the count starts at 0
    // again.
    mine->SetObjID(ZObjectID::Make(static_cast<uint32_t>(m_Mines.size()), neutralPlayer, ZCLSID_ENTITY));
    mine->Init(type, x, z);
    m_Mines.push_back(mine);
    return 0;
}

unsigned long ZLandMineManager::Update(float dt)
{
    for (ZLandMine* mine : m_Mines) {
        if (mine->IsRemoved())
            continue;
        mine->CreateDecal();
        if (BlinkRising) {
            m_BlinkLevel += BlinkSpeed * dt;
            // The level climbs from 0 only the first time and then swings between 0.5 and 1.0, so
            // a decal does not fade out fully again. With dt 0.1 one step is 0.023.
            if (m_BlinkLevel >= 1.0f) {
                m_BlinkLevel = 1.0f;
                BlinkRising = false;
            }
        } else {
            m_BlinkLevel -= BlinkSpeed * dt;
            if (m_BlinkLevel <= 0.5f) {
                m_BlinkLevel = 0.5f;
                BlinkRising = true;
            }
        }
        if (ZDecal* decal = mine->GetDecal())
            decal->SetBlink(m_BlinkLevel);
    }
    ZUnitServices& services = ZUnitServices::Get();
    // Indexing with the size read on each pass stays valid should the list grow while a hit is
    // being reported.
    for (size_t i = 0; i < m_Mines.size(); ++i) {
        ZLandMine* mine = m_Mines[i];
        if (mine->IsRemoved())
            continue;
        ZEntity* occupant = mine->TestPosition();
        if (!occupant)
            continue;
        if (ZObject* explosion = mine->GetExplosion())
            services.FireEffect(explosion, mine->GetPosition());
        _ZEUnitCommandData record(occupant, mine->GetPosition());
        services.PostHitReport(mine, GetObjID(), record, 0.0f);
        // Without this flag the same occupant would set the mine off again on the next Update.
        mine->SetRemoved();
    }
    return 0;
}

unsigned long ZLandMineManager::Render()
{
    if (ZRenderDevice::ShadowMappingInProgress)
        return 0;
    for (ZLandMine* mine : m_Mines) {
        ZDecal* decal = mine->GetDecal();
        if (decal && !mine->IsRemoved() && mine->IsVisible())
            decal->Render(true);
    }
    return 0;
}

void ZLandMineManager::ClearAll()
{
    // The list is emptied before the first Release, so code reached from a mine's destruction
    // finds no half-released entries here.
    std::vector<ZLandMine*> mines;
    mines.swap(m_Mines);
    for (ZLandMine* mine : mines)
        mine->Release();
}

ZEntity* ZLandMineManager::GetMineIndexed(unsigned long i) const
{
    // No bounds check: an index at or past GetMineCount() is undefined behaviour.
    return m_Mines[i];
}

ZLandMine* ZLandMineManager::GetMine(uint32_t objectId) const
{
    // A linear search that also finds mines already removed, so callers that need a live one must
    // test IsRemoved.
    for (ZLandMine* mine : m_Mines) {
        if (mine->GetObjID() == objectId)
            return mine;
    }
    return nullptr;
}
