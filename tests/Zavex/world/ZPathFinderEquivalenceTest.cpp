// The grid path finder against its reference (ReferencePathFinder.h): on a few hundred random grids and
// queries, both must answer every call with the same code, the same points, the same counts of opened and
// expanded cells and the same closest cell, including budgeted slices, smoothing, arcs, the staged and
// road-map searches and searches over a dynamic map.
#include "Zavex/world/ReferencePathFinder.h"

#include "core/ZBitArray.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZPathFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {
using Points = std::vector<std::pair<int, int>>;

// Plain pairs can be compared as whole vectors, and gtest prints them when two paths differ.
Points PointsOf(const ZPath& path)
{
    Points out;
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        out.emplace_back(path[i].x, path[i].y);
    return out;
}

// A width x height grid: scattered cells, discs, or walls with gaps, to the given density.
std::vector<uint8_t> RandomGrid(std::mt19937& random, int width, int height)
{
    // Cells are stored column by column, x * height + y. The tests copy these indices unchanged
    // into the bit arrays, so both layouts must stay the same.
    std::vector<uint8_t> blocked(static_cast<size_t>(width) * height, 0);
    const int kind = static_cast<int>(random() % 3);
    // At most 44 percent is asked for, which leaves room for paths. Overlaps and shapes cut at the
    // edge make the real share of discs and walls differ from it.
    const int percent = static_cast<int>(random() % 45);
    // Cells outside the grid are ignored, so discs and walls may run over the edge without a check
    // of their own.
    auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            blocked[static_cast<size_t>(x) * height + y] = 1;
    };
    const long target = static_cast<long>(width) * height * percent / 100;
    if (kind == 0) {
        for (auto& cell : blocked)
            cell = static_cast<int>(random() % 100) < percent ? 1 : 0;
    } else if (kind == 1) {
        for (long n = 0; n < target / 12; ++n) {
            const int cx = static_cast<int>(random() % width), cy = static_cast<int>(random() % height);
            // Radii 1 to 4 cover 5, 13, 29 or 49 cells.
            const int r = 1 + static_cast<int>(random() % 4);
            for (int x = cx - r; x <= cx + r; ++x)
                for (int y = cy - r; y <= cy + r; ++y)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        set(x, y);
        }
    } else {
        // The added 1 gives at least one wall even when the percentage is 0.
        for (long n = 0; n < target / 20 + 1; ++n) {
            const bool vertical = random() % 2 == 0;
            const int at = static_cast<int>(random() % (vertical ? width : height));
            const int from = static_cast<int>(random() % (vertical ? height : width));
            // Walls are 3 to 42 cells long, and about one cell in ten stays open, so many walls
            // can be passed through as well as walked around.
            const int length = 3 + static_cast<int>(random() % 40);
            for (int k = from; k < from + length; ++k)
                if (random() % 10 != 0) // a gap now and then
                    vertical ? set(at, k) : set(k, at);
        }
    }
    return blocked;
}

struct Query
{
    ZPoint start;
    ZPoint goal;
    int startHeading = -1;
    int goalHeading = -1;
    unsigned char turnRadius = 0;
    bool reverseArcs = false;
    bool smoothing = false;
    unsigned char costShift = 4;
    ePathFindingAlg alg = PFA_ASTAR;
    int budget = -1;
    // The number of points the path can hold; a small value forces the case of a path that does
    // not fit.
    uint32_t capacity = 4096;
};

// Runs one query on both finders, comparing every answer. Returns whether it found a path.
template <class Reference> bool Compare(Reference& oracle, ZPathFinder& now, const Query& q, const std::string& where)
{
    SCOPED_TRACE(where);
    ZPath oldPath(q.capacity), newPath(q.capacity);
    // Each finder gets its own points and path, so nothing one of them writes can reach the other.
    ZPoint s1 = q.start, g1 = q.goal, s2 = q.start, g2 = q.goal;
    const ePathFindRV init1 = oracle.FindPathInit(s1, q.startHeading, g1, q.goalHeading, q.turnRadius, q.reverseArcs, 2,
                                                  q.smoothing, q.costShift, &oldPath, q.alg);
    const ePathFindRV init2 = now.FindPathInit(s2, q.startHeading, g2, q.goalHeading, q.turnRadius, q.reverseArcs, 2,
                                               q.smoothing, q.costShift, &newPath, q.alg);
    EXPECT_EQ(init1, init2);
    // The codes have been compared already, and without a started search there is nothing to
    // update. Such a query counts as not found.
    if (init1 != PF_DONE || init2 != PF_DONE)
        return false;
    ePathFindRV r1, r2;
    int slices = 0;
    // Both finders advance by the same budget and are compared after every slice, so a difference
    // shows at the slice where it arises and not only in the final path. The loop goes on only
    // while both want more, and the slice limit stops a search that never ends.
    do {
        r1 = oracle.FindPathUpdate(q.budget);
        r2 = now.FindPathUpdate(q.budget);
        EXPECT_EQ(r1, r2) << "slice " << slices;
        EXPECT_EQ(oracle.GetCellsOpened(), now.GetCellsOpened()) << "slice " << slices;
        EXPECT_EQ(oracle.GetCellsExpanded(), now.GetCellsExpanded()) << "slice " << slices;
        ++slices;
    } while (r1 == PF_BUDGET_USED && r2 == PF_BUDGET_USED && slices < 100000);
    // The start value lies outside every grid. If one finder writes a closest cell and the other
    // leaves its point alone, the comparison below shows it.
    ZPoint c1(-5, -5), c2(-5, -5);
    EXPECT_EQ(oracle.GetClosestNode(&c1), now.GetClosestNode(&c2));
    EXPECT_EQ(c1, c2);
    // The path to the closest cell is asked for only after both searches failed, and before the
    // paths are compared, so whatever it puts into them is compared too.
    if (r1 == PF_NO_PATH && r2 == PF_NO_PATH) {
        EXPECT_EQ(oracle.GetPathToClosestNode(), now.GetPathToClosestNode());
    }
    EXPECT_EQ(oldPath.GetCount(), newPath.GetCount());
    EXPECT_EQ(PointsOf(oldPath), PointsOf(newPath));
    // Looking at one result is enough: if the two differ, the test has already failed.
    return r1 == PF_DONE;
}

ZPoint RandomCell(std::mt19937& random, int width, int height)
{
    return ZPoint(static_cast<int>(random() % width), static_cast<int>(random() % height));
}

TEST(ZPathFinderEquivalence, RandomGridsAndQueriesGiveTheSameSearches)
{
    // The fixed seed gives the same grids and queries in every run, so a grid and query number
    // from a failure message can be found again. Adding or removing a draw changes everything
    // after it.
    std::mt19937 random(12345);
    int found = 0, queries = 0;
    // Both finders are reused over all grids, so stale state from earlier searches would show.
    reference::ReferencePathFinder oracle;
    ZPathFinder now;
    for (int grid = 0; grid < 120; ++grid) {
        // Sides run from 2 to 97 cells, and on every tenth grid up to 301.
        const int width = 2 + static_cast<int>(random() % (grid % 10 == 0 ? 300 : 96));
        const int height = 2 + static_cast<int>(random() % (grid % 10 == 0 ? 300 : 96));
        const auto blocked = RandomGrid(random, width, height);
        ZBitArray bits(width * height);
        for (size_t i = 0; i < blocked.size(); ++i)
            if (blocked[i])
                bits.Enable(static_cast<int>(i));
        // The copy is made before extra obstacles are added, so those reach only the search and
        // the smoothing keeps the original cells.
        ZBitArray searchBits = bits;
        // Grids 3, 10, 17 and so on get their own search bits, with at most one cell in 50 added;
        // the others pass a null pointer in their place.
        const bool separateSearchBits = grid % 7 == 3;
        if (separateSearchBits) // the search sees a few more obstacles than the smoothing
            for (int n = 0; n < width * height / 50; ++n)
                searchBits.Enable(static_cast<int>(random() % (width * height)));
        ASSERT_EQ(oracle.Init(width, height, nullptr, &bits, separateSearchBits ? &searchBits : nullptr), PF_DONE);
        ASSERT_EQ(now.Init(width, height, nullptr, &bits, separateSearchBits ? &searchBits : nullptr), PF_DONE);
        for (int k = 0; k < 4; ++k) {
            Query q;
            q.start = RandomCell(random, width, height);
            // One query in eight is made to start on its goal, a case that random cells would
            // rarely give on larger grids.
            q.goal = random() % 8 == 0 ? q.start : RandomCell(random, width, height);
            const int mode = static_cast<int>(random() % 10);
            // Modes 0 to 3 run plain, 4 to 8 with smoothing, and 9 with smoothing, a turn radius
            // of 2 to 4 and headings that are either 0 to 255 or -1.
            q.smoothing = mode >= 4;
            if (mode == 9) {
                q.turnRadius = static_cast<unsigned char>(2 + random() % 3);
                q.reverseArcs = random() % 2 == 0;
                q.startHeading = random() % 2 ? static_cast<int>(random() % 256) : -1;
                q.goalHeading = random() % 2 ? static_cast<int>(random() % 256) : -1;
            }
            // The smallest budgets cut a search into many slices, so stopping and resuming is
            // tested at many points.
            const int budgets[4] = {-1, 5000, 40, 3};
            q.budget = budgets[random() % 4];
            q.alg = grid % 5 == 1 ? PFA_GASTAR : PFA_ASTAR;
            // This comes after the choice above and wins over it: grid 31 meets both conditions
            // and uses PFA_RASTAR. The size limit of 9216 cells keeps it off the larger grids.
            if (grid % 9 == 4 && width * height <= 96 * 96)
                q.alg = PFA_RASTAR;
            if (random() % 20 == 0)
                q.capacity = 3; // a path that does not fit
            ++queries;
            if (Compare(oracle, now, q, "grid " + std::to_string(grid) + " query " + std::to_string(k)))
                ++found;
            // The finders are reused, so after one mismatch their states may differ and later
            // comparisons would only repeat the failure.
            if (HasFailure())
                return;
        }
    }
    // The mix must hold both found and failed searches to mean anything.
    EXPECT_GT(found, queries / 4);
    // With 120 grids of 4 queries there are 480, so between 121 and 479 must find a path.
    EXPECT_LT(found, queries);
}

TEST(ZPathFinderEquivalence, FullMapQueriesGiveTheSameSearches)
{
    std::mt19937 random(777);
    reference::ReferencePathFinder oracle;
    ZPathFinder now;
    constexpr int Side = 512;
    int found = 0;
    for (int map = 0; map < 4; ++map) {
        const auto blocked = RandomGrid(random, Side, Side);
        ZBitArray bits(Side * Side);
        for (size_t i = 0; i < blocked.size(); ++i)
            if (blocked[i])
                bits.Enable(static_cast<int>(i));
        ASSERT_EQ(oracle.Init(Side, Side, nullptr, &bits, nullptr), PF_DONE);
        ASSERT_EQ(now.Init(Side, Side, nullptr, &bits, nullptr), PF_DONE);
        for (int k = 0; k < 30; ++k) {
            Query q;
            q.start = RandomCell(random, Side, Side);
            // Every third goal may lie up to 256 cells away on each axis, the others at most 30,
            // so long and short searches both occur. The clamp keeps goals near the edge on the
            // map.
            const int span = k % 3 == 0 ? Side : 60;
            q.goal = ZPoint(std::clamp(q.start.x + static_cast<int>(random() % span) - span / 2, 0, Side - 1),
                            std::clamp(q.start.y + static_cast<int>(random() % span) - span / 2, 0, Side - 1));
            q.smoothing = k % 2 == 0;
            // The budget of 5000 falls on k = 1, 5, 9 and so on, all odd, so the sliced queries
            // here run without smoothing.
            q.budget = k % 4 == 1 ? 5000 : -1;
            if (Compare(oracle, now, q, "map " + std::to_string(map) + " query " + std::to_string(k)))
                ++found;
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(found, 0);
}

TEST(ZPathFinderEquivalence, DynamicMapSearchesGiveTheSameSearches)
{
    std::mt19937 random(4242);
    reference::ReferencePathFinder oracle;
    ZPathFinder now;
    for (int grid = 0; grid < 30; ++grid) {
        const int width = 4 + static_cast<int>(random() % 60);
        const int height = 4 + static_cast<int>(random() % 60);
        ZDynamicMap map(width, height);
        const auto blocked = RandomGrid(random, width, height);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (blocked[static_cast<size_t>(x) * height + y])
                    map.PutStaticObstacle(x, y);
        // These bits stay empty: all obstacles are in the dynamic map alone, so the searches
        // depend on it for every blocked cell.
        ZBitArray bits(width * height);
        ASSERT_EQ(oracle.Init(width, height, nullptr, &bits, nullptr), PF_DONE);
        ASSERT_EQ(now.Init(width, height, nullptr, &bits, nullptr), PF_DONE);
        oracle.SetDynamicObstaclesMap(&map);
        now.SetDynamicObstaclesMap(&map);
        for (int k = 0; k < 4; ++k) {
            Query q;
            q.start = RandomCell(random, width, height);
            q.goal = RandomCell(random, width, height);
            q.smoothing = k % 2 == 1;
            Compare(oracle, now, q, "grid " + std::to_string(grid) + " query " + std::to_string(k));
            if (HasFailure())
                return;
        }
        // The dynamic map lives only for this round of the loop while the finders live on, so both
        // must let go of its address before it is destroyed.
        oracle.SetDynamicObstaclesMap(nullptr);
        now.SetDynamicObstaclesMap(nullptr);
    }
}
} // namespace
