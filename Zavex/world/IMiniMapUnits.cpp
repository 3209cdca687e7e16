/*
 * Keeps one borrowed pointer to the installed answers and supplies the empty base-class answers
 * used while it is null, so callers can use the returned reference without a null check.
 */
#include "world/IMiniMapUnits.h"

namespace {
IMiniMapUnits* s_units = nullptr;
} // namespace

IMiniMapUnits::~IMiniMapUnits() = default;

void IMiniMapUnits::GetPlayerIDs(uint32_t& human, uint32_t& neutral) const
{
    human = 0;
    neutral = 0;
}

const std::vector<ZMISSIONGOAL>& IMiniMapUnits::GetMissionGoals() const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::vector<ZMISSIONGOAL> none;
    return none;
}

ZEntity* IMiniMapUnits::GetSpecialOption(int) const
{
    return nullptr;
}

void IMiniMapUnits::GetUnits(std::vector<Unit>& out) const
{
    out.clear();
}

bool IMiniMapUnits::IsFlagSet(const ZEntity&, uint32_t) const
{
    return false;
}

void IMiniMapUnits::FlagEnable(ZEntity&, uint32_t) const {}

void IMiniMapUnits::ClearUnitVisibility(ZEntity&) const {}

void IMiniMapUnits::SetAlert(ZEntity&, bool) const {}

void IMiniMapUnits::GetMines(bool, std::vector<ZVector3>& out) const
{
    out.clear();
}

bool IMiniMapUnits::GetStrikeTarget(ZEntity&, bool, ZVector3&) const
{
    return false;
}

void ZSetMiniMapUnits(IMiniMapUnits* units)
{
    s_units = units;
}

const IMiniMapUnits& ZGetMiniMapUnits()
{
    // Built on the first call and kept until the program exits.
    static const IMiniMapUnits none;
    return s_units ? *s_units : none;
}
