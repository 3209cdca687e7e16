#include "units/ZLandMineManager.h"

#include "units/ZEntityFactory.h"
#include "units/ZLandMine.h"

template<> ZAVEX_API ZLandMineManager* ZSingleton<ZLandMineManager>::Instance = nullptr;

ZLandMineManager::ZLandMineManager()
    : m_BlinkLevel(0.0f)
{
}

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
    mine->SetClassID(22);
    // The neutral player's index goes into bits 9-11; the scene names none yet (0).
    const uint32_t neutralPlayer = 0;
    mine->SetObjID((static_cast<uint32_t>(m_Mines.size()) << 12) | ((neutralPlayer << 9) & 0xE00u) | 22u);
    mine->Init(type, x, z);
    m_Mines.push_back(mine);
    return 0;
}

unsigned long ZLandMineManager::Update(float)
{
    // Blinking needs the decal manager and triggering the ground obstacle map; neither exists yet.
    return 0;
}

unsigned long ZLandMineManager::Render()
{
    return 0;
}

void ZLandMineManager::ClearAll()
{
    std::vector<ZLandMine*> mines;
    mines.swap(m_Mines);
    for (ZLandMine* mine : mines)
        mine->Release();
}

ZEntity* ZLandMineManager::GetMineIndexed(unsigned long i) const
{
    return m_Mines[i];
}

ZLandMine* ZLandMineManager::GetMine(uint32_t objectId) const
{
    for (ZLandMine* mine : m_Mines) {
        if (mine->GetObjID() == objectId)
            return mine;
    }
    return nullptr;
}
