#pragma once
// ZPathFinder: path search between two cells of a rectangular grid of at most 512 x 512 cells.
//
// Algorithms (ePathFindingAlg): A*; staged A* (each stage stops within a shrinking distance of the goal and
// appends behind the earlier stages); road-map A* (stages between the waypoints of a road-map route). A
// search is prepared by FindPathInit and run in slices by FindPathUpdate under a budget of opened cells. The
// result is the corner cells of the grid path written into a ZPath, optionally smoothed afterwards, either by
// cutting corners along clear straight lines or, with a turning radius of 2 or more, by circular arcs and
// tangents.
//
// Search rules: 8 neighbours in eDirection order; 10 per straight step, 14 per diagonal step; a diagonal step
// needs both orthogonal neighbours free (no corner cutting); the open list is ordered by f = g + 10 x
// Manhattan distance to the goal, ties by the smaller x, then the smaller y; the goal counts as reached when
// it is generated, and closed cells are never reopened. The heuristic overestimates on diagonals, so a path
// is not always a shortest one.
//
// Cell (x, y) is x * height + y, for its node word as for its cost byte and obstacle bit: the cells of a
// small grid lie together at the start of a fixed 512 x 512 node array allocated once with the finder, and
// a cell's neighbours are a fixed step away. A search allocates nothing per cell and touches only the cells
// it reaches: each node word carries a search stamp, and a word stamped by an earlier search reads as new.
// The open cells sit in an indexed binary heap of 64-bit keys (f << 18) | cell; as y < height, the cell
// orders as (x, y) does, so the keys order exactly as the open list's order (f, then x, then y). ZOpenList
// keeps that order as a tree for whoever needs one. The finder reads no manager: the caller binds the grid
// with Init.
#include "ZExport.h"
#include "ZZeroedBytes.h"
#include "world/ZRoadWaypoint.h"
#include "world/ZTerrainPoint.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

class ZBitArray;
class ZDynamicMap;
class ZPath;
class ZRoadMap;
struct ZRoadBridge;

// A grid cell as the finder's callers pass it: only x and y are read.
using ZPoint = ZTerrainPoint;

enum ePathFindingAlg : int32_t
{
    PFA_ASTAR = 0,  // A*
    PFA_GASTAR = 1, // staged A*
    PFA_RASTAR = 2  // road-map A*
};

enum ePathFindRV : int32_t
{
    PF_DONE = 0,     // path written
    PF_BAD_ENDS = 1, // start or goal outside the grid, start occupied, no free cell for the goal
    PF_NO_PATH = 2,
    PF_BAD_ALGORITHM = 3, // algorithm outside 0..2
    PF_PATH_FULL = 4,     // the result path's capacity was reached
    PF_NO_MEMORY = 5,
    PF_BUDGET_USED = 6,    // call FindPathUpdate again
    PF_NOT_INITIALISED = 7 // no grid bound, or no search prepared
};

// Steps (dx, dy): 0 (-1, +1), 1 (-1, 0), 2 (-1, -1), 3 (0, -1), 4 (+1, -1), 5 (+1, 0), 6 (+1, +1), 7 (0, +1).
// Odd directions are straight, even ones diagonal. DIR_START marks the start cell.
enum eDirection : int32_t
{
    DIR_0 = 0,
    DIR_1,
    DIR_2,
    DIR_3,
    DIR_4,
    DIR_5,
    DIR_6,
    DIR_7,
    DIR_START = 8
};

class ZAVEX_API ZPathFinder
{
public:
    static constexpr int MaxSide = 512;
    static constexpr int MaxWaypoints = 512;

    ZPathFinder();
    virtual ~ZPathFinder();
    ZPathFinder(const ZPathFinder&) = delete;
    ZPathFinder& operator=(const ZPathFinder&) = delete;

    // Binds the grid: width x height cells (1..512 each), cost bytes (may be null: all 0), obstacle bits, and
    // the bits the search itself tests (null: the obstacle bits). All borrowed. 0; 5 when the node array or
    // the open list cannot be allocated; 1 for a size outside 1..512 or no obstacle bits (not initialised).
    ePathFindRV Init(int width, int height, const unsigned char* costs, ZBitArray* obstacles,
                     ZBitArray* searchObstacles);

    // Prepares a search from start to goal into path (borrowed). An occupied goal is moved towards the start
    // to the first free cell (the caller's goal is not changed). Headings are byte headings (256 per turn,
    // 0 towards +y, 64 towards +x), -1 for none. reserved has no effect; costShift (at most 8) applies to the
    // cost test of the arc smoothing. 0, or 7 not initialised, 1 bad end points, 3 bad algorithm, 5 set-up
    // failed.
    ePathFindRV FindPathInit(ZPoint& start, int startHeading, ZPoint& goal, int goalHeading, unsigned char turnRadius,
                             bool reverseArcs, unsigned char reserved, bool smoothing, unsigned char costShift,
                             ZPath* path, ePathFindingAlg alg);

    // Runs the prepared search for about `budget` opened cells; a negative budget means no limit. 0 done
    // (path written, smoothed when asked), 6 budget used (call again), 2 no path, other codes as above.
    ePathFindRV FindPathUpdate(int budget);

    // After a failed search: the path to the searched cell nearest the goal, smoothed like a found path.
    // A single cell gives an empty path.
    ePathFindRV GetPathToClosestNode();

    // The searched cell nearest the goal (10 x Manhattan distance; x outer, y inner, first wins).
    // 0, or 7 when no search was prepared.
    ePathFindRV GetClosestNode(ZPoint* out);

    // The result path of the current search (borrowed).
    ZPath* GetFinalPath() const { return m_Path; }
    // Cells put on the open list since the last FindPathInit (what a budget counts), for measuring.
    uint32_t GetCellsOpened() const { return m_CellsOpened; }
    // Cells taken from the open list and expanded since the last FindPathInit, for measuring.
    uint32_t GetCellsExpanded() const { return m_CellsExpanded; }
    // Occupancy then comes from the map's IsEnabled instead of the search bits (borrowed; null: none).
    void SetDynamicObstaclesMap(ZDynamicMap* map) { m_DynamicMap = map; }
    // Extra cost bytes, same layout as the cost map, added to it (saturating at 255) (borrowed; null: none).
    void SetAdditionalCost(unsigned char* costs) { m_AdditionalCosts = costs; }

    // Adds a bridge for the road-map search: p1 and p4 the banks, p2 and p3 points on the bridge. False when
    // a point lies outside the grid or the record cannot be allocated.
    bool AddBridge(ZTerrainPoint p1, ZTerrainPoint p2, ZTerrainPoint p3, ZTerrainPoint p4);

protected:
    // Open-list order of two keys (y << 16) + x: negative, 0, positive.
    int CmpCost(uint32_t a, uint32_t b) const;
    // The node word of cell (x, y): bits 0-3 parent direction, 4-5 list state, 6-31 g. Only the words of
    // cells the current search reached are meaningful (the others read as new through CellWord).
    uint32_t& NodeWord(int x, int y) { return m_Nodes[CellOf(x, y)].word; }
    uint32_t NodeWord(int x, int y) const { return m_Nodes[CellOf(x, y)].word; }

    enum : uint32_t
    {
        ListOpen = 0,
        ListClosed = 1,
        ListNew = 2
    };
    static uint32_t NodeDir(uint32_t node) { return node & 0xFu; }
    static uint32_t NodeState(uint32_t node) { return (node >> 4) & 0x3u; }
    static uint32_t NodeCost(uint32_t node) { return node >> 6; }

private:
    friend class ZOpenList;

    // A node word with the stamp of the search that last wrote it.
    struct Node
    {
        uint32_t word;
        uint32_t stamp;
    };
    uint32_t CellOf(int x, int y) const
    {
        return static_cast<uint32_t>(x) * static_cast<uint32_t>(m_Height) + static_cast<uint32_t>(y);
    }
    // The node word as the current search sees it: new when an earlier search wrote it.
    uint32_t CellWord(uint32_t cell) const
    {
        return m_Nodes[cell].stamp == m_Stamp ? m_Nodes[cell].word : (ListNew << 4);
    }
    // Writes a node word for the current search.
    void WriteCell(uint32_t cell, uint32_t word)
    {
        m_Nodes[cell].word = word;
        m_Nodes[cell].stamp = m_Stamp;
    }

    // A circle of the arc smoothing: centre and turning sense (side true: clockwise in byte headings).
    struct Circle
    {
        int32_t x = 0;
        int32_t y = 0;
        bool side = false;
    };
    // An arc kept back so that the next piece can continue it on the same circle.
    struct PendingArc
    {
        int32_t cx = -1; // -1, -1: none
        int32_t cy = -1;
        int32_t h1 = 0;
        int32_t h2 = 0;
        bool side = false;
        bool reverse = false;
    };

    bool GAstarInit(int stages);
    ePathFindRV GAstarUpdate(int budget);
    bool RAstarInit();
    ePathFindRV RAstarUpdate(int budget);
    // The staged searches (GA*, RA*) share one loop: a finished stage starts the next or ends the search,
    // a failed stage restarts once as plain A* from the initial start.
    ePathFindRV StagedUpdate(int budget, bool roadMap);
    bool AstarInit(int near, uint32_t first);
    ePathFindRV AstarUpdate(int budget, int& used);
    // Occupied neighbours of (x, y) as bits (dx + 1) * 3 + (dy + 1); cells outside the grid count as occupied.
    uint32_t OccupiedAround(int x, int y) const;
    // Heap of open cells.
    void HeapPush(uint64_t key);
    void HeapDecrease(uint32_t cell, uint64_t key);
    uint64_t HeapPop();
    void HeapUp(uint32_t at, uint64_t key);
    ePathFindRV MakePath();
    // Reaches the free neighbour in direction dir of the expanded cell (x, y) with cost g: 1 when it is
    // the goal (or near enough), else 0 after opening or improving it.
    int AdjustAdjacentNode(uint32_t cell, int x, int y, int dir, uint32_t g);
    bool OccupiedNode(int x, int y) const;
    uint8_t Cost(int x, int y) const;
    bool bWalkable(int x0, int y0, int x1, int y1) const;
    ePathFindRV Smooth();
    ePathFindRV TurningSmooth(const ZTerrainPoint& p0, int h0, const ZTerrainPoint& p1, int h1, uint32_t& n);
    ePathFindRV DrawArc(const Circle& c, int h1, int h2, uint32_t& n, bool reverse, bool delayed);
    ePathFindRV DrawArc(const Circle& c, const ZTerrainPoint& p, const ZTerrainPoint& q, uint32_t& n, bool reverse,
                        bool delayed);
    bool DrawPoint(int x, int y, uint32_t& n);
    ePathFindRV FlushArc(uint32_t& n);
    void PushDelayedArc() { m_SavedArc = m_Arc; }
    void PopDelayedArc() { m_Arc = m_SavedArc; }

    bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    static uint32_t Key(int x, int y) { return (static_cast<uint32_t>(y) << 16) + static_cast<uint32_t>(x); }
    static uint32_t MakeWord(uint32_t dir, uint32_t state, uint32_t g)
    {
        return (dir & 0xFu) | ((state & 0x3u) << 4) | (g << 6);
    }
    // The heap key of open cell (x, y): f above the cell, so that keys order by f, then x, then y.
    static constexpr uint64_t CellMask = (1u << 18) - 1;
    uint64_t HeapKey(uint32_t cell, int x, int y, uint32_t g) const
    {
        const uint32_t h = 10u * static_cast<uint32_t>(std::abs(m_Goal.x - x) + std::abs(m_Goal.y - y));
        return (static_cast<uint64_t>(g + h) << 18) | cell;
    }
    void BindSearchWords();
    bool EnsureScratch(uint32_t count);

    int8_t m_Dx[8] = {};
    int8_t m_Dy[8] = {};
    int32_t m_Step[8] = {}; // cell index step per direction on the bound grid
    uint8_t m_Reserved = 0;
    uint8_t m_CostShift = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    ZTerrainPoint m_Start;
    ZTerrainPoint m_Goal;
    int32_t m_StartHeading = -1;
    int32_t m_GoalHeading = -1;
    int32_t m_ReachedX = -1;
    int32_t m_ReachedY = -1;
    int32_t m_Near = 0;
    const unsigned char* m_Costs = nullptr;
    const unsigned char* m_AdditionalCosts = nullptr;
    ZBitArray* m_SearchObstacles = nullptr;
    ZBitArray* m_Obstacles = nullptr;
    ZDynamicMap* m_DynamicMap = nullptr;
    ZZeroedArray<Node> m_Nodes;              // zero pages until a search first writes them
    uint32_t m_Stamp = 0;                    // of the current search; 0 marks no search
    std::unique_ptr<uint64_t[]> m_Heap;      // open cells, smallest key first, 1-based
    std::unique_ptr<uint32_t[]> m_HeapIndex; // per cell: its place in the heap while it is open
    uint32_t m_HeapSize = 0;
    const uint32_t* m_SearchWords = nullptr; // the search obstacle bits read word-wise, when they cover the grid
    uint8_t m_TurnRadius = 0;
    bool m_ReverseArcs = false;
    bool m_Smoothing = false;
    PendingArc m_Arc;
    PendingArc m_SavedArc;
    ZPath* m_Path = nullptr;
    ePathFindingAlg m_Algorithm = PFA_ASTAR;
    bool m_Searching = false;
    bool m_Initialised = false;
    int32_t m_Stages = 0;
    uint32_t m_First = 0;
    ZTerrainPoint m_InitialStart;
    ZTerrainPoint m_InitialGoal;
    uint32_t m_PointsMade = 0;
    uint32_t m_CellsOpened = 0;
    uint32_t m_CellsExpanded = 0;
    int32_t m_StagesLeft = 0;
    bool m_Restarted = false;
    std::unique_ptr<ZRoadWaypoint[]> m_Waypoints;
    int32_t m_WaypointCount = 0;
    std::unique_ptr<ZRoadMap> m_RoadMap;
    ZRoadBridge* m_Bridges = nullptr;

    // Smoothing reads the path's corner points from this copy while it rewrites the path (grows only).
    std::unique_ptr<ZTerrainPoint[]> m_Scratch;
    uint32_t m_ScratchSize = 0;
};
