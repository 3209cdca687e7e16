#pragma once
// ZMiniMapUnits: the units' answers to what the minimap asks of them (IMiniMapUnits), read from the scene's
// players, their units and the land-mine manager. Installed by the facade when the library loads. Main
// thread only.
#include "ZExport.h"
#include "world/IMiniMapUnits.h"

class ZAVEX_API ZMiniMapUnits : public IMiniMapUnits
{
public:
    void GetUnits(ZSceneManager& scene, std::vector<Unit>& out) const override;
    bool IsFlagSet(const ZEntity& unit, uint32_t mask) const override;
    void FlagEnable(ZEntity& unit, uint32_t mask) const override;
    void ClearUnitVisibility(ZEntity& unit) const override;
    void SetAlert(ZEntity& unit, bool alert) const override;
    void GetMines(bool intelligence, std::vector<ZVector3>& out) const override;
    bool GetStrikeTarget(ZEntity& entity, bool rocket, ZVector3& at) const override;
};
