// The scene manager's selection, groups and picking: which of the human player's units are selected (object
// flag 2 and the selection list), the ten unit groups, the unit or mine under a ray, and the line of sight
// over the ground obstacle map.
//
// Selection entries and group members are borrowed pointers; Clear empties both with the level.
#include "scene/ZSceneManager.h"
#include "render/IGameHost.h"
#include "scene/ISceneGUI.h"
#include "sound/ZSoundDriver.h"

#include "ZRand.h"
#include "sound/ZSound.h"
#include "core/ZBoundVolume.h"
#include "core/ZFloatToInt.h"
#include "core/ZNode.h"
#include "core/ZObjectArray.h"
#include "core/ZVector3.h"
#include "core/ZObjectID.h"
#include "render/ZViewport.h"
#include "units/ZEntity.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Calls f with every living unit of the player with that id.
template <class F> void ForEachLivingUnit(const std::vector<ZPlayer*>& players, uint32_t playerID, F&& f)
{
    for (ZPlayer* player : players) {
        // Ids are compared for every player in the list, with no stop at the first match. Null
        // slots and dead units are skipped here, but disabled ones are still handed to f, so a
        // caller that must not touch them tests IsDisabled itself.
        if (player->GetUniqueID() != playerID)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (unit && !unit->IsDead())
                f(unit);
        }
    }
}

// The voice kind a unit speaks when it is selected.
constexpr int SelectionVoiceKind = 0;
// Starting value for the smallest squared distance in CollideRay. It lies near the top of the
// float range, so the first box that is hit replaces it.
constexpr float NoHitDistance = 3.4e38f;
// The line of sight passes above ground that is lower than the line plus this...
constexpr float SightClearance = 2.5f;
// ...and a unit or object in between blocks it when the line runs no higher than its tile plus this.
constexpr float BlockerHeight = 2.0f;

// The pick ray searches the nearest squares first.
constexpr int NearestFirst = 1;

// A mine still in place and shown that stands exactly at (x, z) on the ground; null when none. Asking brings
// the level's mine manager into being.
ZEntity* FindShownMineAt(float x, float z)
{
    ZLandMineManager& mines = ZLandMineManager::GetInstance();
    for (unsigned long i = 0; i < mines.GetMineCount(); ++i) {
        auto* mine = dynamic_cast<ZLandMine*>(mines.GetMineIndexed(i));
        if (!mine || mine->IsRemoved() || !mine->IsVisible())
            continue;
        const ZVector3& position = mine->GetPosition();
        // Exact float equality is workable because CollideRay passes whole numbers, which a float
        // holds exactly at map size. A mine standing even slightly off those coordinates is not
        // found.
        if (position.x == x && position.z == z)
            return mine;
    }
    return nullptr;
}

// Gate for every group index that comes from a caller: it has to pass before g is cast to size_t,
// where -1 would become a huge index.
bool IsGroup(int g)
{
    return g >= 0 && g < ZSceneManager::GroupCount;
}

// rand() modulo count: a random index below count.
size_t RandomIndex(size_t count)
{
    // The count must not be zero, since the modulo would then divide by zero; Select tests for an
    // empty voice list first.
    return static_cast<size_t>(ZRand()) % count;
}

// Compares by object id, not by address. Both pointers must be non-null.
bool SameObject(const ZObject* a, const ZObject* b)
{
    return a->GetObjID() == b->GetObjID();
}
} // namespace

// ---- Selection ---------------------------------------------------------------------------------------------

void ZSceneManager::Select(ZObject* object, bool voice)
{
    // Null means all: the selection is replaced by every living, enabled unit of the active
    // player. This path plays no voice and adds no passengers.
    if (!object) {
        SelectionChange();
        // Every previous entry loses flag 2, so that no unit outside the selection stays marked selected.
        for (ZObject* selected : m_Selection)
            selected->FlagDisable(FlagSelected);
        // The list is emptied only after the flags are off, because it is the record of which
        // objects to unmark.
        m_Selection.clear();
        ForEachLivingUnit(m_Players, m_ActivePlayerID, [&](ZEntity* unit) {
            if (unit->IsDisabled())
                return;
            unit->FlagEnable(FlagSelected);
            m_Selection.push_back(unit);
        });
        ZGetSceneGUI().RefreshSelectionBox();
        return;
    }

    auto* unit = dynamic_cast<ZEntity*>(object);
    if (!unit || unit->IsDead() || unit->IsDisabled())
        return;

    // The last voice is remembered until the driver no longer plays it. When a loop selects ten
    // units, the first one speaks and the others stay silent while that sound lasts. With no
    // driver the memory is dropped on each call.
    if (m_SelectionVoice && !(SoundDriver && SoundDriver->IsObjectPlaying(m_SelectionVoice)))
        m_SelectionVoice = nullptr;
    auto* movable = dynamic_cast<ZMovableEntity*>(unit);
    const ZObjectArray* voices = movable ? &movable->GetVoices(SelectionVoiceKind) : nullptr;
    // This comes before the test for an already selected unit, so selecting such a unit again can
    // still make it speak.
    if (voice && !m_SelectionVoice && voices) {
        if (!voices->empty()) {
            if (auto* sound = dynamic_cast<ZSound*>((*voices)[RandomIndex(voices->size())])) {
                m_SelectionVoice = sound;
                if (SoundDriver)
                    SoundDriver->PlaySoundA(sound, false);
            }
        }
    }

    // A unit that already carries the flag is not listed again, and units whose id belongs to
    // another player never enter the selection.
    if (unit->IsFlagSet(FlagSelected) || ZObjectID::PlayerOf(unit->GetObjID()) != m_ActivePlayerID)
        return;
    SelectionChange();
    unit->FlagEnable(FlagSelected);
    m_Selection.push_back(unit);
    // Passengers ride along without flag 2; one already in the selection is not listed twice.
    for (long i = 0; movable && i < movable->GetPassengersCount(); ++i) {
        ZObject* passenger = movable->GetPassenger(i);
        if (passenger && std::find(m_Selection.begin(), m_Selection.end(), passenger) == m_Selection.end())
            m_Selection.push_back(passenger);
    }
    ZGetSceneGUI().RefreshSelectionBox();
}

void ZSceneManager::Select(const ZRect&) {}

void ZSceneManager::DeSelect(const ZRect&) {}

ZObject* ZSceneManager::GetSelectedObject(long index) const
{
    if (index < 0 || index >= SelectionCount())
        return nullptr;
    return m_Selection[static_cast<size_t>(index)];
}

void ZSceneManager::SelectByEntID(ENTID kind)
{
    // Matching units are added to whatever is selected already. Select itself turns away the
    // disabled ones.
    ForEachLivingUnit(m_Players, m_ActivePlayerID, [&](ZEntity* unit) {
        if (unit->GetEntityID() == kind)
            Select(unit, true);
    });
    SelectionChange();
}

int ZSceneManager::CountSelectByEntID(ENTID kind) const
{
    int count = 0;
    // The comparison adds 0 or 1 per unit. Disabled units are counted too, although Select would
    // refuse them, so the result can exceed the number SelectByEntID selects.
    ForEachLivingUnit(m_Players, m_ActivePlayerID, [&](ZEntity* unit) { count += unit->GetEntityID() == kind; });
    return count;
}

namespace {
bool HasSubType(const ZObject* unit, const char* name)
{
    // The sub type is the name of the unit's description object, matched exactly and with regard
    // to case. A unit without a description matches no name.
    const ZObject* description = unit->GetDescriptionPtr();
    return description && std::strcmp(description->GetName(), name) == 0;
}
} // namespace

void ZSceneManager::SelectBySubType(const char* name, bool exclusive)
{
    if (!name)
        return;
    ForEachLivingUnit(m_Players, m_ActivePlayerID, [&](ZEntity* unit) {
        if (HasSubType(unit, name))
            Select(unit, true);
        else if (exclusive)
            DeSelect(unit);
    });
    SelectionChange();
}

bool ZSceneManager::IsSelectableBySubType(const char* name) const
{
    if (!name)
        return false;
    bool found = false;
    // Once a match is found the name comparison is skipped, though the walk still runs to its end.
    ForEachLivingUnit(m_Players, m_ActivePlayerID, [&](ZEntity* unit) { found = found || HasSubType(unit, name); });
    return found;
}

// ---- Groups ------------------------------------------------------------------------------------------------

namespace {
void SetGroupNumber(ZObject* object, int32_t group)
{
    // Groups hold plain objects, but only entities carry a group number; anything else is passed
    // over silently.
    if (auto* entity = dynamic_cast<ZEntity*>(object))
        entity->SetGroupNumber(group);
}
} // namespace

void ZSceneManager::CreateGroup(int g)
{
    // An empty selection leaves all groups untouched, so this call cannot be used to empty a
    // group.
    if (!IsGroup(g) || m_Selection.empty())
        return;
    // A unit belongs to one group at most, so the selected ones first leave every group, including
    // g itself. With B in group 3 and selected, CreateGroup(5) takes B out of 3 and sets its
    // number to -1, and the last loop then sets it to 5.
    for (ZObject* selected : m_Selection) {
        for (std::vector<ZObject*>& group : m_Groups) {
            const auto kept = std::remove(group.begin(), group.end(), selected);
            if (kept != group.end()) {
                group.erase(kept, group.end());
                SetGroupNumber(selected, -1);
            }
        }
    }
    std::vector<ZObject*>& target = m_Groups[static_cast<size_t>(g)];
    // Old members outside the selection lose their number, or they would still claim a group that
    // no longer lists them. The new numbers must be written after this.
    for (ZObject* member : target)
        SetGroupNumber(member, -1);
    target.clear();
    for (ZObject* selected : m_Selection) {
        target.push_back(selected);
        SetGroupNumber(selected, g);
    }
}

void ZSceneManager::DisbandGroup(int g)
{
    if (!IsGroup(g))
        return;
    std::vector<ZObject*> members;
    // The swap empties the group before any member is deselected, and the loop walks a local list
    // that DeSelect cannot alter.
    members.swap(m_Groups[static_cast<size_t>(g)]);
    for (ZObject* member : members) {
        SetGroupNumber(member, -1);
        DeSelect(member);
    }
}

void ZSceneManager::SelectGroup(int g)
{
    // Tested before the DeSelect call, so asking for an empty or invalid group keeps the current
    // selection.
    if (!GroupExists(g))
        return;
    DeSelect(nullptr);
    // Works on a copy, so the loop stays valid even if the calls below change the group.
    const std::vector<ZObject*> members = m_Groups[static_cast<size_t>(g)];
    for (ZObject* member : members)
        Select(member, true);
}

bool ZSceneManager::GroupExists(int g) const
{
    // The range test must come first; the short circuit keeps an invalid g from indexing the
    // array.
    return IsGroup(g) && !m_Groups[static_cast<size_t>(g)].empty();
}

long ZSceneManager::GetGroupSize(int g) const
{
    return IsGroup(g) ? static_cast<long>(m_Groups[static_cast<size_t>(g)].size()) : 0;
}

ZObject* ZSceneManager::GetGroupMember(int g, long index) const
{
    // An invalid g has size 0, so this one test also rejects every index into a group that does
    // not exist.
    if (index < 0 || index >= GetGroupSize(g))
        return nullptr;
    return m_Groups[static_cast<size_t>(g)][static_cast<size_t>(index)];
}

// ---- Picking -----------------------------------------------------------------------------------------------

ZEntity* ZSceneManager::CollideRay(int x, int y)
{
    ZViewport* viewport = ZGetGameHost().GetActiveViewport();
    if (!viewport)
        return nullptr;
    ZVector3 origin;
    ZVector3 direction;
    // A negative result means that no ray could be made from the screen point.
    if (viewport->Unproject(static_cast<float>(x), static_cast<float>(y), origin, direction) < 0)
        return nullptr;
    ZVector3 hit;
    return CollideRay(origin, direction, hit);
}

// Picks in two stages: first the nearest unit whose bounding volume the ray meets, then the
// terrain tile it lands on. An occupant of that tile wins over the box result, and a mine is
// considered only when no box was hit.
ZEntity* ZSceneManager::CollideRay(ZVector3& origin, ZVector3& direction, ZVector3& hit)
{
    ZEntity* best = nullptr;
    float bestDistance = NoHitDistance;
    for (ZPlayer* player : m_Players) {
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit || !unit->IsFlagSet(FlagInSight))
                continue;
            ZBoundVolume* volume = unit->GetBoundingVolume();
            if (!volume)
                continue;
            // The volume has to be moved to the unit's current transformation before the test, or
            // the ray would be checked against an outdated place.
            volume->Transform(unit->GetTransformationM());
            ZVector3 boxHit;
            if (!volume->Intersect(origin, direction, boxHit))
                continue;
            // Nearness is measured from the ray's origin to the unit's position, not to the point
            // on the box. Squared lengths keep the same order without a root: 10 and 20 compare as
            // 100 and 400. On a tie the earlier unit stays.
            const float distance = (unit->GetPosition() - origin).LengthSquared();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = unit;
                hit = boxHit;
            }
        }
    }
    if (!m_Map)
        return best;

    // A ray that meets no terrain picks only what its boxes met: the fallback tile (0, 0) is no place.
    const ZVector3 boxPoint = hit;
    long tileX = 0;
    long tileZ = 0;
    if (!m_Map->IntersectRayTile(origin, direction, tileX, tileZ, hit, NearestFirst)) {
        hit = boxPoint;
        return best;
    }
    ZEntity* occupant = nullptr;
    if (ZDynamicMap* ground = m_Map->GetDynamicMap()) {
        if (ground->GetObstacle(tileX, tileZ, &occupant) && occupant)
            return occupant;
    }
    if (!best) {
        // Mines are looked up one unit further along both axes: a ray landing on tile (11, 7) asks
        // for a mine at (12, 8).
        if (ZEntity* mine = FindShownMineAt(static_cast<float>(tileX + 1), static_cast<float>(tileZ + 1)))
            return mine;
    }
    return best;
}

// ---- Line of sight -----------------------------------------------------------------------------------------

bool ZSceneManager::Visible(ZVector3 from, ZVector3 to, ZEntity** blocker)
{
    const int32_t x0 = FloatToInt(from.x);
    const int32_t y0 = FloatToInt(from.y);
    const int32_t z0 = FloatToInt(from.z);
    const int32_t x1 = FloatToInt(to.x);
    const int32_t y1 = FloatToInt(to.y);
    const int32_t z1 = FloatToInt(to.z);
    // Two points on the same tile count as not visible. This also guarantees at least one step
    // below, so the divisions by steps never divide by zero.
    if (x0 == x1 && z0 == z1)
        return false;
    if (!m_Map)
        return false;
    const int64_t width = m_Map->GetMapWidth();
    const int64_t height = m_Map->GetMapHeight();
    // Both ends must lie on the map, which keeps the tiles walked between them on it as well.
    if (x0 < 0 || x0 >= width || x1 < 0 || x1 >= width || z0 < 0 || z0 >= height || z1 < 0 || z1 >= height)
        return false;

    ZDynamicMap* ground = m_Map->GetDynamicMap();
    ZEntity* start = nullptr;
    ZEntity* end = nullptr;
    // The occupants of the two end tiles are kept so that neither blocks the line if it also fills
    // a tile in between.
    if (ground) {
        if (!ground->GetObstacle(x0, z0, &start))
            start = nullptr;
        if (!ground->GetObstacle(x1, z1, &end))
            end = nullptr;
    }

    // Walk the major axis (z when both differ equally) between the two end tiles, which are not tested.
    const int32_t dx = x1 - x0;
    const int32_t dz = z1 - z0;
    const bool xMajor = std::abs(dx) > std::abs(dz);
    const int32_t majorStart = xMajor ? x0 : z0;
    const int32_t majorEnd = xMajor ? x1 : z1;
    const int32_t steps = std::abs(majorEnd - majorStart);
    const int32_t step = majorEnd > majorStart ? 1 : -1;
    // From (2, 3) to (10, 7), dx is 8 and dz is 4, so x is the major axis with 8 steps and z grows
    // by 0.5 each. The loop visits x = 3 to 9. Neighbouring tiles give one step, and the loop body
    // never runs.
    const float minorStep = static_cast<float>(xMajor ? dz : dx) / static_cast<float>(steps);
    const float heightStep = static_cast<float>(y1 - y0) / static_cast<float>(steps);
    float minor = static_cast<float>(xMajor ? z0 : x0);
    float lineHeight = static_cast<float>(y0);
    for (int32_t major = majorStart + step; major != majorEnd; major += step) {
        minor += minorStep;
        lineHeight += heightStep;
        const int32_t minorTile = FloatToInt(minor);
        const long tileX = xMajor ? major : minorTile;
        const long tileZ = xMajor ? minorTile : major;
        const float tileTop =
            static_cast<float>(RoundToInt(static_cast<float>(m_Map->GetTileHeight(tileX, tileZ)) * ZMap::HeightScale));
        // With a tile top of 10, a line at 7.5 is blocked and one at 7.6 passes. Ground that
        // blocks leaves *blocker unwritten, so the caller must set it beforehand.
        if (lineHeight + SightClearance <= tileTop)
            return false;
        ZEntity* occupant = nullptr;
        if (!ground || !ground->GetObstacle(tileX, tileZ, &occupant) || !occupant)
            continue;
        // When the start tile has no occupant, no object blocks the line and only the ground can.
        if (occupant->GetBulletPass() || !start || SameObject(occupant, start))
            continue;
        // With a tile top of 10, an occupant blocks a line at 12 but not one at 12.5.
        if ((!end || !SameObject(occupant, end)) && lineHeight <= tileTop + BlockerHeight) {
            if (blocker)
                *blocker = occupant;
            return false;
        }
    }
    return true;
}
