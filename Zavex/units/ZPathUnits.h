#pragma once
// ZPathUnits: the movable units' answers to path finding (IPathUnits): each question reads the unit's own
// member, and a hand-over calls the unit's AttachPath or PathNotFound. Stateless; the facade installs one.
#include "world/IPathUnits.h"

class ZPathUnits : public IPathUnits
{
public:
    unsigned long GetObjID(const ZMovableEntity* unit) const override;
    unsigned long GetObjID(const ZEntity* entity) const override;
    float GetWidth(ZMovableEntity* unit) const override;
    bool IsAircraft(const ZMovableEntity* unit) const override;
    uint32_t GetStrength(const ZMovableEntity* unit) const override;
    bool GoingClose(const ZMovableEntity* unit) const override;
    void HandOver(ZMovableEntity* unit, ZPath* path) override;
};
