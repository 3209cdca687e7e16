#pragma once
// ZMiniMapUnits: the scene's answers to what the minimap asks (IMiniMapUnits), read from the scene singleton
// (its player ids, players and their units, mission goals and special options) and the land-mine manager.
// Installed by the facade when the library loads. Main thread only.
#include "ZExport.h"
#include "world/IMiniMapUnits.h"

class ZAVEX_API ZMiniMapUnits : public IMiniMapUnits
{
public:
    void GetPlayerIDs(uint32_t& human, uint32_t& neutral) const override;
    void GetUnits(std::vector<Unit>& out) const override;
    const std::vector<ZMISSIONGOAL>& GetMissionGoals() const override;
    ZEntity* GetSpecialOption(int option) const override;
    bool IsFlagSet(const ZEntity& unit, uint32_t mask) const override;
    void FlagEnable(ZEntity& unit, uint32_t mask) const override;
    void ClearUnitVisibility(ZEntity& unit) const override;
    void SetAlert(ZEntity& unit, bool alert) const override;
    void GetMines(bool intelligence, std::vector<ZVector3>& out) const override;
    bool GetStrikeTarget(ZEntity& entity, bool rocket, ZVector3& at) const override;
};
