// ZPlayer: formations, start placement and moving in formation. The layout rules are ZFormation's; this file
// feeds them the player's units and applies the slots.
#include "units/ZPlayer.h"

#include "Platform/ZRand.h"
#include "core/ZMessage.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZFormation.h"
#include "units/ZUnitServices.h"
#include "world/ZDynamicMap.h"
#include "world/ZRegion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr uint32_t SelectedFlag = 2;
constexpr int PlacementTries = 1000;
// Move orders are clamped to 0 to this value on both axes.
constexpr float MapEdge = 511.0f;

bool IsAircraft(ZEntity* entity)
{
    return entity->GetEntityID() == ENTID_AIR;
}

int RandomSpan(float low, float high)
{
    // At least 1, because a remainder by zero is undefined. With low 10.5 and high 14 the span is
    // 3, so the offsets are whole numbers below 3 and the caller adds low back.
    const int span = std::max(1, static_cast<int>(high - low));
    return ZRand() % span;
}
} // namespace

void ZPlayer::LayoutFormation(E_FORMATION_TYPE type, float spacing, float originX, float originZ, ZVector3 facing,
                              bool selectedOnly)
{
    // Positions from MaxSlots on have no slot, so they take no part in the layout.
    const long n = std::min<long>(GetObjectCount(), MaxSlots);
    std::vector<ZFormation::Unit> units;
    units.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        ZFormation::Unit unit;
        // An entry that is no entity still adds a default unit; skipping it would shift every
        // later slot away from its list position.
        if (ZEntity* entity = GetObjectAt(i)) {
            unit.width = entity->GetWidth();
            unit.length = entity->GetLength();
            unit.aircraft = IsAircraft(entity);
            unit.selected = entity->IsFlagSet(SelectedFlag);
            unit.x = entity->GetPosition().x;
            unit.z = entity->GetPosition().z;
            unit.direction = entity->GetOrientation();
        }
        units.push_back(unit);
    }
    std::vector<ZFormation::Slot> slots;
    m_FormationCount = ZFormation::Layout(units, type, spacing, originX, originZ, facing, selectedOnly, slots, ZRand);
    // Copied index for index, so slot i belongs to list entry i; units was capped at MaxSlots
    // entries above.
    for (size_t i = 0; i < slots.size(); ++i) {
        m_SlotX[i] = slots[i].x;
        m_SlotZ[i] = slots[i].z;
        m_SlotDirection[i] = slots[i].direction;
    }
}

long ZPlayer::PlacePlayerUnits(ZRegion& region)
{
    ZFormation::Area area;
    // Checked before anything is touched: without a start area the units keep their places and
    // stay filed in the maps.
    if (!ZFormation::StartArea(region.Min(), region.Max(), area))
        return 0;
    ZUnitServices& services = ZUnitServices::Get();
    const long n = std::min<long>(GetObjectCount(), MaxSlots);
    // All units leave the maps before the first one is placed, so that old footprints do not block
    // the new places.
    for (long i = 0; i < n; ++i)
        if (ZEntity* entity = GetObjectAt(i))
            if (ZDynamicMap* map = services.GetDynamicMap(IsAircraft(entity)))
                map->Pop(*entity, nullptr);

    LayoutFormation(E_FORMATION_TRIANGLE, ZFormation::StartSpacing, area.frontX, area.frontZ, area.facing, false);

    for (long i = 0; i < n; ++i) {
        ZEntity* entity = GetObjectAt(i);
        if (!entity)
            continue;
        ZDynamicMap* map = services.GetDynamicMap(IsAircraft(entity));
        const float width = entity->GetWidth();
        const float length = entity->GetLength();
        // A place is free when it lies in the start area and the map reports neither a blocked
        // tile nor another occupant. The unit's own strength, width and length go into the test,
        // so a place may suit one unit and not another. Without a map only the area counts.
        auto isFree = [&](float x, float z) {
            if (!ZFormation::InArea(area, x, z))
                return false;
            if (!map)
                return true;
            ZVector3 at(x, 0.0f, z);
            ZVector3 facing = area.facing;
            int blocked = 0;
            int others = 0;
            bool passable = true;
            map->IsObstacle(at, facing, static_cast<int>(entity->GetStrength()), width, length, &blocked, &others,
                            &passable, entity, nullptr);
            return blocked == 0 && others == 0;
        };
        // The search starts from the unit's formation slot, so random places are drawn only when
        // that slot fails the test.
        float x = m_SlotX[i];
        float z = m_SlotZ[i];
        // A taken slot: other places in the rectangle, a bounded number of times (the last one tried stays).
        for (int tries = 0; !isFree(x, z) && tries < PlacementTries; ++tries) {
            x = static_cast<float>(RandomSpan(area.xLow, area.xHigh)) + area.xLow;
            z = static_cast<float>(RandomSpan(area.zLow, area.zHigh)) + area.zLow;
        }
        // Aircraft start at a fixed height whatever the terrain; the others stand on the ground at
        // the place finally chosen.
        const float y = IsAircraft(entity) ? ZFormation::StartAircraftHeight : services.GetGroundHeight(x, z);
        // The slot's direction is kept even if the unit ended up elsewhere. The position is set
        // before Push, so the map files the unit at its new place and the units still to come find
        // it taken.
        entity->SetPO(ZVector3(x, y, z), m_SlotDirection[i]);
        if (map)
            map->Push(entity);
    }
    return 0;
}

void ZPlayer::MoveInFormation(E_FORMATION_TYPE type, float spacing, ZVector3 facing)
{
    const long n = std::min<long>(GetObjectCount(), MaxSlots);
    float sumX = 0.0f;
    float sumZ = 0.0f;
    int ground = 0;
    ZEntity* lastAircraft = nullptr;
    for (long i = 0; i < n; ++i) {
        ZEntity* entity = GetObjectAt(i);
        if (!entity)
            continue;
        if (IsAircraft(entity)) {
            lastAircraft = entity;
        } else if (entity->IsFlagSet(SelectedFlag)) {
            // Only selected ground units count towards the average: two at x 100 and 140 give a
            // centre x of 120.
            sumX += entity->GetPosition().x;
            sumZ += entity->GetPosition().z;
            ++ground;
        }
    }
    float centreX = 0.0f;
    float centreZ = 0.0f;
    // The test also keeps the division away from a zero count.
    if (ground > 0) {
        centreX = sumX / static_cast<float>(ground);
        centreZ = sumZ / static_cast<float>(ground);
    } else if (lastAircraft) {
        centreX = lastAircraft->GetPosition().x;
        centreZ = lastAircraft->GetPosition().z;
    }
    // The height goes before normalizing, so the result has full length on the flat: (3, 2, 4)
    // becomes (0.6, 0, 0.8).
    facing.y = 0.0f;
    facing.Normalize();
    // The slots have to be laid out before the orders below, which read them by list position.
    LayoutFormation(type, spacing, centreX, centreZ, facing, true);

    ZUnitServices& services = ZUnitServices::Get();
    for (long i = 0; i < n; ++i) {
        ZEntity* entity = GetObjectAt(i);
        if (!entity || !entity->IsFlagSet(SelectedFlag))
            continue;
        // A formation near the border may reach past the map, so a slot at x -12 is ordered to 0
        // and one at 530 to 511. The ground height is then asked for the clamped point.
        const float x = std::max(0.0f, std::min(MapEdge, m_SlotX[i]));
        const float z = std::max(0.0f, std::min(MapEdge, m_SlotZ[i]));
        const float y = IsAircraft(entity) ? ZFormation::MoveAircraftHeight : services.GetGroundHeight(x, z);
        ZMessage message{ZUM_MOVE, 0, ZFSMP_ORDER};
        // The order carries no target entity, just the place and the direction of the slot.
        _ZEUnitCommandData record(nullptr, ZVector3(x, y, z), m_SlotDirection[i]);
        services.PostUnitMessage(entity, entity, message, &record);
    }
}
