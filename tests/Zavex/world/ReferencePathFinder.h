#pragma once
// ReferencePathFinder: the reference the optimised grid path finder (world/ZPathFinder) must match. It is
// the finder in its plain form, before it got its own heap, generation stamps and word-wise obstacle tests:
// a balanced tree as the open list, every node cleared before each search, one obstacle bit read at a
// time. Slow but easy to follow, it is the oracle of ZPathFinderEquivalenceTest, which runs both on
// the same grids and queries and demands the same answers, paths and counts. Change it only together with
// a deliberate change of what the finder answers. Include from one test program only.
#include "core/ZBitArray.h"
#include "core/ZFloatToInt.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZPathFinder.h"
#include "world/ZRoadBridge.h"
#include "world/ZRoadMap.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace reference {
class ReferencePathFinder;

// One tree node. keyBalance: bits 0-29 the key, bits 30-31 the balance (Balanced, LeftHigh, RightHigh).
// A node on the free list is chained through `right`.
struct ReferenceOpenNode
{
    static constexpr uint32_t KeyMask = 0x3FFFFFFFu;
    static constexpr int BalanceShift = 30;
    enum : uint32_t
    {
        Balanced = 0,
        LeftHigh = 1,
        RightHigh = 2
    };

    uint32_t Key() const { return keyBalance & KeyMask; }
    uint32_t Balance() const { return keyBalance >> BalanceShift; }
    void SetKey(uint32_t key) { keyBalance = (keyBalance & ~KeyMask) | (key & KeyMask); }
    void SetBalance(uint32_t balance) { keyBalance = (keyBalance & KeyMask) | (balance << BalanceShift); }

    uint32_t keyBalance = 0;
    ReferenceOpenNode* left = nullptr;
    ReferenceOpenNode* right = nullptr;
    ReferenceOpenNode* parent = nullptr;
};

class ReferenceOpenList
{
public:
    // Insert results.
    enum : int
    {
        Present = 0,
        Inserted = 1,
        NoMemory = 3
    };

    // An empty list ordered by owner's CmpCost (borrowed; must outlive the list's use).
    explicit ReferenceOpenList(ReferencePathFinder* owner);
    virtual ~ReferenceOpenList();
    ReferenceOpenList(const ReferenceOpenList&) = delete;
    ReferenceOpenList& operator=(const ReferenceOpenList&) = delete;

    // 1 inserted, 0 a key comparing equal is already present (nothing changes), 3 no node could be allocated.
    int Insert(uint32_t key);
    // 1 removed, 0 no key compares equal.
    int Remove(uint32_t key);
    // The smallest key and 1; key 0 and 0 when the list is empty.
    int First(uint32_t& key) const;
    uint32_t Count() const { return m_Count; }
    // Moves every node to the free list; the list is then empty.
    void Reset();

    // Read access for tests and tools: the tree, and how many nodes were ever taken from the heap.
    const ReferenceOpenNode* GetRoot() const { return m_Root; }
    uint32_t GetAllocatedNodes() const { return m_Allocated; }

private:
    // Results of the recursive operations: 0 nothing changed, 1 done and the subtree kept its height,
    // 2 done and the subtree grew (insert) or shrank (remove), 3 no memory.
    enum : int
    {
        Unchanged = 0,
        Done = 1,
        HeightChanged = 2,
        OutOfNodes = 3
    };

    int InsertAt(ReferenceOpenNode* parent, ReferenceOpenNode*& link, uint32_t key, bool replace);
    int RemoveAt(ReferenceOpenNode*& link, uint32_t key);
    int GrowLeft(ReferenceOpenNode*& link);
    int GrowRight(ReferenceOpenNode*& link);
    int ShrinkLeft(ReferenceOpenNode*& link);
    int ShrinkRight(ReferenceOpenNode*& link);
    void RotateLeft(ReferenceOpenNode*& link);
    void RotateRight(ReferenceOpenNode*& link);
    int TakePredecessor(ReferenceOpenNode* target, ReferenceOpenNode*& link);
    int TakeSuccessor(ReferenceOpenNode* target, ReferenceOpenNode*& link);
    void FreeTree(ReferenceOpenNode* node);
    int Compare(uint32_t a, uint32_t b) const;
    ReferenceOpenNode* NewNode();
    void FreeNode(ReferenceOpenNode* node);

    ReferenceOpenNode* m_Root = nullptr;
    uint32_t m_Count = 0;
    ReferencePathFinder* m_Owner = nullptr;
    ReferenceOpenNode* m_Free = nullptr;
    uint32_t m_Allocated = 0;
};

class ReferencePathFinder
{
public:
    static constexpr int MaxSide = 512;
    static constexpr int MaxWaypoints = 512;

    ReferencePathFinder();
    virtual ~ReferencePathFinder();
    ReferencePathFinder(const ReferencePathFinder&) = delete;
    ReferencePathFinder& operator=(const ReferencePathFinder&) = delete;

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
    // The node word of cell (x, y): bits 0-3 parent direction, 4-5 list state, 6-31 g.
    uint32_t& NodeWord(int x, int y) { return m_Nodes[(static_cast<uint32_t>(x) << 9) + static_cast<uint32_t>(y)]; }
    uint32_t NodeWord(int x, int y) const
    {
        return m_Nodes[(static_cast<uint32_t>(x) << 9) + static_cast<uint32_t>(y)];
    }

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
    friend class ReferenceOpenList;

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
    bool AstarInit(int near, uint32_t first);
    ePathFindRV AstarUpdate(int budget, int& used);
    ePathFindRV MakePath();
    // 0 nothing to do, 1 goal reached, 2 the open list is out of memory.
    int AdjustAdjacentNode(int x, int y, int dir);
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
    void SetNode(int x, int y, uint32_t dir, uint32_t state, uint32_t g)
    {
        NodeWord(x, y) = (dir & 0xFu) | ((state & 0x3u) << 4) | (g << 6);
    }
    bool EnsureScratch(uint32_t count);

    int8_t m_Dx[8] = {};
    int8_t m_Dy[8] = {};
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
    std::unique_ptr<uint32_t[]> m_Nodes;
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
    ReferenceOpenList* m_OpenList = nullptr;
    std::unique_ptr<ZRoadWaypoint[]> m_Waypoints;
    int32_t m_WaypointCount = 0;
    std::unique_ptr<ZRoadMap> m_RoadMap;
    ZRoadBridge* m_Bridges = nullptr;

    // Smoothing reads the path's corner points from this copy while it rewrites the path (grows only).
    std::unique_ptr<ZTerrainPoint[]> m_Scratch;
    uint32_t m_ScratchSize = 0;
};

ReferenceOpenList::ReferenceOpenList(ReferencePathFinder* owner)
    : m_Owner(owner)
{}

ReferenceOpenList::~ReferenceOpenList()
{
    FreeTree(m_Root);
    m_Root = nullptr;
    while (m_Free) {
        ReferenceOpenNode* next = m_Free->right;
        delete m_Free;
        m_Free = next;
    }
}

int ReferenceOpenList::Compare(uint32_t a, uint32_t b) const
{
    return m_Owner->CmpCost(a, b);
}

ReferenceOpenNode* ReferenceOpenList::NewNode()
{
    ReferenceOpenNode* node = m_Free;
    if (node) {
        m_Free = node->right;
        return node;
    }
    node = new (std::nothrow) ReferenceOpenNode;
    if (node)
        ++m_Allocated;
    return node;
}

void ReferenceOpenList::FreeNode(ReferenceOpenNode* node)
{
    node->left = nullptr;
    node->parent = nullptr;
    node->right = m_Free;
    m_Free = node;
}

void ReferenceOpenList::FreeTree(ReferenceOpenNode* node)
{
    if (!node)
        return;
    FreeTree(node->left);
    FreeTree(node->right);
    FreeNode(node);
}

void ReferenceOpenList::Reset()
{
    FreeTree(m_Root);
    m_Root = nullptr;
    m_Count = 0;
}

int ReferenceOpenList::First(uint32_t& key) const
{
    const ReferenceOpenNode* node = m_Root;
    if (!node) {
        key = 0;
        return 0;
    }
    while (node->left)
        node = node->left;
    key = node->Key();
    return 1;
}

int ReferenceOpenList::Insert(uint32_t key)
{
    int result = InsertAt(nullptr, m_Root, key, false);
    if (result == HeightChanged)
        result = Done;
    if (result == Done)
        ++m_Count;
    return result;
}

int ReferenceOpenList::Remove(uint32_t key)
{
    int result = RemoveAt(m_Root, key);
    if (result == HeightChanged)
        result = Done;
    if (result == Done) {
        assert(m_Count > 0);
        --m_Count;
    }
    return result;
}

int ReferenceOpenList::InsertAt(ReferenceOpenNode* parent, ReferenceOpenNode*& link, uint32_t key, bool replace)
{
    if (!link) {
        ReferenceOpenNode* node = NewNode();
        if (!node)
            return OutOfNodes;
        node->keyBalance = key & ReferenceOpenNode::KeyMask;
        node->left = nullptr;
        node->right = nullptr;
        node->parent = parent;
        link = node;
        return HeightChanged;
    }
    const int order = Compare(key, link->Key());
    if (order < 0) {
        const int result = InsertAt(link, link->left, key, replace);
        return result == HeightChanged ? GrowLeft(link) : result;
    }
    if (order > 0) {
        const int result = InsertAt(link, link->right, key, replace);
        return result == HeightChanged ? GrowRight(link) : result;
    }
    if (replace) {
        link->SetKey(key);
        return Done;
    }
    return Unchanged;
}

int ReferenceOpenList::RemoveAt(ReferenceOpenNode*& link, uint32_t key)
{
    if (!link)
        return Unchanged;
    const int order = Compare(key, link->Key());
    if (order < 0) {
        const int result = RemoveAt(link->left, key);
        return result == HeightChanged ? ShrinkLeft(link) : result;
    }
    if (order > 0) {
        const int result = RemoveAt(link->right, key);
        return result == HeightChanged ? ShrinkRight(link) : result;
    }
    ReferenceOpenNode* node = link;
    if (node->left) {
        const int result = TakePredecessor(node, node->left);
        return result == HeightChanged ? ShrinkLeft(link) : result;
    }
    if (node->right) {
        const int result = TakeSuccessor(node, node->right);
        return result == HeightChanged ? ShrinkRight(link) : result;
    }
    link = nullptr;
    FreeNode(node);
    return HeightChanged;
}

int ReferenceOpenList::TakePredecessor(ReferenceOpenNode* target, ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    if (node->right) {
        const int result = TakePredecessor(target, node->right);
        return result == HeightChanged ? ShrinkRight(link) : result;
    }
    target->SetKey(node->Key());
    ReferenceOpenNode* child = node->left;
    if (child)
        child->parent = node->parent;
    link = child;
    FreeNode(node);
    return HeightChanged;
}

int ReferenceOpenList::TakeSuccessor(ReferenceOpenNode* target, ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    if (node->left) {
        const int result = TakeSuccessor(target, node->left);
        return result == HeightChanged ? ShrinkLeft(link) : result;
    }
    target->SetKey(node->Key());
    ReferenceOpenNode* child = node->right;
    if (child)
        child->parent = node->parent;
    link = child;
    FreeNode(node);
    return HeightChanged;
}

void ReferenceOpenList::RotateLeft(ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    ReferenceOpenNode* right = node->right;
    node->right = right->left;
    if (right->left)
        right->left->parent = node;
    right->left = node;
    right->parent = node->parent;
    node->parent = right;
    link = right;
}

void ReferenceOpenList::RotateRight(ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    ReferenceOpenNode* left = node->left;
    node->left = left->right;
    if (left->right)
        left->right->parent = node;
    left->right = node;
    left->parent = node->parent;
    node->parent = left;
    link = left;
}

namespace {

// Balances of the two lower nodes after a double rotation, from the former grandchild's balance.
void SetDoubleRotationBalances(ReferenceOpenNode* newLeft, ReferenceOpenNode* newRight, uint32_t grandchildBalance)
{
    switch (grandchildBalance) {
    case ReferenceOpenNode::LeftHigh:
        newLeft->SetBalance(ReferenceOpenNode::Balanced);
        newRight->SetBalance(ReferenceOpenNode::RightHigh);
        break;
    case ReferenceOpenNode::RightHigh:
        newLeft->SetBalance(ReferenceOpenNode::LeftHigh);
        newRight->SetBalance(ReferenceOpenNode::Balanced);
        break;
    default:
        newLeft->SetBalance(ReferenceOpenNode::Balanced);
        newRight->SetBalance(ReferenceOpenNode::Balanced);
        break;
    }
}

} // namespace

int ReferenceOpenList::GrowLeft(ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    switch (node->Balance()) {
    case ReferenceOpenNode::RightHigh:
        node->SetBalance(ReferenceOpenNode::Balanced);
        return Done;
    case ReferenceOpenNode::Balanced:
        node->SetBalance(ReferenceOpenNode::LeftHigh);
        return HeightChanged;
    default:
        break;
    }
    ReferenceOpenNode* left = node->left;
    if (left->Balance() != ReferenceOpenNode::RightHigh) {
        RotateRight(link);
        node->SetBalance(ReferenceOpenNode::Balanced);
        left->SetBalance(ReferenceOpenNode::Balanced);
        return Done;
    }
    ReferenceOpenNode* grandchild = left->right;
    const uint32_t balance = grandchild->Balance();
    RotateLeft(node->left);
    RotateRight(link);
    SetDoubleRotationBalances(left, node, balance);
    grandchild->SetBalance(ReferenceOpenNode::Balanced);
    return Done;
}

int ReferenceOpenList::GrowRight(ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    switch (node->Balance()) {
    case ReferenceOpenNode::LeftHigh:
        node->SetBalance(ReferenceOpenNode::Balanced);
        return Done;
    case ReferenceOpenNode::Balanced:
        node->SetBalance(ReferenceOpenNode::RightHigh);
        return HeightChanged;
    default:
        break;
    }
    ReferenceOpenNode* right = node->right;
    if (right->Balance() != ReferenceOpenNode::LeftHigh) {
        RotateLeft(link);
        node->SetBalance(ReferenceOpenNode::Balanced);
        right->SetBalance(ReferenceOpenNode::Balanced);
        return Done;
    }
    ReferenceOpenNode* grandchild = right->left;
    const uint32_t balance = grandchild->Balance();
    RotateRight(node->right);
    RotateLeft(link);
    SetDoubleRotationBalances(node, right, balance);
    grandchild->SetBalance(ReferenceOpenNode::Balanced);
    return Done;
}

int ReferenceOpenList::ShrinkLeft(ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    switch (node->Balance()) {
    case ReferenceOpenNode::LeftHigh:
        node->SetBalance(ReferenceOpenNode::Balanced);
        return HeightChanged;
    case ReferenceOpenNode::Balanced:
        node->SetBalance(ReferenceOpenNode::RightHigh);
        return Done;
    default:
        break;
    }
    ReferenceOpenNode* right = node->right;
    switch (right->Balance()) {
    case ReferenceOpenNode::Balanced:
        RotateLeft(link);
        node->SetBalance(ReferenceOpenNode::RightHigh);
        right->SetBalance(ReferenceOpenNode::LeftHigh);
        return Done;
    case ReferenceOpenNode::RightHigh:
        RotateLeft(link);
        node->SetBalance(ReferenceOpenNode::Balanced);
        right->SetBalance(ReferenceOpenNode::Balanced);
        return HeightChanged;
    default:
        break;
    }
    ReferenceOpenNode* grandchild = right->left;
    const uint32_t balance = grandchild->Balance();
    RotateRight(node->right);
    RotateLeft(link);
    SetDoubleRotationBalances(node, right, balance);
    grandchild->SetBalance(ReferenceOpenNode::Balanced);
    return HeightChanged;
}

int ReferenceOpenList::ShrinkRight(ReferenceOpenNode*& link)
{
    ReferenceOpenNode* node = link;
    switch (node->Balance()) {
    case ReferenceOpenNode::RightHigh:
        node->SetBalance(ReferenceOpenNode::Balanced);
        return HeightChanged;
    case ReferenceOpenNode::Balanced:
        node->SetBalance(ReferenceOpenNode::LeftHigh);
        return Done;
    default:
        break;
    }
    ReferenceOpenNode* left = node->left;
    switch (left->Balance()) {
    case ReferenceOpenNode::Balanced:
        RotateRight(link);
        node->SetBalance(ReferenceOpenNode::LeftHigh);
        left->SetBalance(ReferenceOpenNode::RightHigh);
        return Done;
    case ReferenceOpenNode::LeftHigh:
        RotateRight(link);
        node->SetBalance(ReferenceOpenNode::Balanced);
        left->SetBalance(ReferenceOpenNode::Balanced);
        return HeightChanged;
    default:
        break;
    }
    ReferenceOpenNode* grandchild = left->right;
    const uint32_t balance = grandchild->Balance();
    RotateLeft(node->left);
    RotateRight(link);
    SetDoubleRotationBalances(left, node, balance);
    grandchild->SetBalance(ReferenceOpenNode::Balanced);
    return HeightChanged;
}

namespace {

constexpr float Turn = 6.28f;      // radians per full turn, as the byte headings use it
constexpr float Headings = 256.0f; // byte headings per full turn
constexpr uint32_t StraightCost = 10;
constexpr uint32_t DiagonalCost = 14;

int Manhattan(int x0, int y0, int x1, int y1)
{
    return std::abs(x1 - x0) + std::abs(y1 - y0);
}

// Byte heading from a to b: 0 towards +y, 64 towards +x, 128 towards -y, 192 towards -x.
int HeadingOf(int ax, int ay, int bx, int by)
{
    if (ax == bx)
        return by > ay ? 0 : 128;
    const float t = std::fabs(std::atan(static_cast<float>(by - ay) / static_cast<float>(bx - ax))) * Headings / Turn;
    float h;
    if (bx > ax)
        h = by > ay ? 64.0f - t : 64.0f + t;
    else
        h = by > ay ? 192.0f + t : 192.0f - t;
    return FloatToInt(h) & 255;
}

int HeadingOf(const ZTerrainPoint& a, const ZTerrainPoint& b)
{
    return HeadingOf(a.x, a.y, b.x, b.y);
}

// Difference of two headings folded to 0..128.
int HeadingDelta(int a, int b)
{
    const int d = std::abs(a - b);
    return d > 128 ? 256 - d : d;
}

// The point at distance r in byte heading h from (x, y), before rounding.
float HeadingX(float x, float r, int h)
{
    return x + r * std::cos(static_cast<float>(64 - h) * Turn / Headings);
}

float HeadingY(float y, float r, int h)
{
    return y + r * std::sin(static_cast<float>(64 - h) * Turn / Headings);
}

bool TurnSide(int ax, int ay, int bx, int by, int cx, int cy)
{
    return (by - ay) * (cx - bx) < 0 || (ax - bx) * (cy - by) < 0;
}

int64_t SquaredDistance(int ax, int ay, int bx, int by)
{
    const int64_t dx = static_cast<int64_t>(bx) - ax;
    const int64_t dy = static_cast<int64_t>(by) - ay;
    return dx * dx + dy * dy;
}

} // namespace

ReferencePathFinder::ReferencePathFinder()
{
    static const int8_t dx[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static const int8_t dy[8] = {1, 0, -1, -1, -1, 0, 1, 1};
    for (int d = 0; d < 8; ++d) {
        m_Dx[d] = dx[d];
        m_Dy[d] = dy[d];
    }
    m_Nodes.reset(new (std::nothrow) uint32_t[static_cast<size_t>(MaxSide) * MaxSide]);
}

ReferencePathFinder::~ReferencePathFinder()
{
    delete m_OpenList;
    m_OpenList = nullptr;
    while (m_Bridges) {
        ZRoadBridge* next = m_Bridges->next;
        delete m_Bridges;
        m_Bridges = next;
    }
}

ePathFindRV ReferencePathFinder::Init(int width, int height, const unsigned char* costs, ZBitArray* obstacles,
                                      ZBitArray* searchObstacles)
{
    m_Initialised = false;
    m_Searching = false;
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide || !obstacles)
        return PF_BAD_ENDS;
    if (!m_Nodes)
        return PF_NO_MEMORY;
    m_Width = width;
    m_Height = height;
    m_Costs = costs;
    m_Obstacles = obstacles;
    m_SearchObstacles = searchObstacles ? searchObstacles : obstacles;
    if (!m_OpenList) {
        m_OpenList = new (std::nothrow) ReferenceOpenList(this);
        if (!m_OpenList)
            return PF_NO_MEMORY;
    }
    m_Initialised = true;
    return PF_DONE;
}

bool ReferencePathFinder::AddBridge(ZTerrainPoint p1, ZTerrainPoint p2, ZTerrainPoint p3, ZTerrainPoint p4)
{
    if (!InGrid(p1.x, p1.y) || !InGrid(p2.x, p2.y) || !InGrid(p3.x, p3.y) || !InGrid(p4.x, p4.y))
        return false;
    ZRoadBridge* bridge = new (std::nothrow) ZRoadBridge;
    if (!bridge)
        return false;
    bridge->p1 = p1;
    bridge->p2 = p2;
    bridge->p3 = p3;
    bridge->p4 = p4;
    bridge->next = m_Bridges;
    m_Bridges = bridge;
    return true;
}

bool ReferencePathFinder::OccupiedNode(int x, int y) const
{
    if (!InGrid(x, y))
        return true;
    if (m_DynamicMap)
        return m_DynamicMap->IsEnabled(x, y);
    return m_SearchObstacles->IsEnabled(x * m_Height + y) != 0;
}

uint8_t ReferencePathFinder::Cost(int x, int y) const
{
    const int index = x * m_Height + y;
    int cost = m_Costs ? m_Costs[index] : 0;
    if (m_AdditionalCosts)
        cost += m_AdditionalCosts[index];
    return static_cast<uint8_t>(cost > 255 ? 255 : cost);
}

int ReferencePathFinder::CmpCost(uint32_t a, uint32_t b) const
{
    const int ax = static_cast<int>(a & 0xFFFFu);
    const int ay = static_cast<int>(a >> 16);
    const int bx = static_cast<int>(b & 0xFFFFu);
    const int by = static_cast<int>(b >> 16);
    const int64_t fa = NodeCost(NodeWord(ax, ay)) + 10 * Manhattan(ax, ay, m_Goal.x, m_Goal.y);
    const int64_t fb = NodeCost(NodeWord(bx, by)) + 10 * Manhattan(bx, by, m_Goal.x, m_Goal.y);
    if (fa != fb)
        return fa < fb ? -1 : 1;
    if (ax != bx)
        return ax < bx ? -1 : 1;
    if (ay != by)
        return ay < by ? -1 : 1;
    return 0;
}

ePathFindRV ReferencePathFinder::FindPathInit(ZPoint& start, int startHeading, ZPoint& goal, int goalHeading,
                                              unsigned char turnRadius, bool reverseArcs, unsigned char reserved,
                                              bool smoothing, unsigned char costShift, ZPath* path, ePathFindingAlg alg)
{
    m_Searching = false;
    m_CellsOpened = 0;
    m_CellsExpanded = 0;
    if (!m_Initialised)
        return PF_NOT_INITIALISED;
    m_Start = start;
    m_Goal = goal;
    m_StartHeading = startHeading;
    m_GoalHeading = goalHeading;
    m_Arc = PendingArc();
    m_SavedArc = PendingArc();
    m_ReachedX = -1;
    m_ReachedY = -1;

    if (!InGrid(m_Start.x, m_Start.y) || !InGrid(m_Goal.x, m_Goal.y) || OccupiedNode(m_Start.x, m_Start.y))
        return PF_BAD_ENDS;

    // An occupied goal: walk from it towards the start; the first free cell of the walk, or a free mirror
    // of the walker about the goal, becomes the goal. The start is free, so the walk ends there at the latest.
    if (OccupiedNode(m_Goal.x, m_Goal.y)) {
        int wx = m_Goal.x;
        int wy = m_Goal.y;
        bool found = false;
        while (!found && (wx != m_Start.x || wy != m_Start.y)) {
            if (wx != m_Start.x)
                wx += wx < m_Start.x ? 1 : -1;
            if (wy != m_Start.y)
                wy += wy < m_Start.y ? 1 : -1;
            if (!OccupiedNode(wx, wy)) {
                m_Goal.x = wx;
                m_Goal.y = wy;
                found = true;
                continue;
            }
            const int dx = wx - m_Goal.x;
            const int dy = wy - m_Goal.y;
            const int mirrors[3][2] = {{dx, -dy}, {-dx, dy}, {-dx, -dy}};
            for (const auto& mirror : mirrors) {
                const int mx = m_Goal.x + mirror[0];
                const int my = m_Goal.y + mirror[1];
                if (InGrid(mx, my) && !OccupiedNode(mx, my)) {
                    m_Goal.x = mx;
                    m_Goal.y = my;
                    found = true;
                }
            }
        }
        if (OccupiedNode(m_Goal.x, m_Goal.y))
            return PF_BAD_ENDS;
    }

    m_TurnRadius = turnRadius;
    m_ReverseArcs = reverseArcs;
    m_Reserved = reserved > 8 ? 8 : reserved;
    m_Smoothing = smoothing;
    m_CostShift = costShift > 8 ? 8 : costShift;
    m_Path = path;
    m_Algorithm = alg;
    if (!m_Path)
        return PF_NO_MEMORY;
    uint32_t& startNode = NodeWord(m_Start.x, m_Start.y);
    startNode = (startNode & ~0xFu) | DIR_START;
    m_InitialStart = m_Start;
    m_InitialGoal = m_Goal;

    bool ready;
    switch (alg) {
    case PFA_ASTAR:
        ready = AstarInit(0, 0);
        break;
    case PFA_GASTAR:
        ready = GAstarInit(1);
        break;
    case PFA_RASTAR:
        ready = RAstarInit();
        break;
    default:
        return PF_BAD_ALGORITHM;
    }
    if (!ready)
        return PF_NO_MEMORY;
    m_Searching = true;
    return PF_DONE;
}

bool ReferencePathFinder::AstarInit(int near, uint32_t first)
{
    for (int x = 0; x < m_Width; ++x)
        for (int y = 0; y < m_Height; ++y)
            SetNode(x, y, 0, ListNew, 0);
    m_OpenList->Reset();
    if (m_OpenList->Insert(Key(m_Start.x, m_Start.y)) != ReferenceOpenList::Inserted)
        return false;
    SetNode(m_Start.x, m_Start.y, DIR_START, ListOpen, 0);
    m_Near = near;
    m_First = first;
    return true;
}

int ReferencePathFinder::AdjustAdjacentNode(int x, int y, int dir)
{
    const int nx = x + m_Dx[dir];
    const int ny = y + m_Dy[dir];
    if (!InGrid(nx, ny) || OccupiedNode(nx, ny))
        return 0;
    const bool diagonal = (dir & 1) == 0;
    if (diagonal && (OccupiedNode(x, ny) || OccupiedNode(nx, y)))
        return 0;

    const bool reached =
        m_Near > 0 ? Manhattan(nx, ny, m_Goal.x, m_Goal.y) <= m_Near : nx == m_Goal.x && ny == m_Goal.y;
    uint32_t& node = NodeWord(nx, ny);
    if (reached) {
        node = (node & ~0xFu) | static_cast<uint32_t>(dir);
        m_ReachedX = nx;
        m_ReachedY = ny;
        return 1;
    }

    const uint32_t cost = NodeCost(NodeWord(x, y)) + (diagonal ? DiagonalCost : StraightCost);
    const uint32_t state = NodeState(node);
    if (state == ListOpen && cost < NodeCost(node)) {
        const uint32_t key = Key(nx, ny);
        m_OpenList->Remove(key);
        SetNode(nx, ny, static_cast<uint32_t>(dir), ListOpen, cost);
        if (m_OpenList->Insert(key) == ReferenceOpenList::NoMemory)
            return 2;
    } else if (state == ListNew) {
        SetNode(nx, ny, static_cast<uint32_t>(dir), ListOpen, cost);
        if (m_OpenList->Insert(Key(nx, ny)) == ReferenceOpenList::NoMemory)
            return 2;
    }
    return 0;
}

ePathFindRV ReferencePathFinder::AstarUpdate(int budget, int& used)
{
    used = 0;
    for (;;) {
        if (m_OpenList->Count() == 0)
            return m_ReachedX < 0 ? PF_NO_PATH : MakePath();
        uint32_t key = 0;
        m_OpenList->First(key);
        const int x = static_cast<int>(key & 0xFFFFu);
        const int y = static_cast<int>(key >> 16);
        const uint32_t before = m_OpenList->Count();
        ++m_CellsExpanded;
        for (int dir = 0; dir < 8; ++dir) {
            const int result = AdjustAdjacentNode(x, y, dir);
            if (result == 1)
                return MakePath();
            if (result == 2)
                return PF_NO_MEMORY;
        }
        used += static_cast<int>(m_OpenList->Count() - before);
        m_CellsOpened += static_cast<uint32_t>(m_OpenList->Count() - before);
        m_OpenList->Remove(key);
        uint32_t& node = NodeWord(x, y);
        node = (node & ~0x30u) | (ListClosed << 4);
        if (budget >= 0 && used > budget)
            return PF_BUDGET_USED;
    }
}

ePathFindRV ReferencePathFinder::MakePath()
{
    ZTerrainPoint* points = m_Path->GetPoints();
    const uint32_t capacity = m_Path->GetCapacity();
    uint32_t n = m_First;
    int x = m_ReachedX >= 0 ? m_ReachedX : m_Start.x;
    int y = m_ReachedX >= 0 ? m_ReachedY : m_Start.y;
    uint32_t previous = DIR_START + 1; // no direction yet: the first cell is always written
    // A walk longer than the grid means a broken parent chain; it is refused rather than followed forever.
    int steps = m_Width * m_Height;
    while (x != m_Start.x || y != m_Start.y) {
        const uint32_t dir = NodeDir(NodeWord(x, y));
        if (dir >= DIR_START || --steps < 0)
            return PF_NO_PATH;
        if (dir != previous) {
            if (n >= capacity)
                return PF_PATH_FULL;
            points[n].x = x;
            points[n].y = y;
            ++n;
        }
        previous = dir;
        x -= m_Dx[dir];
        y -= m_Dy[dir];
    }
    if (n >= capacity)
        return PF_PATH_FULL;
    points[n].x = x;
    points[n].y = y;
    ++n;

    for (uint32_t lo = m_First, hi = n - 1; lo < hi; ++lo, --hi) {
        const int32_t tx = points[lo].x;
        const int32_t ty = points[lo].y;
        points[lo].x = points[hi].x;
        points[lo].y = points[hi].y;
        points[hi].x = tx;
        points[hi].y = ty;
    }
    const uint32_t written = n - m_First;
    m_Path->SetCount(written == 1 ? 0 : written);
    return PF_DONE;
}

ePathFindRV ReferencePathFinder::GetClosestNode(ZPoint* out)
{
    if (!m_Searching)
        return PF_NOT_INITIALISED;
    int best = INT_MAX;
    int bestX = -1;
    int bestY = -1;
    for (int x = 0; x < m_Width; ++x) {
        for (int y = 0; y < m_Height; ++y) {
            if (NodeState(NodeWord(x, y)) == ListNew)
                continue;
            const int distance = 10 * Manhattan(x, y, m_Goal.x, m_Goal.y);
            if (distance < best) {
                best = distance;
                bestX = x;
                bestY = y;
            }
        }
    }
    if (bestX < 0)
        return PF_NO_PATH;
    if (out) {
        out->x = bestX;
        out->y = bestY;
    }
    return PF_DONE;
}

ePathFindRV ReferencePathFinder::GetPathToClosestNode()
{
    ZPoint closest;
    const ePathFindRV found = GetClosestNode(&closest);
    if (found != PF_DONE)
        return found;
    m_ReachedX = closest.x;
    m_ReachedY = closest.y;
    const ePathFindRV made = MakePath();
    if (made != PF_DONE)
        return made;
    if (!m_Smoothing && m_TurnRadius < 2)
        return PF_DONE;
    m_SearchObstacles = m_Obstacles;
    return Smooth();
}

ePathFindRV ReferencePathFinder::FindPathUpdate(int budget)
{
    if (!m_Searching)
        return PF_NOT_INITIALISED;
    // The whole request, not a stage of it: a stage whose start is its goal still belongs to a longer path.
    if (m_InitialStart == m_InitialGoal) {
        m_Path->SetCount(0);
        return PF_DONE;
    }
    ePathFindRV result;
    switch (m_Algorithm) {
    case PFA_GASTAR:
        result = GAstarUpdate(budget);
        break;
    case PFA_RASTAR:
        result = RAstarUpdate(budget);
        break;
    default: {
        int used = 0;
        result = AstarUpdate(budget, used);
        break;
    }
    }
    if (result != PF_DONE)
        return result;
    if (!m_Smoothing && m_TurnRadius < 2)
        return PF_DONE;
    m_SearchObstacles = m_Obstacles;
    return Smooth();
}

bool ReferencePathFinder::GAstarInit(int stages)
{
    m_InitialStart = m_Start;
    m_PointsMade = 0;
    m_Stages = stages;
    m_StagesLeft = stages;
    const int near = (stages - 1) * Manhattan(m_Start.x, m_Start.y, m_Goal.x, m_Goal.y) / stages;
    return AstarInit(near, 0);
}

ePathFindRV ReferencePathFinder::GAstarUpdate(int budget)
{
    int spent = 0;
    for (;;) {
        if (budget >= 0 && spent >= budget)
            return PF_BUDGET_USED;
        int used = 0;
        const ePathFindRV result = AstarUpdate(budget, used);
        spent += used;
        if (result == PF_BUDGET_USED)
            continue;
        if (result == PF_DONE) {
            m_PointsMade += m_Path->GetCount();
            m_Start.x = m_ReachedX;
            m_Start.y = m_ReachedY;
            if (m_StagesLeft <= 1)
                break;
            --m_StagesLeft;
            const int near = (m_StagesLeft - 1) * Manhattan(m_Start.x, m_Start.y, m_Goal.x, m_Goal.y) / m_StagesLeft;
            if (!AstarInit(near, m_PointsMade))
                return PF_NO_MEMORY;
            continue;
        }
        if (m_StagesLeft <= 0)
            return result;
        // A failed stage: once more as plain A* over the whole distance.
        m_Start = m_InitialStart;
        m_PointsMade = 0;
        m_StagesLeft = 0;
        if (!AstarInit(0, 0))
            return PF_NO_MEMORY;
    }
    m_Path->SetCount(m_PointsMade);
    m_Start = m_InitialStart;
    return PF_DONE;
}

bool ReferencePathFinder::RAstarInit()
{
    if (!m_RoadMap)
        m_RoadMap.reset(new (std::nothrow) ZRoadMap);
    if (!m_Waypoints)
        m_Waypoints.reset(new (std::nothrow) ZRoadWaypoint[MaxWaypoints]);
    if (!m_RoadMap || !m_Waypoints)
        return false;
    // The road map is built inside the grid's own size: cells beyond a smaller grid are no road.
    if (m_RoadMap->Build(m_Width, m_Height, m_Costs, m_SearchObstacles, m_Bridges) != 0)
        return false;
    m_InitialStart = m_Start;
    m_InitialGoal = m_Goal;
    ZTerrainPoint start = m_Start;
    ZTerrainPoint goal = m_Goal;
    int count = 0;
    int result = m_RoadMap->FindRoute(&start, &goal, m_Waypoints.get(), MaxWaypoints, &count);
    if (result == ZRoadMap::RouteNone) {
        result = m_RoadMap->RouteToClosest(&count);
        if (result == ZRoadMap::RouteFound && count > 0) {
            const ZRoadWaypoint& last = m_Waypoints[count - 1];
            m_Goal = ZTerrainPoint(last.toX, last.toY);
            m_InitialGoal = m_Goal;
        }
    }
    if (result != ZRoadMap::RouteFound)
        return false;
    m_WaypointCount = count;
    m_StagesLeft = count - 1;
    m_PointsMade = 0;
    m_Restarted = false;
    if (count > 0)
        m_Goal = ZTerrainPoint(m_Waypoints[0].toX, m_Waypoints[0].toY);
    --m_StagesLeft;
    return AstarInit(0, 0);
}

ePathFindRV ReferencePathFinder::RAstarUpdate(int budget)
{
    int spent = 0;
    for (;;) {
        if (budget >= 0 && spent >= budget)
            return PF_BUDGET_USED;
        int used = 0;
        const ePathFindRV result = AstarUpdate(budget, used);
        spent += used;
        if (result == PF_BUDGET_USED)
            continue;
        if (result == PF_DONE) {
            m_PointsMade += m_Path->GetCount();
            m_Start.x = m_ReachedX;
            m_Start.y = m_ReachedY;
            if (m_StagesLeft >= 1) {
                const ZRoadWaypoint& next = m_Waypoints[m_WaypointCount - m_StagesLeft];
                m_Goal = ZTerrainPoint(next.toX, next.toY);
            } else {
                m_Goal = m_InitialGoal;
            }
            if (m_StagesLeft <= 0)
                break;
            if (!AstarInit(0, m_PointsMade))
                return PF_NO_MEMORY;
            --m_StagesLeft;
            continue;
        }
        if (m_StagesLeft < 0 || m_Restarted)
            return result;
        // A failed stage: once more as plain A* from the initial start to the initial goal.
        m_Start = m_InitialStart;
        m_Goal = m_InitialGoal;
        m_PointsMade = 0;
        m_StagesLeft = 0;
        m_Restarted = true;
        if (!AstarInit(0, 0))
            return PF_NO_MEMORY;
    }
    m_Path->SetCount(m_PointsMade);
    m_Start = m_InitialStart;
    m_Goal = m_InitialGoal;
    return PF_DONE;
}

bool ReferencePathFinder::bWalkable(int x0, int y0, int x1, int y1) const
{
    if (!InGrid(x0, y0) || !InGrid(x1, y1) || OccupiedNode(x0, y0) || OccupiedNode(x1, y1))
        return false;
    const bool costs = m_TurnRadius >= 2;
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    if (std::abs(dx) > std::abs(dy)) {
        const int sx = dx > 0 ? 1 : -1;
        const float slope = static_cast<float>(dy) / static_cast<float>(std::abs(dx));
        float fy = static_cast<float>(y0);
        for (int x = x0 + sx; x != x1; x += sx) {
            const int y = RoundToInt(fy);
            if (OccupiedNode(x, y))
                return false;
            if (costs && (Cost(x, y) >> m_CostShift) != 0)
                return false;
            fy += slope;
        }
    } else {
        const int sy = dy > 0 ? 1 : -1;
        const float slope = dy != 0 ? static_cast<float>(dx) / static_cast<float>(std::abs(dy)) : 0.0f;
        float fx = static_cast<float>(x0);
        for (int y = y0 + sy; dy != 0 && y != y1; y += sy) {
            const int x = RoundToInt(fx);
            if (OccupiedNode(x, y))
                return false;
            if (costs && (Cost(FloatToInt(fx), y) >> m_CostShift) != 0)
                return false;
            fx += slope;
        }
    }
    return true;
}

bool ReferencePathFinder::DrawPoint(int x, int y, uint32_t& n)
{
    if (n >= m_Path->GetCapacity())
        return false;
    ZTerrainPoint* points = m_Path->GetPoints();
    if (n > 0 && points[n - 1].x == x && points[n - 1].y == y)
        return true;
    points[n].x = x;
    points[n].y = y;
    ++n;
    return true;
}

bool ReferencePathFinder::EnsureScratch(uint32_t count)
{
    if (count <= m_ScratchSize)
        return true;
    ZTerrainPoint* scratch = new (std::nothrow) ZTerrainPoint[count];
    if (!scratch)
        return false;
    m_Scratch.reset(scratch);
    m_ScratchSize = count;
    return true;
}

ePathFindRV ReferencePathFinder::Smooth()
{
    const uint32_t count = m_Path->GetCount();
    if (count == 0)
        return PF_DONE;
    if (!EnsureScratch(count))
        return PF_NO_MEMORY;
    const ZTerrainPoint* source = m_Path->GetPoints();
    ZTerrainPoint* points = m_Scratch.get();
    for (uint32_t i = 0; i < count; ++i)
        points[i] = source[i];

    const bool turning = m_TurnRadius >= 2;
    uint32_t n = 0;
    int h0 = m_StartHeading != -1 ? m_StartHeading : 0;
    uint32_t i = 0;
    while (i + 1 < count) {
        // From point i, the farthest later point in clear sight is the next one kept; i + 1 always is.
        for (uint32_t j = count - 1; j >= i + 1; --j) {
            if (j > i + 1 && !bWalkable(points[i].x, points[i].y, points[j].x, points[j].y))
                continue;
            if (turning) {
                int h1;
                if (j + 1 < count)
                    h1 = HeadingOf(points[j], points[j + 1]);
                else if (m_GoalHeading != -1)
                    h1 = m_GoalHeading;
                else
                    h1 = HeadingOf(points[i], points[j]);
                const ePathFindRV result = TurningSmooth(points[i], h0, points[j], h1, n);
                if (result != PF_DONE)
                    return result;
                h0 = h1;
            } else if (!DrawPoint(points[i].x, points[i].y, n)) {
                return PF_PATH_FULL;
            }
            i = j;
            break;
        }
    }
    // Arcs stop one heading short of their end point, so the last point is written after the kept-back
    // arc: the smoothed path ends where the search ended.
    if (turning && FlushArc(n) != PF_DONE)
        return PF_PATH_FULL;
    if (!DrawPoint(points[count - 1].x, points[count - 1].y, n))
        return PF_PATH_FULL;
    m_Path->SetCount(n);
    return PF_DONE;
}

ePathFindRV ReferencePathFinder::DrawArc(const Circle& c, int h1, int h2, uint32_t& n, bool reverse, bool delayed)
{
    const uint32_t entry = n;
    int step = c.side ? -1 : 1;
    if (reverse)
        step = -step;
    // A pending arc on the same circle is continued; one on another circle is drawn first, so that its cells
    // are not lost when this arc is kept back in its place.
    if (m_Arc.cx != -1 || m_Arc.cy != -1) {
        if (m_Arc.cx == c.x && m_Arc.cy == c.y)
            h1 = m_Arc.h1;
        else if (FlushArc(n) != PF_DONE)
            return PF_PATH_FULL;
    }
    const float radius = static_cast<float>(m_TurnRadius);
    h1 &= 255;
    h2 &= 255;
    for (int h = h1; h != h2; h = (h + step) & 255) {
        const int x = RoundToInt(HeadingX(static_cast<float>(c.x), radius, h));
        const int y = RoundToInt(HeadingY(static_cast<float>(c.y), radius, h));
        if (!InGrid(x, y) || OccupiedNode(x, y)) {
            n = entry;
            return PF_NO_PATH;
        }
        if (!delayed && !DrawPoint(x, y, n))
            return PF_PATH_FULL;
    }
    if (delayed) {
        m_Arc.cx = c.x;
        m_Arc.cy = c.y;
        m_Arc.h1 = h1;
        m_Arc.h2 = h2;
        m_Arc.side = c.side;
        m_Arc.reverse = reverse;
    } else {
        m_Arc = PendingArc();
    }
    return PF_DONE;
}

ePathFindRV ReferencePathFinder::DrawArc(const Circle& c, const ZTerrainPoint& p, const ZTerrainPoint& q, uint32_t& n,
                                         bool reverse, bool delayed)
{
    return DrawArc(c, HeadingOf(c.x, c.y, p.x, p.y), HeadingOf(c.x, c.y, q.x, q.y), n, reverse, delayed);
}

ePathFindRV ReferencePathFinder::FlushArc(uint32_t& n)
{
    if (m_Arc.cx == -1 && m_Arc.cy == -1)
        return PF_DONE;
    Circle c;
    c.x = m_Arc.cx;
    c.y = m_Arc.cy;
    c.side = m_Arc.side;
    return DrawArc(c, m_Arc.h1, m_Arc.h2, n, m_Arc.reverse, false);
}

ePathFindRV ReferencePathFinder::TurningSmooth(const ZTerrainPoint& p0, int h0, const ZTerrainPoint& p1, int h1,
                                               uint32_t& n)
{
    const int r = m_TurnRadius;
    const float radius = static_cast<float>(r);

    // The two circles through a point with the given heading, nearer the other end point first (on a tie
    // the side-false circle first).
    auto circlesAt = [radius](const ZTerrainPoint& p, int heading, const ZTerrainPoint& other, bool round,
                              Circle out[2]) {
        const float fx = HeadingX(static_cast<float>(p.x), radius, heading);
        const float fy = HeadingY(static_cast<float>(p.y), radius, heading);
        const int qx = round ? RoundToInt(fx) : FloatToInt(fx);
        const int qy = round ? RoundToInt(fy) : FloatToInt(fy);
        Circle plus;
        plus.x = p.x - (qy - p.y);
        plus.y = p.y + (qx - p.x);
        plus.side = true;
        Circle minus;
        minus.x = p.x + (qy - p.y);
        minus.y = p.y - (qx - p.x);
        minus.side = false;
        if (SquaredDistance(plus.x, plus.y, other.x, other.y) < SquaredDistance(minus.x, minus.y, other.x, other.y)) {
            out[0] = plus;
            out[1] = minus;
        } else {
            out[0] = minus;
            out[1] = plus;
        }
    };
    auto arcAngle = [](const Circle& c, int px, int py, int qx, int qy) {
        const int angle = (HeadingOf(c.x, c.y, qx, qy) - HeadingOf(c.x, c.y, px, py)) & 255;
        return c.side ? 256 - angle : angle;
    };

    Circle starts[2];
    Circle ends[2];
    circlesAt(p0, h0, p1, true, starts);
    circlesAt(p1, h1, p0, false, ends);

    PushDelayedArc();
    const uint32_t entry = n;
    const int limits[2] = {160, 180};
    for (int limit : limits) {
        for (const Circle& c1 : starts) {
            for (const Circle& c2 : ends) {
                const int ex = c2.x - c1.x;
                const int ey = c2.y - c1.y;
                const float d = std::sqrt(static_cast<float>(SquaredDistance(c1.x, c1.y, c2.x, c2.y)));
                if (d == 0.0f && HeadingDelta(h0, h1) < 33) {
                    PopDelayedArc();
                    if (DrawArc(c1, p0, p1, n, false, true) == PF_DONE)
                        return PF_DONE;
                    n = entry;
                }
                for (int kind = 1; kind <= 4; ++kind) {
                    ZTerrainPoint t1;
                    if (kind <= 2) {
                        if (d == 0.0f)
                            continue;
                        const float sx = kind == 1 ? static_cast<float>(ey) : static_cast<float>(-ey);
                        const float sy = kind == 1 ? static_cast<float>(-ex) : static_cast<float>(ex);
                        t1.x = RoundToInt(static_cast<float>(c1.x) + sx * radius / d);
                        t1.y = RoundToInt(static_cast<float>(c1.y) + sy * radius / d);
                    } else {
                        const int mx = (c1.x + c2.x) / 2;
                        const int my = (c1.y + c2.y) / 2;
                        const int ux = mx - c1.x;
                        const int uy = my - c1.y;
                        const int dd = ux * ux + uy * uy;
                        // No tangent through the midpoint inside the circle; none computable on its row.
                        if (r * r > dd || uy == 0)
                            continue;
                        const float q = (kind == 3 ? 1.0f : -1.0f) * std::sqrt(static_cast<float>(dd - r * r));
                        const float tx = static_cast<float>(c1.x) +
                                         (static_cast<float>(ux * r * r) + q * static_cast<float>(uy) * radius) /
                                             static_cast<float>(dd);
                        const float ty =
                            static_cast<float>(c1.y) +
                            (static_cast<float>(r * r) - (tx - static_cast<float>(c1.x)) * static_cast<float>(ux)) /
                                static_cast<float>(uy);
                        t1.x = RoundToInt(tx);
                        t1.y = RoundToInt(ty);
                    }
                    ZTerrainPoint t2;
                    if (kind <= 2) {
                        t2.x = t1.x + ex;
                        t2.y = t1.y + ey;
                    } else {
                        t2.x = 2 * ((c1.x + c2.x) / 2) - t1.x;
                        t2.y = 2 * ((c1.y + c2.y) / 2) - t1.y;
                    }
                    if (TurnSide(c1.x, c1.y, t1.x, t1.y, t2.x, t2.y) != c1.side ||
                        TurnSide(t1.x, t1.y, t2.x, t2.y, c2.x, c2.y) != c2.side)
                        continue;
                    const int a1 = arcAngle(c1, p0.x, p0.y, t1.x, t1.y);
                    const int a2 = arcAngle(c2, t2.x, t2.y, p1.x, p1.y);
                    // 241 and more is a tiny backward arc, drawn as no arc.
                    if ((a1 > limit && a1 < 241) || (a2 > limit && a2 <= 240))
                        continue;

                    const ZTerrainPoint& end1 = a1 >= 241 ? p0 : t1;
                    const ZTerrainPoint& start2 = a2 >= 241 ? p1 : t2;
                    PopDelayedArc();
                    ePathFindRV result = DrawArc(c1, p0, end1, n, false, false);
                    if (result != PF_DONE && m_ReverseArcs) {
                        PopDelayedArc();
                        result = DrawArc(c1, p0, end1, n, true, false);
                    }
                    if (result == PF_DONE && bWalkable(t1.x, t1.y, t2.x, t2.y)) {
                        result = DrawArc(c2, start2, p1, n, false, true);
                        if (result != PF_DONE && m_ReverseArcs)
                            result = DrawArc(c2, start2, p1, n, true, true);
                        if (result == PF_DONE)
                            return PF_DONE;
                    }
                    n = entry;
                }
            }
        }
    }

    // Nothing fitted: a straight piece.
    PopDelayedArc();
    if (FlushArc(n) != PF_DONE)
        return PF_PATH_FULL;
    if (!DrawPoint(p0.x, p0.y, n) || !DrawPoint(p1.x, p1.y, n))
        return PF_PATH_FULL;
    m_Arc = PendingArc();
    return PF_DONE;
}

} // namespace reference
