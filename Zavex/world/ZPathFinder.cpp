/*
 * Finds paths on a tile grid with an A* search over eight directions, run in slices of a given
 * budget. Init binds the grid, FindPathInit checks the ends and prepares the chosen search, and
 * FindPathUpdate is called again while it returns PF_BUDGET_USED. A cell's direction, list state
 * and cost share one word, valid while its stamp is the current one. MakePath follows the
 * directions back from the reached cell and writes the corners into the caller's path. Smooth then
 * drops corners that a straight line can skip and, for a turn radius of 2 or more, lays arcs
 * between the rest.
 */
#include "world/ZPathFinder.h"

#include "core/ZBitArray.h"
#include "core/ZFloatToInt.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZRoadBridge.h"
#include "world/ZRoadMap.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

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
    // A vertical line has no slope to divide by, so it is settled here; two equal points give 128.
    if (ax == bx)
        return by > ay ? 0 : 128;
    // From (0, 0) to (10, 10) the slope is 1 and t is about 32, an eighth of a turn, so the
    // heading is about 64 - 32 = 32; to (10, -10) it is about 96.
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
    // Headings 250 and 10 differ by 240, which folds to 16.
    const int d = std::abs(a - b);
    return d > 128 ? 256 - d : d;
}

// The point at distance r in byte heading h from (x, y), before rounding.
float HeadingX(float x, float r, int h)
{
    // Byte headings run from +y towards +x, the angles of cos and sin from +x towards +y; 64 - h
    // converts. Heading 64 gives angle 0 and thus x + r.
    return x + r * std::cos(static_cast<float>(64 - h) * Turn / Headings);
}

float HeadingY(float y, float r, int h)
{
    return y + r * std::sin(static_cast<float>(64 - h) * Turn / Headings);
}

bool TurnSide(int ax, int ay, int bx, int by, int cx, int cy)
{
    // The two products add up to the negated cross product of the legs a-b and b-c. For
    // perpendicular legs, such as a radius and its tangent, they cannot have opposite signs, so
    // one negative product is enough to tell the side. For (0, 0), (5, 0), (5, 7) they are 0 and
    // -35, which gives true.
    return (by - ay) * (cx - bx) < 0 || (ax - bx) * (cy - by) < 0;
}

int64_t SquaredDistance(int ax, int ay, int bx, int by)
{
    const int64_t dx = static_cast<int64_t>(bx) - ax;
    const int64_t dy = static_cast<int64_t>(by) - ay;
    return dx * dx + dy * dy;
}

} // namespace

ZPathFinder::ZPathFinder()
{
    // Odd directions are straight and even ones diagonal. AdjustAdjacentNode picks the step cost
    // by that bit, and NeedFree lists its masks in this same order, so the three must change
    // together.
    static const int8_t dx[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static const int8_t dy[8] = {1, 0, -1, -1, -1, 0, 1, 1};
    for (int d = 0; d < 8; ++d) {
        m_Dx[d] = dx[d];
        m_Dy[d] = dy[d];
    }
    const size_t cells = static_cast<size_t>(MaxSide) * MaxSide;
    // Zeroed stamps match no search, since AstarInit never leaves m_Stamp at 0. A failed
    // allocation shows up as PF_NO_MEMORY in Init.
    m_Nodes = ZAllocateZeroedArray<Node>(cells);
    m_HeapIndex.reset(new (std::nothrow) uint32_t[cells]);
}

ZPathFinder::~ZPathFinder()
{
    while (m_Bridges) {
        ZRoadBridge* next = m_Bridges->next;
        delete m_Bridges;
        m_Bridges = next;
    }
}

ePathFindRV ZPathFinder::Init(int width, int height, const unsigned char* costs, ZBitArray* obstacles,
                              ZBitArray* searchObstacles)
{
    // Cleared first, so a refused call leaves the finder unusable until an Init succeeds. costs
    // may be null, obstacles may not. The arrays are not copied and have to outlive the searches.
    m_Initialised = false;
    m_Searching = false;
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide || !obstacles)
        return PF_BAD_ENDS;
    if (!m_Nodes || !m_HeapIndex)
        return PF_NO_MEMORY;
    m_Width = width;
    m_Height = height;
    // Cells are numbered x * height + y, so a step is a constant offset: with height 100,
    // direction 6 (+1, +1) is 101.
    for (int d = 0; d < 8; ++d)
        m_Step[d] = m_Dx[d] * height + m_Dy[d];
    m_Costs = costs;
    m_Obstacles = obstacles;
    m_SearchObstacles = searchObstacles ? searchObstacles : obstacles;
    // Every cell is open at most once per search.
    if (!m_Heap) {
        // The heap counts from 1, hence the extra slot. It is sized for the largest grid, so later
        // Inits can keep it.
        m_Heap.reset(new (std::nothrow) uint64_t[static_cast<size_t>(MaxSide) * MaxSide + 1]);
        if (!m_Heap)
            return PF_NO_MEMORY;
    }
    m_Initialised = true;
    return PF_DONE;
}

bool ZPathFinder::AddBridge(ZTerrainPoint p1, ZTerrainPoint p2, ZTerrainPoint p3, ZTerrainPoint p4)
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
    // The list owns its bridges until the destructor deletes them. RAstarInit hands it to the road
    // map.
    bridge->next = m_Bridges;
    m_Bridges = bridge;
    return true;
}

bool ZPathFinder::OccupiedNode(int x, int y) const
{
    // Cells off the grid count as occupied, which gives searches and sight lines their border. A
    // dynamic map, when set, replaces the bit array altogether.
    if (!InGrid(x, y))
        return true;
    if (m_DynamicMap)
        return m_DynamicMap->IsEnabled(x, y);
    return m_SearchObstacles->IsEnabled(x * m_Height + y) != 0;
}

uint8_t ZPathFinder::Cost(int x, int y) const
{
    const int index = x * m_Height + y;
    int cost = m_Costs ? m_Costs[index] : 0;
    if (m_AdditionalCosts)
        cost += m_AdditionalCosts[index];
    // Saturates, because 200 + 100 would wrap to 44 in a byte. The index is not checked, so the
    // caller must pass a cell of the grid.
    return static_cast<uint8_t>(cost > 255 ? 255 : cost);
}

int ZPathFinder::CmpCost(uint32_t a, uint32_t b) const
{
    const int ax = static_cast<int>(a & 0xFFFFu);
    const int ay = static_cast<int>(a >> 16);
    const int bx = static_cast<int>(b & 0xFFFFu);
    const int by = static_cast<int>(b >> 16);
    // f is g plus 10 per tile of Manhattan distance: g 24 with 3 tiles to go is 54. Ties go by x,
    // then y, so two different cells never compare equal.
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

ePathFindRV ZPathFinder::FindPathInit(ZPoint& start, int startHeading, ZPoint& goal, int goalHeading,
                                      unsigned char turnRadius, bool reverseArcs, unsigned char reserved,
                                      bool smoothing, unsigned char costShift, ZPath* path, ePathFindingAlg alg)
{
    // The early returns below leave this false, and FindPathUpdate then refuses to run. The ends
    // are copied, so moving an occupied goal changes m_Goal and not the caller's point.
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
            // Moves on both axes until one lines up, then straight: from goal (10, 10) towards
            // start (4, 8) the walker visits (9, 9), (8, 8), (7, 8). If it gets as far as the
            // start, the goal becomes the start and the path will be empty.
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
    // A shift of 8 already turns a byte cost into 0, so bWalkable then ignores costs and larger
    // shifts would add nothing.
    m_CostShift = costShift > 8 ? 8 : costShift;
    m_Path = path;
    m_Algorithm = alg;
    if (!m_Path)
        return PF_NO_MEMORY;
    // Recorded after an occupied goal was moved, so a staged search that starts over still has a
    // free goal.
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
    // PF_NO_MEMORY stands for every failed init here, including a road map that could not be built
    // or gave no route.
    if (!ready)
        return PF_NO_MEMORY;
    m_Searching = true;
    return PF_DONE;
}

void ZPathFinder::BindSearchWords()
{
    // Word-wise reads need the bits to cover the whole grid; otherwise each test goes through IsEnabled.
    m_SearchWords = nullptr;
    // A 100 x 80 grid needs 8000 bits. A dynamic map rules the words out, in line with
    // OccupiedNode, which then does not read the bit array.
    if (!m_DynamicMap && m_SearchObstacles && m_SearchObstacles->GetSize() >= m_Width * m_Height)
        m_SearchWords = reinterpret_cast<const uint32_t*>(m_SearchObstacles->GetWords());
}

// Starts one stage at m_Start. A near above 0 lets the stage end within that Manhattan distance of
// the goal; first is the path index its points are written from, behind those of earlier stages.
bool ZPathFinder::AstarInit(int near, uint32_t first)
{
    // A new stamp makes every cell new without touching it.
    if (++m_Stamp == 0) {
        // After the counter wraps, stamps left by old searches could match again, so they are
        // wiped and counting restarts at 1.
        for (size_t i = 0; i < static_cast<size_t>(MaxSide) * MaxSide; ++i)
            m_Nodes[i].stamp = 0;
        m_Stamp = 1;
    }
    BindSearchWords();
    m_HeapSize = 0;
    const uint32_t start = CellOf(m_Start.x, m_Start.y);
    WriteCell(start, MakeWord(DIR_START, ListOpen, 0));
    HeapPush(HeapKey(start, m_Start.x, m_Start.y, 0));
    m_Near = near;
    m_First = first;
    return true;
}

void ZPathFinder::HeapUp(uint32_t at, uint64_t key)
{
    // Carries a free slot upwards, moving larger parents down into it, and writes the key once at
    // the end. The low bits of a key are its cell, so two cells never have equal keys, and
    // m_HeapIndex must follow every move for HeapDecrease to find the cell.
    uint64_t* heap = m_Heap.get();
    while (at > 1) {
        const uint32_t parent = at >> 1;
        const uint64_t above = heap[parent];
        if (above < key)
            break;
        heap[at] = above;
        m_HeapIndex[above & CellMask] = at;
        at = parent;
    }
    heap[at] = key;
    m_HeapIndex[key & CellMask] = at;
}

void ZPathFinder::HeapPush(uint64_t key)
{
    HeapUp(++m_HeapSize, key);
}

void ZPathFinder::HeapDecrease(uint32_t cell, uint64_t key)
{
    // Valid just for a smaller key of a cell that is in the heap: the key can only move up, and
    // the slot is used unchecked.
    HeapUp(m_HeapIndex[cell], key);
}

uint64_t ZPathFinder::HeapPop()
{
    uint64_t* heap = m_Heap.get();
    const uint64_t top = heap[1];
    // The last key gives up its slot and gets a new place from the root down. The heap must not be
    // empty; AstarUpdate tests m_HeapSize first.
    const uint64_t last = heap[m_HeapSize--];
    const uint32_t size = m_HeapSize;
    uint32_t at = 1;
    uint32_t child = 2;
    // Down the smaller child while it is smaller than the last key; which child is smaller goes either
    // way alike, so it is chosen without a branch.
    while (child < size) {
        const uint64_t left = heap[child];
        const uint64_t right = heap[child + 1];
        const bool takeRight = right < left;
        const uint64_t smaller = takeRight ? right : left;
        if (last < smaller)
            break;
        heap[at] = smaller;
        m_HeapIndex[smaller & CellMask] = at;
        at = child + static_cast<uint32_t>(takeRight);
        child = at << 1;
    }
    // A last child without a sibling.
    if (child == size && heap[child] < last) {
        heap[at] = heap[child];
        m_HeapIndex[heap[child] & CellMask] = at;
        at = child;
    }
    if (size > 0) {
        heap[at] = last;
        m_HeapIndex[last & CellMask] = at;
    }
    return top;
}

inline uint32_t ZPathFinder::OccupiedAround(int x, int y) const
{
    // Bit 3 * c + r stands for the neighbour at (x + c - 1, y + r - 1). The word reads can also
    // set bit 4, the cell itself, which the direction masks do not look at.
    uint32_t occupied = 0;
    // The three rows must lie inside one column. In the first and last row the adjoining bits
    // belong to another column, so those cells take the loop below.
    if (m_SearchWords && y > 0 && y + 1 < m_Height) {
        // Three bits per column, read from one or two words.
        for (int c = 0; c < 3; ++c) {
            const int cx = x + c - 1;
            if (cx < 0 || cx >= m_Width) {
                occupied |= 7u << (3 * c);
                continue;
            }
            // With height 100 and cell (2, 5) the left column starts at bit 104, bit 8 of word 3.
            // A start at bit 31 runs on into the next word, which is read just in such cases,
            // because after the last word there may be none.
            const uint32_t i = static_cast<uint32_t>(cx * m_Height + y - 1);
            uint64_t bits = m_SearchWords[i >> 5];
            if (((i + 2) >> 5) != (i >> 5))
                bits |= static_cast<uint64_t>(m_SearchWords[(i >> 5) + 1]) << 32;
            occupied |= static_cast<uint32_t>((bits >> (i & 31u)) & 7u) << (3 * c);
        }
        return occupied;
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if ((c != 1 || r != 1) && OccupiedNode(x + c - 1, y + r - 1))
                occupied |= 1u << (3 * c + r);
    return occupied;
}

namespace {

// Per direction: the neighbour's bit in OccupiedAround's mask, and the bits that must be free to step there
// (a diagonal step also needs both orthogonal neighbours).
constexpr uint32_t Bit(int dx, int dy)
{
    return 1u << ((dx + 1) * 3 + (dy + 1));
}
// Direction 0 (-1, +1) needs bits 2, 1 and 5 free, a mask of 38.
constexpr uint32_t NeedFree[8] = {
    Bit(-1, 1) | Bit(-1, 0) | Bit(0, 1), Bit(-1, 0), Bit(-1, -1) | Bit(-1, 0) | Bit(0, -1), Bit(0, -1),
    Bit(1, -1) | Bit(1, 0) | Bit(0, -1), Bit(1, 0),  Bit(1, 1) | Bit(1, 0) | Bit(0, 1),     Bit(0, 1)};
// The directions a cell may step in, as bits, for each mask of occupied neighbours.
struct FreeDirections
{
    constexpr FreeDirections()
    {
        // 512 covers the nine-bit masks. If just (0, +1) is occupied, bit 5, then directions 0, 6
        // and 7 drop out and the entry is 0x3E.
        for (uint32_t occupied = 0; occupied < 512; ++occupied)
            for (int dir = 0; dir < 8; ++dir)
                if ((occupied & NeedFree[dir]) == 0)
                    of[occupied] = static_cast<uint8_t>(of[occupied] | (1u << dir));
    }
    uint8_t of[512] = {};
};
constexpr FreeDirections Free;

} // namespace

// Looks at one neighbour of the cell being expanded and returns 1 once the stage's goal is
// reached. The index needs no range test, because the caller passes only free directions and cells
// off the grid count as occupied.
inline int ZPathFinder::AdjustAdjacentNode(uint32_t cell, int x, int y, int dir, uint32_t g)
{
    const int nx = x + m_Dx[dir];
    const int ny = y + m_Dy[dir];
    const uint32_t next = static_cast<uint32_t>(static_cast<int32_t>(cell) + m_Step[dir]);
    Node& node = m_Nodes[next];
    // Chosen without a branch: whether a neighbour was reached before is anybody's guess.
    const uint32_t seen = 0u - static_cast<uint32_t>(node.stamp == m_Stamp);
    // seen is all ones when the cell was written in this search and 0 otherwise, so a word left by
    // an older search reads as a new cell.
    const uint32_t word = (node.word & seen) | ((ListNew << 4) & ~seen);
    const bool reached =
        m_Near > 0 ? Manhattan(nx, ny, m_Goal.x, m_Goal.y) <= m_Near : nx == m_Goal.x && ny == m_Goal.y;
    // The stage ends the moment its goal is touched, not when the goal is taken from the heap.
    // Just the direction is replaced, which is what MakePath needs to walk back.
    if (reached) {
        WriteCell(next, (word & ~0xFu) | static_cast<uint32_t>(dir));
        m_ReachedX = nx;
        m_ReachedY = ny;
        return 1;
    }
    // Ground costs play no part in the search: from g 20 a diagonal step gives 34 on whatever
    // ground.
    const uint32_t cost = g + ((dir & 1) ? StraightCost : DiagonalCost);
    const uint32_t state = NodeState(word);
    if (state == ListNew) {
        WriteCell(next, MakeWord(static_cast<uint32_t>(dir), ListOpen, cost));
        HeapPush(HeapKey(next, nx, ny, cost));
    } else if (state == ListOpen && cost < NodeCost(word)) {
        // The stamp is current already, so the word alone is written. Closed cells keep their
        // direction and cost, even when this way is cheaper.
        node.word = MakeWord(static_cast<uint32_t>(dir), ListOpen, cost);
        HeapDecrease(next, HeapKey(next, nx, ny, cost));
    }
    return 0;
}

ePathFindRV ZPathFinder::AstarUpdate(int budget, int& used)
{
    // budget counts newly opened cells, not expansions, and is tested after a whole expansion, so
    // used can pass it by up to 8. A negative budget sets no limit. Heap and cells stay as they
    // are for the next call.
    used = 0;
    for (;;) {
        if (m_HeapSize == 0)
            return m_ReachedX < 0 ? PF_NO_PATH : MakePath();
        const uint64_t key = HeapPop();
        const uint32_t cell = static_cast<uint32_t>(key & CellMask);
        const int x = static_cast<int>(cell / static_cast<uint32_t>(m_Height));
        const int y = static_cast<int>(cell - static_cast<uint32_t>(x) * static_cast<uint32_t>(m_Height));
        const uint32_t before = m_HeapSize;
        ++m_CellsExpanded;
        const uint32_t occupied = OccupiedAround(x, y);
        const uint32_t g = NodeCost(m_Nodes[cell].word);
        for (uint32_t free = Free.of[occupied]; free != 0; free &= free - 1) {
            if (AdjustAdjacentNode(cell, x, y, std::countr_zero(free), g) == 1) {
                // The expanded cell stays open, as it was when the goal was found.
                HeapPush(key);
                return MakePath();
            }
        }
        // HeapDecrease keeps the heap's size, so the difference is the number of cells opened for
        // the first time.
        const uint32_t opened = m_HeapSize - before;
        used += static_cast<int>(opened);
        m_CellsOpened += opened;
        Node& self = m_Nodes[cell];
        // Bits 4 and 5 hold the list state; the direction stays for MakePath.
        self.word = (self.word & ~0x30u) | (ListClosed << 4);
        if (budget >= 0 && used > budget)
            return PF_BUDGET_USED;
    }
}

// Walks from the reached cell back to m_Start, stores a cell only where the direction of arrival
// changes, and reverses the result. A path (0, 0), (2, 2), (2, 5) is found as (2, 5), (2, 2), (0,
// 0). The path's storage must be large enough beforehand: it is not grown, and PF_PATH_FULL is
// returned instead.
ePathFindRV ZPathFinder::MakePath()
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
        const uint32_t dir = NodeDir(CellWord(CellOf(x, y)));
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

    // Just this stage's points, from m_First on, are turned round; those of earlier stages are in
    // order already.
    for (uint32_t lo = m_First, hi = n - 1; lo < hi; ++lo, --hi) {
        const int32_t tx = points[lo].x;
        const int32_t ty = points[lo].y;
        points[lo].x = points[hi].x;
        points[lo].y = points[hi].y;
        points[hi].x = tx;
        points[hi].y = ty;
    }
    const uint32_t written = n - m_First;
    // A lone point means the reached cell was the start, which counts as no points. The count is
    // this stage's alone; StagedUpdate adds the stages up.
    m_Path->SetCount(written == 1 ? 0 : written);
    return PF_DONE;
}

ePathFindRV ZPathFinder::GetClosestNode(ZPoint* out)
{
    if (!m_Searching)
        return PF_NOT_INITIALISED;
    // Scans the cells this stage has touched, open or closed. The strict comparison keeps the
    // first of equally near cells, the one with the lowest x, then y.
    int best = INT_MAX;
    int bestX = -1;
    int bestY = -1;
    for (int x = 0; x < m_Width; ++x) {
        for (int y = 0; y < m_Height; ++y) {
            if (NodeState(CellWord(CellOf(x, y))) == ListNew)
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

ePathFindRV ZPathFinder::GetPathToClosestNode()
{
    ZPoint closest;
    const ePathFindRV found = GetClosestNode(&closest);
    if (found != PF_DONE)
        return found;
    // The nearest touched cell stands in for the goal, and writing and smoothing go on as after a
    // finished search.
    m_ReachedX = closest.x;
    m_ReachedY = closest.y;
    const ePathFindRV made = MakePath();
    if (made != PF_DONE)
        return made;
    if (!m_Smoothing && m_TurnRadius < 2)
        return PF_DONE;
    // The search may have used a separate obstacle array given to Init, while sight lines and arcs
    // are tested against m_Obstacles. With a dynamic map set, OccupiedNode asks that map in both
    // cases.
    m_SearchObstacles = m_Obstacles;
    return Smooth();
}

ePathFindRV ZPathFinder::FindPathUpdate(int budget)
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
    // A turn radius of 2 or more brings on smoothing even when m_Smoothing is off. It runs in the
    // call that finishes the search, outside the budget.
    if (!m_Smoothing && m_TurnRadius < 2)
        return PF_DONE;
    m_SearchObstacles = m_Obstacles;
    return Smooth();
}

bool ZPathFinder::GAstarInit(int stages)
{
    m_InitialStart = m_Start;
    m_PointsMade = 0;
    m_Stages = stages;
    m_StagesLeft = stages;
    m_Restarted = false;
    // With 4 stages and 100 tiles to go, the first stage may stop at 75. StagedUpdate repeats the
    // sum with the stages left, giving 50, 25 and 0 if each stage stops right at its limit. A
    // single stage gives 0, the goal itself.
    const int near = (stages - 1) * Manhattan(m_Start.x, m_Start.y, m_Goal.x, m_Goal.y) / stages;
    return AstarInit(near, 0);
}

ePathFindRV ZPathFinder::GAstarUpdate(int budget)
{
    return StagedUpdate(budget, false);
}

ePathFindRV ZPathFinder::StagedUpdate(int budget, bool roadMap)
{
    // Each stage gets the full budget while spent adds up: with a budget of 100, a stage that ends
    // at 60 still lets the next one open about 100 before the call returns.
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
            // The next stage writes from here on. It begins at the cell where this one stopped, so
            // that cell can stand twice in a row in the unsmoothed path.
            m_PointsMade += m_Path->GetCount();
            m_Start.x = m_ReachedX;
            m_Start.y = m_ReachedY;
            int near = 0;
            if (roadMap) {
                // The next stage runs to the next waypoint, the last one to the goal.
                if (m_StagesLeft >= 1) {
                    const ZRoadWaypoint& next = m_Waypoints[m_WaypointCount - m_StagesLeft];
                    m_Goal = ZTerrainPoint(next.toX, next.toY);
                } else {
                    m_Goal = m_InitialGoal;
                }
                if (m_StagesLeft <= 0)
                    break;
            } else {
                // Each stage stops within a shrinking distance of the goal.
                if (m_StagesLeft <= 1)
                    break;
                --m_StagesLeft;
                near = (m_StagesLeft - 1) * Manhattan(m_Start.x, m_Start.y, m_Goal.x, m_Goal.y) / m_StagesLeft;
            }
            if (!AstarInit(near, m_PointsMade))
                return PF_NO_MEMORY;
            if (roadMap)
                --m_StagesLeft;
            continue;
        }
        if (m_Restarted || m_StagesLeft < (roadMap ? 0 : 1))
            return result;
        // A failed stage: once more as plain A* from the initial start to the initial goal.
        m_Start = m_InitialStart;
        m_Goal = m_InitialGoal;
        // The restart writes from index 0 again, over the points of earlier stages. m_Restarted
        // makes a second failure final.
        m_PointsMade = 0;
        m_StagesLeft = 0;
        m_Restarted = true;
        if (!AstarInit(0, 0))
            return PF_NO_MEMORY;
    }
    // MakePath left the last stage's count, so the total is set here. Start and goal were moved
    // from stage to stage and go back to those of the request.
    m_Path->SetCount(m_PointsMade);
    m_Start = m_InitialStart;
    m_Goal = m_InitialGoal;
    return PF_DONE;
}

bool ZPathFinder::RAstarInit()
{
    // Road map and waypoint storage are made on first use and kept for later searches.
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
            // With no route to the goal, the end of the route to the closest place becomes the
            // goal of the whole request, also for a restart in StagedUpdate.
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
    // The first stage runs to the end of the first waypoint; without waypoints it runs straight to
    // the goal.
    if (count > 0)
        m_Goal = ZTerrainPoint(m_Waypoints[0].toX, m_Waypoints[0].toY);
    --m_StagesLeft;
    return AstarInit(0, 0);
}

ePathFindRV ZPathFinder::RAstarUpdate(int budget)
{
    return StagedUpdate(budget, true);
}

bool ZPathFinder::bWalkable(int x0, int y0, int x1, int y1) const
{
    if (!InGrid(x0, y0) || !InGrid(x1, y1) || OccupiedNode(x0, y0) || OccupiedNode(x1, y1))
        return false;
    // Ground cost blocks a line only when the turn radius is 2 or more: with a shift of 4, cost 15
    // passes and 16 blocks.
    const bool costs = m_TurnRadius >= 2;
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    // Steps along the longer axis and rounds the other coordinate. The two ends are not walked
    // over, so their ground cost does not count.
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
        // dy is 0 here only when both points are the same. The test keeps the loop from running
        // away from a row it would never meet, and the line counts as walkable.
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

bool ZPathFinder::DrawPoint(int x, int y, uint32_t& n)
{
    if (n >= m_Path->GetCapacity())
        return false;
    ZTerrainPoint* points = m_Path->GetPoints();
    // Neighbouring headings of an arc often round to the same cell, so a repeat of the last point
    // is dropped and reported as written. n is the caller's write position; Smooth sets the path's
    // count at the end.
    if (n > 0 && points[n - 1].x == x && points[n - 1].y == y)
        return true;
    points[n].x = x;
    points[n].y = y;
    ++n;
    return true;
}

bool ZPathFinder::EnsureScratch(uint32_t count)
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

ePathFindRV ZPathFinder::Smooth()
{
    const uint32_t count = m_Path->GetCount();
    if (count == 0)
        return PF_DONE;
    // The smoothed points are written over the path from index 0, so the corners are read from a
    // copy.
    if (!EnsureScratch(count))
        return PF_NO_MEMORY;
    const ZTerrainPoint* source = m_Path->GetPoints();
    ZTerrainPoint* points = m_Scratch.get();
    for (uint32_t i = 0; i < count; ++i)
        points[i] = source[i];

    const bool turning = m_TurnRadius >= 2;
    uint32_t n = 0;
    // A start heading of -1 means none was given, and the first arc then starts from heading 0.
    int h0 = m_StartHeading != -1 ? m_StartHeading : 0;
    uint32_t i = 0;
    while (i + 1 < count) {
        // From point i, the farthest later point in clear sight is the next one kept; i + 1 always is.
        for (uint32_t j = count - 1; j >= i + 1; --j) {
            // For corners A, B, C, D where A sees C but not D, D is refused and C taken, so B is
            // dropped and the walk goes on from C. The next corner is taken untested, so the loop
            // always ends in its break and j cannot run below 0.
            if (j > i + 1 && !bWalkable(points[i].x, points[i].y, points[j].x, points[j].y))
                continue;
            if (turning) {
                // The heading to arrive with is that of the next piece of the unsmoothed path, so
                // the arc already turns towards it. At the last point it is the requested goal
                // heading or, without one, the line's own.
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

ePathFindRV ZPathFinder::DrawArc(const Circle& c, int h1, int h2, uint32_t& n, bool reverse, bool delayed)
{
    // Goes round the circle one heading at a time, upwards for side false and downwards for side
    // true, or the other way when reverse is set. h2 itself is left out. A blocked cell sets n
    // back and gives PF_NO_PATH.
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
    // A delayed arc was tested like a drawn one but wrote no points. It waits in m_Arc, so that a
    // following arc on the same circle can join it.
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

ePathFindRV ZPathFinder::DrawArc(const Circle& c, const ZTerrainPoint& p, const ZTerrainPoint& q, uint32_t& n,
                                 bool reverse, bool delayed)
{
    // p and q just give headings as seen from the centre; the arc runs at m_TurnRadius from it,
    // however far away they lie.
    return DrawArc(c, HeadingOf(c.x, c.y, p.x, p.y), HeadingOf(c.x, c.y, q.x, q.y), n, reverse, delayed);
}

ePathFindRV ZPathFinder::FlushArc(uint32_t& n)
{
    if (m_Arc.cx == -1 && m_Arc.cy == -1)
        return PF_DONE;
    Circle c;
    c.x = m_Arc.cx;
    c.y = m_Arc.cy;
    c.side = m_Arc.side;
    // DrawArc finds m_Arc on this same circle, so it does not call back here, and it clears m_Arc
    // when it succeeds.
    return DrawArc(c, m_Arc.h1, m_Arc.h2, n, m_Arc.reverse, false);
}

ePathFindRV ZPathFinder::TurningSmooth(const ZTerrainPoint& p0, int h0, const ZTerrainPoint& p1, int h1, uint32_t& n)
{
    // Joins two points with given headings by an arc, a straight line and a second arc. Each point
    // has a circle on either side; pairs of circles and their tangents are tried in turn, and the
    // first free combination wins. The second arc is kept back, since the next piece may continue
    // on its circle.
    const int r = m_TurnRadius;
    const float radius = static_cast<float>(r);

    // The two circles through a point with the given heading, nearer the other end point first (on a tie
    // the side-false circle first).
    auto circlesAt = [radius](const ZTerrainPoint& p, int heading, const ZTerrainPoint& other, bool round,
                              Circle out[2]) {
        // The point one radius ahead is turned a quarter both ways about p to get the centres. For
        // p (50, 50), heading 0 and radius 10 it is (50, 60), giving (40, 50) with side true and
        // (60, 50) with side false.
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
        // Headings swept from p to q in the circle's own direction. From 10 to 250 that is 240 for
        // side false and 16 for side true. With side true, an arc of no length comes out as 256.
        const int angle = (HeadingOf(c.x, c.y, qx, qy) - HeadingOf(c.x, c.y, px, py)) & 255;
        return c.side ? 256 - angle : angle;
    };

    Circle starts[2];
    Circle ends[2];
    circlesAt(p0, h0, p1, true, starts);
    circlesAt(p1, h1, p0, false, ends);

    // Each trial starts from the arc that was pending on entry: PopDelayedArc brings it back, and
    // n = entry drops the points a trial wrote.
    PushDelayedArc();
    const uint32_t entry = n;
    // 256 is a full turn, so the first round takes arcs up to 225 degrees, and the second, if
    // nothing fitted, up to about 253.
    const int limits[2] = {160, 180};
    for (int limit : limits) {
        for (const Circle& c1 : starts) {
            for (const Circle& c2 : ends) {
                const int ex = c2.x - c1.x;
                const int ey = c2.y - c1.y;
                const float d = std::sqrt(static_cast<float>(SquaredDistance(c1.x, c1.y, c2.x, c2.y)));
                // Both circles share a centre and the heading changes by at most 32, an eighth of
                // a turn, so one arc is tried without a tangent.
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
                        // Kinds 1 and 2 are the outer tangents, parallel to the line of centres
                        // because the radii are equal. For centres (0, 0) and (30, 0) and radius
                        // 10, kind 1 gives t1 (0, -10) and t2 (30, -10).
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
                        // Kinds 3 and 4 are the inner tangents, which cross at the midpoint. For
                        // centres (0, 0) and (0, 40) and radius 10, dd is 400 and q 17.3 for kind
                        // 3, so t1 is (9, 5) and t2, its mirror image in the midpoint, (-9, 35).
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
                    // Keeps a tangent only if it leaves the first circle and meets the second in
                    // their directions of travel; another one would need a sharp reversal where it
                    // touches.
                    if (TurnSide(c1.x, c1.y, t1.x, t1.y, t2.x, t2.y) != c1.side ||
                        TurnSide(t1.x, t1.y, t2.x, t2.y, c2.x, c2.y) != c2.side)
                        continue;
                    const int a1 = arcAngle(c1, p0.x, p0.y, t1.x, t1.y);
                    const int a2 = arcAngle(c2, t2.x, t2.y, p1.x, p1.y);
                    // 241 and more is a tiny backward arc, drawn as no arc.
                    if ((a1 > limit && a1 < 241) || (a2 > limit && a2 <= 240))
                        continue;

                    // With both ends the same point, the tiny arc adds no headings of its own.
                    const ZTerrainPoint& end1 = a1 >= 241 ? p0 : t1;
                    const ZTerrainPoint& start2 = a2 >= 241 ? p1 : t2;
                    PopDelayedArc();
                    ePathFindRV result = DrawArc(c1, p0, end1, n, false, false);
                    if (result != PF_DONE && m_ReverseArcs) {
                        // The failed try may have used up the pending arc, so it is restored
                        // before the arc is tried the other way round.
                        PopDelayedArc();
                        result = DrawArc(c1, p0, end1, n, true, false);
                    }
                    // The straight part is tested but not written; it is simply the gap between
                    // the last point of one arc and the first of the next.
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
    // The pending arc is written first to keep the points in order. The straight piece is not
    // tested here: Smooth passes points in sight of each other or neighbouring corners of the
    // found path.
    if (FlushArc(n) != PF_DONE)
        return PF_PATH_FULL;
    if (!DrawPoint(p0.x, p0.y, n) || !DrawPoint(p1.x, p1.y, n))
        return PF_PATH_FULL;
    m_Arc = PendingArc();
    return PF_DONE;
}
