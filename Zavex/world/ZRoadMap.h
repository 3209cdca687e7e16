#pragma once
// ZRoadMap: the coarse level of the path search. The tile map (at most 512 x 512, tile (x, y) at label index
// (x << 9) + y) is cut into 16 x 16 sectors of 32 x 32 tiles; sector s = (x / 32) * 16 + y / 32. Every sector
// is split into areas (free tiles connected inside the sector, 8-neighbour steps that do not cut a blocked
// corner), areas of neighbouring sectors are linked where free tiles touch across the border, and routes are
// searched over areas. A route is a list of ZRoadWaypoint records alternating walk and gate.
//
// Limits: a sector keeps at most 32 areas and 32 links. Tiles of areas beyond the 32nd are labelled as
// obstacles, and links beyond the 32nd are dropped (the first crossings in scan order are kept). A map
// smaller than 512 x 512 is built inside its own size: tiles outside it are obstacles.
#include "ZExport.h"
#include "world/ZRoadSector.h"
#include "world/ZRoadWaypoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZBitArray;
struct ZRoadBridge;
class ZTerrainPoint;

class ZAVEX_API ZRoadMap
{
public:
    static constexpr int MapSide = 512;
    static constexpr int SectorSide = 32;
    static constexpr int SectorsPerSide = 16;
    static constexpr int SectorCount = SectorsPerSide * SectorsPerSide;
    static constexpr uint8_t ObstacleLabel = 255;

    // FindRoute and RouteToClosest results.
    enum : int
    {
        RouteFound = 0,
        RouteBadEnds = 1,
        RouteNone = 2,
        RouteTooLong = 4,
        RouteNotBuilt = 7
    };

    ZRoadMap();
    virtual ~ZRoadMap();
    ZRoadMap(const ZRoadMap&) = delete;
    ZRoadMap& operator=(const ZRoadMap&) = delete;

    // Builds the areas and links. width and height (1..512) bound the map; obstacle bit of tile (x, y) is
    // height * x + y. The cost map is not read. The bridge list is borrowed and must outlive the road map's
    // searches. Returns 0; 1 for a size outside 1..512 or no obstacle bits (the map stays unbuilt).
    int Build(int width, int height, const unsigned char* costs, ZBitArray* obstacles, ZRoadBridge* bridges);

    // Searches a route from start to goal and writes at most capacity records to out (count receives the
    // number written). A goal on an obstacle is moved towards the start and written back into *goal.
    // 0 route, 1 an end point off the map or in an obstacle, 2 no route, 4 the route does not fit (the
    // records written are then the start-side part of the route, ending with a walk), 7 not built.
    int FindRoute(ZTerrainPoint* start, ZTerrainPoint* goal, ZRoadWaypoint* out, int capacity, int* count);

    // After FindRoute returned 2: the route to the searched area whose sector is nearest the goal sector,
    // ending at that area's seed tile. Results as FindRoute.
    int RouteToClosest(int* count);

    // True when the tile is an obstacle of this road map (also outside the map).
    bool IsWideObstacle(int x, int y) const;

    // Read access for tools and tests.
    bool IsBuilt() const { return m_Built; }
    uint8_t GetLabel(int x, int y) const;
    const ZRoadSector& GetSector(int s) const { return m_Sectors[s]; }
    static int SectorOf(int x, int y) { return (x / SectorSide) * SectorsPerSide + y / SectorSide; }
    int GetDroppedAreas() const { return m_DroppedAreas; }
    int GetDroppedLinks() const { return m_DroppedLinks; }

private:
    void AddLink(int s, int x1, int y1, int s2, int x2, int y2, int32_t kind);
    const ZRoadLink* FindLink(int s, int fromArea, int toSector, int toArea) const;
    void FloodArea(int s, int x, int y, uint8_t label);
    int Expand(int s1, int a1, int s2, int a2);
    int MakeRoute();
    bool InMap(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    uint8_t& Label(int x, int y) { return m_Labels[(static_cast<size_t>(x) << 9) + static_cast<size_t>(y)]; }
    ZRoadArea& Area(int s, int a) { return m_Sectors[s].areas[a]; }

    // Area accessors of the route search.
    void SetParent(int s, int a, int ps, int pa);
    void GetParent(int s, int a, int* ps, int* pa) const;
    void SetState(int s, int a, int32_t state) { m_Sectors[s].areas[a].state = state; }
    int32_t GetState(int s, int a) const { return m_Sectors[s].areas[a].state; }
    void SetCost(int s, int a, int32_t cost) { m_Sectors[s].areas[a].cost = cost; }
    int32_t GetCost(int s, int a) const { return m_Sectors[s].areas[a].cost; }

    int m_SectorsPerSide = SectorsPerSide;
    bool m_Built = false;
    int m_OpenCount = 0;
    std::vector<ZRoadSector> m_Sectors;
    int m_StartSector = -1;
    int m_StartArea = -1;
    int m_GoalSector = -1;
    int m_GoalArea = -1;
    int m_ReachedSector = -1;
    int m_ReachedArea = -1;
    std::vector<uint8_t> m_Labels;
    ZRoadWaypoint* m_Out = nullptr;
    int m_Capacity = 0;
    int m_Written = 0;
    int m_StartX = 0;
    int m_StartY = 0;
    int m_GoalX = 0;
    int m_GoalY = 0;
    ZRoadBridge* m_Bridges = nullptr;

    int m_Width = MapSide;
    int m_Height = MapSide;
    bool m_Searched = false; // the area states belong to a search that RouteToClosest may read
    int m_DroppedAreas = 0;
    int m_DroppedLinks = 0;
    std::vector<int32_t> m_Stack;       // flood fill work list (tile pairs)
    std::vector<ZRoadWaypoint> m_Route; // route records in search order, before they are reversed
    // Open areas of the route search as keys (f << 16) | (sector << 5) | area, smallest on top; a key whose
    // area was closed or got a smaller f since is left behind and skipped.
    std::vector<uint64_t> m_OpenKeys;
};
