/*
 * Cuts the map into square sectors, flood-fills the free tiles of each into numbered areas, and
 * finds coarse routes with an A* search over the links between areas. Build has to succeed before
 * FindRoute can run, and RouteToClosest works on the states, parents and output buffer that the
 * last FindRoute left behind. Expand follows one link at a time; MakeRoute then walks the parents
 * back from the reached area and turns each link into walk, gate or bridge records. The search
 * state is stored in the areas themselves, so one object can serve only one search at a time.
 */
#include "world/ZRoadMap.h"

#include "core/ZBitArray.h"
#include "world/ZRoadBridge.h"
#include "world/ZTerrainPoint.h"

#include <algorithm>
#include <functional>
#include <cstdlib>

namespace {
// Label of a free tile that no area has taken yet (only while building), and of a tile whose area did not
// fit into its sector (turned into an obstacle once the sector is labelled).
constexpr uint8_t Unlabelled = 254;
constexpr uint8_t Surplus = 253;
constexpr int32_t NoCost = 10000;
// Serves both as the limit on f in FindRoute and as the starting distance in RouteToClosest.
constexpr int32_t NoBound = 100000;

// Manhattan distance in whole sectors. Sector numbers run along y first, so with 16 sectors a
// side, sectors 0 and 17 are one step apart on each axis and the result is 2.
int SectorDistance(int s1, int s2)
{
    return std::abs(s1 / ZRoadMap::SectorsPerSide - s2 / ZRoadMap::SectorsPerSide) +
           std::abs(s1 % ZRoadMap::SectorsPerSide - s2 % ZRoadMap::SectorsPerSide);
}
} // namespace

ZRoadMap::ZRoadMap()
    : m_Sectors(SectorCount)
    , m_Labels(static_cast<size_t>(MapSide) * MapSide, ObstacleLabel)
{}

ZRoadMap::~ZRoadMap() = default;

uint8_t ZRoadMap::GetLabel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= MapSide || y >= MapSide)
        return ObstacleLabel;
    return m_Labels[(static_cast<size_t>(x) << 9) + static_cast<size_t>(y)];
}

// Also true for free tiles whose area did not fit into its sector, because Build relabels those as
// obstacles.
bool ZRoadMap::IsWideObstacle(int x, int y) const
{
    return GetLabel(x, y) == ObstacleLabel;
}

void ZRoadMap::SetParent(int s, int a, int ps, int pa)
{
    m_Sectors[s].areas[a].parentSector = ps;
    m_Sectors[s].areas[a].parentArea = pa;
}

void ZRoadMap::GetParent(int s, int a, int* ps, int* pa) const
{
    *ps = m_Sectors[s].areas[a].parentSector;
    *pa = m_Sectors[s].areas[a].parentArea;
}

// Returns 0 on success and 1 for a size outside 1..MapSide or missing obstacle bits. The work is
// done in three passes: label every tile, flood the areas of every sector, then link the areas.
int ZRoadMap::Build(int width, int height, const unsigned char* /*costs*/, ZBitArray* obstacles, ZRoadBridge* bridges)
{
    // Both flags stay down until the last pass is done, so after a refused build FindRoute answers
    // RouteNotBuilt instead of searching old areas.
    m_Built = false;
    m_Searched = false;
    if (width < 1 || width > MapSide || height < 1 || height > MapSide || !obstacles)
        return 1;
    m_SectorsPerSide = SectorsPerSide;
    m_Width = width;
    m_Height = height;
    // Only the pointer is kept, and MakeRoute reads the list again, so the bridges must outlive
    // every route made on this map.
    m_Bridges = bridges;
    m_DroppedAreas = 0;
    m_DroppedLinks = 0;

    // The obstacle bits are packed with the map's own height as stride, whereas the labels use a
    // fixed stride of 512. In a map 80 tiles high, tile (2, 3) is bit 163 but label 1027.
    for (int x = 0; x < MapSide; ++x)
        for (int y = 0; y < MapSide; ++y)
            Label(x, y) = (InMap(x, y) && !obstacles->IsEnabled(height * x + y)) ? Unlabelled : ObstacleLabel;

    // Areas, sector by sector, seeds in scan order (x outer, y inner).
    for (int s = 0; s < SectorCount; ++s) {
        ZRoadSector& sector = m_Sectors[s];
        sector = ZRoadSector();
        const int ox = (s / SectorsPerSide) * SectorSide;
        const int oy = (s % SectorsPerSide) * SectorSide;
        bool surplus = false;
        for (int x = ox; x < ox + SectorSide; ++x)
            for (int y = oy; y < oy + SectorSide; ++y) {
                if (Label(x, y) != Unlabelled)
                    continue;
                if (sector.areaCount < ZRoadSector::MaxAreas) {
                    // The count before the increment is the new area's number, so labels run from
                    // 0 to areaCount - 1. AddLink relies on this to tell real areas from the
                    // special labels.
                    FloodArea(s, x, y, sector.areaCount);
                    ZRoadArea& area = sector.areas[sector.areaCount];
                    // The seed is the area's first tile in scan order and therefore surely inside
                    // it; RouteToClosest uses it as a substitute goal.
                    area.seedX = x;
                    area.seedY = y;
                    ++sector.areaCount;
                } else {
                    FloodArea(s, x, y, Surplus);
                    surplus = true;
                    ++m_DroppedAreas;
                }
            }
        if (surplus)
            for (int x = ox; x < ox + SectorSide; ++x)
                for (int y = oy; y < oy + SectorSide; ++y)
                    if (Label(x, y) == Surplus)
                        Label(x, y) = ObstacleLabel;
    }

    // Links across the borders: corners, then the x edges, then the y edges.
    for (int s = 0; s < SectorCount; ++s) {
        const int ox = (s / SectorsPerSide) * SectorSide;
        const int oy = (s % SectorsPerSide) * SectorSide;
        const int last = SectorSide - 1;
        // Records the crossing from this sector's side only; the neighbour adds the opposite
        // direction on its own turn. All sectors must be labelled before this pass, because
        // AddLink also checks the area count of the sector on the other side.
        auto pair = [&](int x1, int y1, int x2, int y2) {
            if (x2 < 0 || y2 < 0 || x2 >= MapSide || y2 >= MapSide)
                return;
            if (Label(x1, y1) == ObstacleLabel || Label(x2, y2) == ObstacleLabel)
                return;
            AddLink(s, x1, y1, SectorOf(x2, y2), x2, y2, ZRoadLink::Neighbour);
        };
        pair(ox, oy, ox - 1, oy - 1);
        pair(ox, oy + last, ox - 1, oy + last + 1);
        pair(ox + last, oy, ox + last + 1, oy - 1);
        pair(ox + last, oy + last, ox + last + 1, oy + last + 1);
        for (int y = oy; y <= oy + last; ++y) {
            pair(ox, y, ox - 1, y);
            pair(ox + last, y, ox + last + 1, y);
        }
        for (int x = ox; x <= ox + last; ++x) {
            pair(x, oy, x, oy - 1);
            pair(x, oy + last, x, oy + last + 1);
        }
    }

    // Bridges come after the borders, and AddLink keeps one link per pair of areas whatever its
    // kind. A bridge between areas that already touch therefore adds nothing, and of two bridges
    // joining the same areas the first in the list wins.
    for (ZRoadBridge* bridge = m_Bridges; bridge; bridge = bridge->next) {
        const ZTerrainPoint& p1 = bridge->p1;
        const ZTerrainPoint& p4 = bridge->p4;
        if (!InMap(p1.x, p1.y) || !InMap(p4.x, p4.y))
            continue;
        const int s1 = SectorOf(p1.x, p1.y);
        const int s4 = SectorOf(p4.x, p4.y);
        AddLink(s1, p1.x, p1.y, s4, p4.x, p4.y, ZRoadLink::Bridge);
        AddLink(s4, p4.x, p4.y, s1, p1.x, p1.y, ZRoadLink::Bridge);
    }

    m_Built = true;
    return 0;
}

// Gives the label to every free tile of sector s that can be reached from (x, y) without leaving
// the sector. Parts joined only through a neighbouring sector become separate areas, which the
// links connect again.
void ZRoadMap::FloodArea(int s, int x, int y, uint8_t label)
{
    // Iterative: a sector holds at most 1024 tiles, and each tile pushes at most 8 neighbours.
    const int ox = (s / SectorsPerSide) * SectorSide;
    const int oy = (s % SectorsPerSide) * SectorSide;
    auto inSector = [&](int tx, int ty) {
        return tx >= ox && tx < ox + SectorSide && ty >= oy && ty < oy + SectorSide;
    };
    m_Stack.clear();
    m_Stack.push_back(x);
    m_Stack.push_back(y);
    while (!m_Stack.empty()) {
        // The coordinates come off in reverse order, since y was pushed last.
        const int cy = m_Stack.back();
        m_Stack.pop_back();
        const int cx = m_Stack.back();
        m_Stack.pop_back();
        // A tile may be pushed by several neighbours before it is labelled, so it is tested again
        // here and later copies are discarded.
        if (!inSector(cx, cy) || Label(cx, cy) != Unlabelled)
            continue;
        Label(cx, cy) = label;
        static constexpr int diagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        // Diagonal steps do not make an area larger than straight steps would: when one of the two
        // side tiles is free, it touches both ends of the diagonal and joins them anyway.
        for (const auto& d : diagonal) {
            const int nx = cx + d[0];
            const int ny = cy + d[1];
            if (!inSector(nx, ny) || Label(nx, ny) != Unlabelled)
                continue;
            // No step across a corner that is blocked on both sides.
            if (Label(nx, cy) == ObstacleLabel && Label(cx, ny) == ObstacleLabel)
                continue;
            m_Stack.push_back(nx);
            m_Stack.push_back(ny);
        }
        static constexpr int straight[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
        for (const auto& d : straight) {
            const int nx = cx + d[0];
            const int ny = cy + d[1];
            if (!inSector(nx, ny) || Label(nx, ny) != Unlabelled)
                continue;
            m_Stack.push_back(nx);
            m_Stack.push_back(ny);
        }
    }
}

// Adds a one-way link from the area at (x1, y1) in sector s to the area at (x2, y2) in sector s2.
// Both sectors must have their final area counts.
void ZRoadMap::AddLink(int s, int x1, int y1, int s2, int x2, int y2, int32_t kind)
{
    ZRoadSector& sector = m_Sectors[s];
    const int from = Label(x1, y1);
    const int to = Label(x2, y2);
    // Only links between real areas: a bridge end on an obstacle or in a dropped area links nothing.
    if (from >= sector.areaCount || to >= m_Sectors[s2].areaCount)
        return;
    for (int i = 0; i < sector.linkCount; ++i) {
        const ZRoadLink& link = sector.links[i];
        if (link.fromArea == from && link.toSector == s2 && link.toArea == to)
            return; // the first crossing found in scan order is the gate
    }
    // The drop affects this direction only. The other sector may still hold its own link, so the
    // search can cross one way and not the other; MakeRoute allows for that.
    if (sector.linkCount >= ZRoadSector::MaxLinks) {
        ++m_DroppedLinks;
        return;
    }
    ZRoadLink& link = sector.links[sector.linkCount++];
    link.fromArea = from;
    link.x1 = x1;
    link.y1 = y1;
    link.toSector = s2;
    link.toArea = to;
    link.x2 = x2;
    link.y2 = y2;
    link.kind = kind;
}

const ZRoadLink* ZRoadMap::FindLink(int s, int fromArea, int toSector, int toArea) const
{
    const ZRoadSector& sector = m_Sectors[s];
    for (int i = 0; i < sector.linkCount; ++i) {
        const ZRoadLink& link = sector.links[i];
        if (link.fromArea == fromArea && link.toSector == toSector && link.toArea == toArea)
            return &link;
    }
    return nullptr;
}

// A* over areas, not tiles. It may move the caller's goal point, and it remembers out and capacity
// for a later RouteToClosest. When both ends are inside the map but one lies on an obstacle after
// the goal has been moved, the result is RouteBadEnds and count is not written.
int ZRoadMap::FindRoute(ZTerrainPoint* start, ZTerrainPoint* goal, ZRoadWaypoint* out, int capacity, int* count)
{
    if (!m_Built)
        return RouteNotBuilt;
    if (!start || !goal || !count || !InMap(start->x, start->y) || !InMap(goal->x, goal->y))
        return RouteBadEnds;
    // Lowered until both ends have proved usable, so that RouteToClosest refuses to work after a
    // search that stopped at a blocked end.
    m_Searched = false;

    // Walk a goal on an obstacle towards the start until it is free (or stands on the start).
    int gx = goal->x;
    int gy = goal->y;
    // Both axes move one tile per pass until they line up with the start. From goal (10, 4) with
    // start (7, 3) the tiles tried are (9, 3), (8, 3) and (7, 3). Stopping on the start ends the
    // loop even when the start itself is blocked.
    while (GetLabel(gx, gy) == ObstacleLabel) {
        if (gx == start->x && gy == start->y)
            break;
        if (gx != start->x)
            gx += gx < start->x ? 1 : -1;
        if (gy != start->y)
            gy += gy < start->y ? 1 : -1;
    }
    goal->x = gx;
    goal->y = gy;
    m_GoalX = gx;
    m_GoalY = gy;
    m_GoalSector = SectorOf(gx, gy);
    m_GoalArea = GetLabel(gx, gy);

    m_StartX = start->x;
    m_StartY = start->y;
    m_StartSector = SectorOf(m_StartX, m_StartY);
    m_StartArea = GetLabel(m_StartX, m_StartY);
    m_ReachedSector = -1;
    m_ReachedArea = -1;
    m_Out = out;
    m_Capacity = out ? capacity : 0;
    m_Written = 0;
    if (m_StartArea == ObstacleLabel || m_GoalArea == ObstacleLabel)
        return RouteBadEnds;

    // Parents are not reset: an area gets a new parent whenever it is opened, and old ones in
    // areas still marked New are not followed.
    for (ZRoadSector& sector : m_Sectors)
        for (int a = 0; a < sector.areaCount; ++a) {
            sector.areas[a].state = ZRoadArea::New;
            sector.areas[a].cost = NoCost;
        }
    SetState(m_StartSector, m_StartArea, ZRoadArea::Open);
    SetParent(m_StartSector, m_StartArea, -1, -1);
    SetCost(m_StartSector, m_StartArea, 0);
    m_Searched = true;
    // RouteFound with a count of 0 means that both ends share an area and no link has to be
    // crossed.
    if (m_StartSector == m_GoalSector && m_StartArea == m_GoalArea) {
        *count = 0;
        return RouteFound;
    }

    // The open area of smallest f, then sector, then area: the order of a scan of every sector's areas that
    // keeps the first smallest f.
    auto keyOf = [this](int s, int a) {
        // Packs f, sector and area into one number so that a plain comparison gives the wanted
        // order. For f 30, sector 17 and area 2 the key is (30 << 16) + (17 << 5) + 2 = 1966626.
        // Area numbers must stay below 32 and sector numbers below 2048, or the fields would
        // overlap.
        const int64_t f = static_cast<int64_t>(GetCost(s, a)) + 10 * SectorDistance(m_GoalSector, s);
        return (static_cast<uint64_t>(f) << 16) | (static_cast<uint64_t>(s) << 5) | static_cast<uint64_t>(a);
    };
    m_OpenKeys.clear();
    auto push = [this](uint64_t key) {
        m_OpenKeys.push_back(key);
        std::push_heap(m_OpenKeys.begin(), m_OpenKeys.end(), std::greater<uint64_t>());
    };
    push(keyOf(m_StartSector, m_StartArea));
    // Counts open areas, not heap entries; the heap may also hold outdated keys.
    m_OpenCount = 1;
    while (m_OpenCount > 0 && !m_OpenKeys.empty()) {
        std::pop_heap(m_OpenKeys.begin(), m_OpenKeys.end(), std::greater<uint64_t>());
        const uint64_t key = m_OpenKeys.back();
        m_OpenKeys.pop_back();
        const int bestSector = static_cast<int>((key >> 5) & 0x7FFu);
        const int bestArea = static_cast<int>(key & 31u);
        // An area that became cheaper is pushed again and its old key stays in the heap. If it was
        // pushed with f 60 and later with f 50, the 50 is used and closes it, and the 60 is
        // skipped here.
        if (GetState(bestSector, bestArea) != ZRoadArea::Open || keyOf(bestSector, bestArea) != key)
            continue;
        // No open area is below the bound: the search ends as when none is open.
        if ((key >> 16) >= static_cast<uint64_t>(NoBound))
            break;

        const ZRoadSector& sector = m_Sectors[bestSector];
        for (int i = 0; i < sector.linkCount; ++i) {
            const ZRoadLink& link = sector.links[i];
            if (link.fromArea != bestArea)
                continue;
            // Expand does not report whether it changed the target, so state and cost are noted
            // first and compared afterwards. Without the comparison, unchanged areas would be
            // pushed again for every link that leads to them.
            const int32_t stateBefore = GetState(link.toSector, link.toArea);
            const int32_t costBefore = GetCost(link.toSector, link.toArea);
            if (Expand(bestSector, bestArea, link.toSector, link.toArea) == 1) {
                const int result = MakeRoute();
                *count = m_Written;
                return result;
            }
            // An area opened or made cheaper goes on the heap with its new f.
            if (GetState(link.toSector, link.toArea) == ZRoadArea::Open &&
                (stateBefore != ZRoadArea::Open || GetCost(link.toSector, link.toArea) != costBefore))
                push(keyOf(link.toSector, link.toArea));
        }
        --m_OpenCount;
        SetState(bestSector, bestArea, ZRoadArea::Closed);
    }
    *count = 0;
    return RouteNone;
}

// Follows one link from (s1, a1) to (s2, a2). Returns 1 when that reaches the goal area, otherwise
// 0 after opening the target or lowering its cost.
int ZRoadMap::Expand(int s1, int a1, int s2, int a2)
{
    // Stopping at the first contact loses nothing. The last link costs exactly the estimate used
    // to rank (s1, a1), so the total equals its f, and no other open area has a smaller one.
    if (s2 == m_GoalSector && a2 == m_GoalArea) {
        SetParent(s2, a2, s1, a1);
        m_ReachedSector = s2;
        m_ReachedArea = a2;
        return 1;
    }
    // The cost counts sectors, not tiles: a straight crossing adds 10, a diagonal one 20, and a
    // bridge 10 for each sector step between its banks. The estimate uses the same measure and
    // never exceeds the real cost, so closed areas need no second visit.
    const int32_t cost = GetCost(s1, a1) + 10 * SectorDistance(s1, s2);
    const int32_t state = GetState(s2, a2);
    if (state == ZRoadArea::Open) {
        if (cost < GetCost(s2, a2)) {
            SetCost(s2, a2, cost);
            SetParent(s2, a2, s1, a1);
        }
    } else if (state == ZRoadArea::New) {
        SetCost(s2, a2, cost);
        SetParent(s2, a2, s1, a1);
        ++m_OpenCount;
        SetState(s2, a2, ZRoadArea::Open);
    }
    return 0;
}

// Each record runs from its first point to its second. With 32-tile sectors on open ground, start
// (5, 5) and goal (40, 5) give a walk to (31, 0), a gate to (32, 0) and a walk to (40, 5): the
// gate is the first crossing found, not the nearest.
int ZRoadMap::MakeRoute()
{
    // The records are made from the goal backwards, then reversed so that they run from the start.
    m_Route.clear();
    int cs = m_ReachedSector >= 0 ? m_ReachedSector : m_GoalSector;
    int ca = m_ReachedSector >= 0 ? m_ReachedArea : m_GoalArea;
    int px = m_GoalX;
    int py = m_GoalY;
    int steps = 0;
    while (cs != m_StartSector || ca != m_StartArea) {
        int ps = -1;
        int pa = -1;
        GetParent(cs, ca, &ps, &pa);
        // A parent of -1 belongs to the start alone. The step limit is the greatest possible
        // number of areas, so a longer chain could only be going round in a loop.
        if (ps < 0 || pa < 0 || ++steps > SectorCount * ZRoadSector::MaxAreas)
            return RouteNone;
        int x1, y1, x2, y2, kind;
        if (const ZRoadLink* link = FindLink(cs, ca, ps, pa)) {
            x1 = link->x1, y1 = link->y1, x2 = link->x2, y2 = link->y2, kind = link->kind;
        } else if (const ZRoadLink* forward = FindLink(ps, pa, cs, ca)) {
            // The way back was dropped from a full sector: the crossing the search came through, reversed.
            x1 = forward->x2, y1 = forward->y2, x2 = forward->x1, y2 = forward->y1, kind = forward->kind;
        } else
            return RouteNone;
        // A bridge link stores only its two banks, so the bridge is looked up by those tiles to
        // get the points between them. It adds four records where a gate adds two, which keeps the
        // total odd.
        if (kind == ZRoadLink::Bridge) {
            const ZRoadBridge* bridge = m_Bridges;
            bool forward = false;
            for (; bridge; bridge = bridge->next) {
                if (bridge->p1.x == x1 && bridge->p1.y == y1 && bridge->p4.x == x2 && bridge->p4.y == y2) {
                    forward = true;
                    break;
                }
                if (bridge->p4.x == x1 && bridge->p4.y == y1 && bridge->p1.x == x2 && bridge->p1.y == y2)
                    break;
            }
            if (!bridge)
                return RouteNone;
            const ZTerrainPoint& near = forward ? bridge->p2 : bridge->p3; // bridge point beside (x1, y1)
            const ZTerrainPoint& bank = forward ? bridge->p1 : bridge->p4;
            const ZTerrainPoint& far = forward ? bridge->p3 : bridge->p2;
            m_Route.push_back({x1, y1, px, py, ZRoadWaypoint::Walk});
            m_Route.push_back({near.x, near.y, bank.x, bank.y, ZRoadWaypoint::Bridge});
            m_Route.push_back({far.x, far.y, near.x, near.y, ZRoadWaypoint::Walk});
            m_Route.push_back({x2, y2, far.x, far.y, ZRoadWaypoint::Bridge});
        } else {
            m_Route.push_back({x1, y1, px, py, ZRoadWaypoint::Walk});
            m_Route.push_back({x2, y2, x1, y1, ZRoadWaypoint::Gate});
        }
        // The parent's side of the crossing becomes the end point of the next walk towards the
        // start.
        px = x2;
        py = y2;
        cs = ps;
        ca = pa;
    }
    m_Route.push_back({m_StartX, m_StartY, px, py, ZRoadWaypoint::Walk});
    std::reverse(m_Route.begin(), m_Route.end());

    int n = static_cast<int>(m_Route.size());
    int result = RouteFound;
    // A capacity of 256 keeps 255 records and a capacity of 4 keeps 3. Without an output buffer
    // the capacity is 0, so nothing is copied and the result is RouteTooLong.
    if (n > m_Capacity) {
        // Keep the start-side part, cut after a walk so that it still alternates walk and gate.
        n = m_Capacity <= 0 ? 0 : (m_Capacity % 2 ? m_Capacity : m_Capacity - 1);
        result = RouteTooLong;
    }
    std::copy(m_Route.begin(), m_Route.begin() + n, m_Out);
    m_Written = n;
    return result;
}

// Makes a route to the area nearest the goal among those the last search opened, for use when the
// goal itself could not be reached. It writes to the buffer given to that FindRoute, which must
// still be valid.
int ZRoadMap::RouteToClosest(int* count)
{
    if (!m_Built)
        return RouteNotBuilt;
    if (!count || !m_Searched)
        return RouteBadEnds;
    int bestSector = -1;
    int bestArea = -1;
    int bound = NoBound;
    for (int s = 0; s < SectorCount; ++s) {
        const ZRoadSector& sector = m_Sectors[s];
        for (int a = 0; a < sector.areaCount; ++a) {
            if (sector.areas[a].state == ZRoadArea::New)
                continue;
            const int d = SectorDistance(s, m_GoalSector);
            // Nearness is measured in sectors. The strict comparison keeps the first area in scan
            // order on a tie, and an opened area in the goal's own sector has distance 0 and
            // cannot be beaten.
            if (d < bound) {
                bound = d;
                bestSector = s;
                bestArea = a;
            }
        }
    }
    if (bestSector < 0)
        return RouteNone;
    m_ReachedSector = bestSector;
    m_ReachedArea = bestArea;
    // Only the stored goal tile changes, not the caller's point or the goal sector. If the start's
    // own area is nearest, the route is a single walk from the start to this seed.
    m_GoalX = m_Sectors[bestSector].areas[bestArea].seedX;
    m_GoalY = m_Sectors[bestSector].areas[bestArea].seedY;
    const int result = MakeRoute();
    *count = m_Written;
    return result;
}
