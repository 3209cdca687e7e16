#pragma once
// ZLandMineManager: the list of the level's land mines (one reference held per mine), a lazy singleton.
// The map script places mines through AddMine; the scene updates the manager once per frame and the frame
// draws the mines; the minimap, the scene's ray test and the facade's picking read them through
// GetMineCount and GetMineIndexed. Main thread only.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZSingleton.h"
#include "units/ZUnitTypes.h"

#include <vector>

class ZEntity;
class ZLandMine;

class ZAVEX_API ZLandMineManager : public ZObject, public ZSingleton<ZLandMineManager>
{
public:
    ZLandMineManager();
    ZLandMineManager(const ZLandMineManager&) = delete;
    ZLandMineManager& operator=(const ZLandMineManager&) = delete;
    using ZObject::operator=;

    // Releases every mine.
    /* 0 */ ~ZLandMineManager() override;

    // Places a mine of type 0 or 1 at (x, z); any other type is refused. Always 0.
    unsigned long AddMine(ZLANDMINETYPE type, float x, float z);
    // Blinks the mines and sets off those with an occupant. Always 0.
    unsigned long Update(float dt);
    using ZObject::Update;
    // Draws the decals of the spotted mines. Always 0.
    unsigned long Render();
    using ZObject::Render;
    // Releases every mine and empties the list.
    void ClearAll();

    unsigned long GetMineCount() const { return static_cast<unsigned long>(m_Mines.size()); }
    // Mine i; i must be below GetMineCount(). Borrowed.
    ZEntity* GetMineIndexed(unsigned long i) const;
    // The mine with that object id, or null. Borrowed.
    ZLandMine* GetMine(uint32_t objectId) const;
    float GetBlinkLevel() const { return m_BlinkLevel; }

private:
    std::vector<ZLandMine*> m_Mines;
    float m_BlinkLevel;
};

template <> ZAVEX_API ZLandMineManager* ZSingleton<ZLandMineManager>::Instance;
