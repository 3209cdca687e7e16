#pragma once
// ZMapOccupants: the entities' answers to what the obstacle maps ask of them (IMapOccupants), read from the
// entity itself. Installed by the facade when the library loads.
#include "ZExport.h"
#include "world/IMapOccupants.h"

class ZAVEX_API ZMapOccupants : public IMapOccupants
{
public:
    bool IsPlain(const ZEntity& entity) const override;
    bool IsScenery(const ZEntity& entity) const override;
    bool IsAircraft(const ZEntity& entity) const override;
    float GetWidth(ZEntity& entity) const override;
    float GetLength(ZEntity& entity) const override;
    ZVector3 GetPosition(ZEntity& entity) const override;
    ZVector3 GetOrientation(ZEntity& entity) const override;
    ZBoundVolume* GetBoundingVolume(ZEntity& entity) const override;
    uint32_t GetObjID(const ZEntity& entity) const override;
    uint32_t GetInfoWord(const ZEntity& entity) const override;
    unsigned long GetStrength(const ZEntity& entity) const override;
};
