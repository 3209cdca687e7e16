/*
 * Checks the equality and ordering of ZTerrainPoint, then how ZPath measures, grows, clears and
 * merges. Fill feeds a path through AddPoint and PointsOf reads it back as plain pairs, so a whole
 * path is compared in one line. Segment lengths need checks of their own. No state is shared
 * between the tests.
 */
#include "world/ZPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {
using Points = std::vector<std::pair<int, int>>;

// Drops length and stop, so two paths that compare equal here may still differ in their segments.
Points PointsOf(const ZPath& path)
{
    Points points;
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        points.emplace_back(path[i].x, path[i].y);
    return points;
}

void Fill(ZPath& path, const Points& points)
{
    for (const auto& p : points)
        path.AddPoint(static_cast<unsigned long>(p.first), static_cast<unsigned long>(p.second));
}
} // namespace

TEST(ZTerrainPointTest, ComparesPositionOnly)
{
    ZTerrainPoint a(3, 4);
    ZTerrainPoint b(3, 4);
    // Set on b alone, so that the equality below can only hold if both fields are ignored.
    b.length = 7.0f;
    b.stop = 1;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(ZTerrainPoint(1, 2) < ZTerrainPoint(2, 3));
    // (1, 3) and (2, 3) are thus neither equal nor ordered either way, which makes this operator
    // unfit for std::sort or as the order of a std::map.
    EXPECT_FALSE(ZTerrainPoint(1, 3) < ZTerrainPoint(2, 3)); // both coordinates must be smaller
    const ZTerrainPoint copy(b);
    EXPECT_EQ(copy.length, 7.0f);
    EXPECT_EQ(copy.stop, 1);
}

TEST(ZPathTest, AddPointMeasuresSegments)
{
    ZPath path(100);
    // Steps of (3, 4) and (0, 6) give lengths 5 and 6, 11 in all; the first point has no
    // predecessor and stays at 0.
    Fill(path, {{0, 0}, {3, 4}, {3, 10}});
    ASSERT_EQ(path.GetCount(), 3u);
    EXPECT_EQ(path[0].length, 0.0f);
    EXPECT_FLOAT_EQ(path[1].length, 5.0f);
    EXPECT_FLOAT_EQ(path[2].length, 6.0f);
    EXPECT_FLOAT_EQ(path.GetLength(), 11.0f);
}

TEST(ZPathTest, GrowsByHundredAndKeepsPoints)
{
    ZPath path(100);
    // One point more than the capacity forces a single growth step, from 100 to 200.
    for (int i = 0; i < 101; ++i)
        path.AddPoint(static_cast<unsigned long>(i), 0);
    EXPECT_EQ(path.GetCapacity(), 200u);
    ASSERT_EQ(path.GetCount(), 101u);
    for (uint32_t i = 0; i < 101; ++i)
        EXPECT_EQ(path[i].x, static_cast<int32_t>(i));

    ZPath empty; // no storage at all
    EXPECT_EQ(empty.GetCapacity(), 0u);
    empty.AddPoint(5, 6);
    EXPECT_EQ(empty.GetCapacity(), 100u);
    EXPECT_EQ(PointsOf(empty), (Points{{5, 6}}));
}

TEST(ZPathTest, ClearKeepsStorageAndOwner)
{
    ZPath path(100);
    Fill(path, {{0, 0}, {1, 1}});
    const ZTerrainPoint* storage = path.GetPoints();
    path.SetBusy(true);
    path.SetAppend(true);
    path.SetRouteCount(3);
    // The address only has to be non-null: the test asks whether Clear leaves the owner set.
    path.SetOwner(reinterpret_cast<ZPathManager*>(&path));
    path.Clear();
    EXPECT_EQ(path.GetCount(), 0u);
    EXPECT_FALSE(path.IsBusy());
    EXPECT_FALSE(path.IsAppend());
    EXPECT_EQ(path.GetRouteCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_NE(path.GetOwner(), nullptr);
    Fill(path, {{2, 2}});
    EXPECT_EQ(path.GetPoints(), storage); // reused, not reallocated
    EXPECT_EQ(path.GetCapacity(), 100u);
}

TEST(ZPathTest, MergeSkipsTheJointAndRecomputesLengths)
{
    ZPath a(100);
    Fill(a, {{0, 0}, {0, 3}});
    ZPath b(100);
    Fill(b, {{0, 3}, {4, 3}, {4, 4}});
    b.SetOwner(reinterpret_cast<ZPathManager*>(&b));
    // b starts on a's last point (0, 3), which must appear once only. The lengths are then 3 + 4 +
    // 1 = 8.
    ASSERT_TRUE(a.Merge(b, 0));
    EXPECT_EQ(PointsOf(a), (Points{{0, 0}, {0, 3}, {4, 3}, {4, 4}}));
    EXPECT_FLOAT_EQ(a[2].length, 4.0f);
    EXPECT_FLOAT_EQ(a.GetLength(), 8.0f);
    EXPECT_EQ(a.GetOwner(), b.GetOwner()); // taken over when this path had none

    // From an index: only the points from there on.
    ZPath c(100);
    Fill(c, {{9, 9}});
    ASSERT_TRUE(c.Merge(b, 2));
    EXPECT_EQ(PointsOf(c), (Points{{9, 9}, {4, 4}}));
    EXPECT_FLOAT_EQ(c[1].length, std::sqrt(50.0f));
}

TEST(ZPathTest, MergeIntoEmptyKeepsTheFirstCopiedLength)
{
    ZPath source(100);
    Fill(source, {{0, 0}, {0, 2}, {2, 2}});
    ZPath target;
    // The first copied point keeps the 2 measured from (0, 0) in the source, yet the total is 2
    // and not 4: the first point's length does not count towards it.
    ASSERT_TRUE(target.Merge(source, 1));
    EXPECT_EQ(PointsOf(target), (Points{{0, 2}, {2, 2}}));
    EXPECT_FLOAT_EQ(target[0].length, 2.0f); // copied, not recomputed
    EXPECT_FLOAT_EQ(target[1].length, 2.0f);
    EXPECT_FLOAT_EQ(target.GetLength(), 2.0f);
}

TEST(ZPathTest, MergingNothingReadsNothing)
{
    ZPath target(100);
    Fill(target, {{1, 1}});
    ZPath noStorage; // an empty path without storage: nothing may be read from it
    EXPECT_TRUE(target.Merge(noStorage, 0));
    ZPath shortPath(100);
    Fill(shortPath, {{2, 2}});
    EXPECT_TRUE(target.Merge(shortPath, 5)); // past the end
    EXPECT_EQ(PointsOf(target), (Points{{1, 1}}));
}

TEST(ZPathTest, MergeGrowsAndMayMergeItself)
{
    ZPath a(2);
    Fill(a, {{0, 0}, {1, 0}});
    ZPath b(100);
    // Starts at x = 2, right after a's last point, so no joint is skipped: 2 + 48 points and 49
    // steps of length 1.
    for (int i = 2; i < 50; ++i)
        b.AddPoint(static_cast<unsigned long>(i), 0);
    ASSERT_TRUE(a.Merge(b, 0));
    EXPECT_EQ(a.GetCount(), 50u);
    EXPECT_GE(a.GetCapacity(), 50u);
    EXPECT_FLOAT_EQ(a.GetLength(), 49.0f);

    // Storage for exactly three points is full, so the merge has to grow the very array it copies
    // from. The ends (2, 0) and (0, 0) differ, so no point is skipped.
    ZPath self(3);
    Fill(self, {{0, 0}, {1, 0}, {2, 0}});
    ASSERT_TRUE(self.Merge(self, 0));
    EXPECT_EQ(PointsOf(self), (Points{{0, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 0}, {2, 0}}));
}
