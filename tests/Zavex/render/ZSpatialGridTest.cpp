/*
 * Checks a grid of 64 by 64 cells over 512 by 512 ground units, and the view outline used to cull
 * it. Boxes are filed in the cells their footprint touches, and a cull gathers the objects from
 * cells inside the outline into a caller's array. The helpers at the top make nodes with known
 * footprints and a straight-down view whose ground outline can be read off the screen size. With
 * cells 8 units wide, the expected cell numbers follow by dividing coordinates by 8. The last two
 * tests check the outline itself, including rays that find no ground.
 */
#include "core/ZBoundAABB.h"
#include "core/ZNode.h"
#include "core/ZVector3.h"
#include "render/ZSpatialGrid.h"
#include "render/ZViewFrustum.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Scenery with a footprint box (identity transformation).
class BoxNode : public ZNode
{
public:
    BoxNode(const ZVector3& min, const ZVector3& max) { SetBoundVolume(new ZBoundAABB(min, max)); }
};

// Nodes are reference counted, so the smart pointer gives up its reference through Release instead
// of deleting the node.
struct NodeDeleter
{
    void operator()(ZNode* node) const { node->Release(); }
};
using NodePtr = std::unique_ptr<ZNode, NodeDeleter>;

// The box runs from y = 0 to y = 5, but the cells tested depend on x and z alone. The caller holds
// the node's reference through the returned pointer, while the grid is handed the raw pointer.
NodePtr MakeBox(float x0, float z0, float x1, float z1)
{
    return NodePtr(new BoxNode(ZVector3(x0, 0.0f, z0), ZVector3(x1, 5.0f, z1)));
}

// A straight-down view: screen pixel (x, y) looks at ground point (x * scale, 0, y * scale).
ZViewFrustum TopDownOutline(long width, long height, float scale = 1.0f)
{
    ZViewFrustum frustum;
    const auto screenRay = [scale](float x, float y, ZVector3& origin, ZVector3& direction) {
        origin = ZVector3(x * scale, 100.0f, y * scale);
        direction = ZVector3(0.0f, -1.0f, 0.0f);
    };
    // The ray points straight down, so the hit keeps the origin's x and z and drops to y = 0.
    // Returning true reports a hit for whichever corner is asked.
    const auto ground = [](const ZVector3& origin, const ZVector3&, ZVector3& point) {
        point = ZVector3(origin.x, 0.0f, origin.z);
        return true;
    };
    // The two zeros leave the outline at the screen's edge: a 90 by 60 screen gives ground from 0
    // to 90 in x and 0 to 60 in z.
    frustum.Build(width, height, 0, 0, screenRay, ground);
    return frustum;
}

ZSpatialGrid SceneGrid()
{
    return ZSpatialGrid(64, 0.0f, 0.0f, 512.0f, 512.0f);
}
} // namespace

TEST(ZSpatialGrid, CellsOfPointsAndFootprints)
{
    ZSpatialGrid grid(64, 0.0f, 0.0f, 512.0f, 512.0f);
    EXPECT_FLOAT_EQ(grid.GetCellSize(), 8.0f);

    struct PointCase
    {
        ZVector3 point;
        int x, z;
    };
    // A coordinate is divided by the cell size, 8, and limited to 0..63: 100 / 8 = 12.5 falls in
    // cell 12. Values such as 1e30 must be limited before they become integers, because converting
    // a float outside the integer range is undefined.
    const PointCase points[] = {
        {{8.0f, 0.0f, 8.0f}, 1, 1},       {{-4.0f, 0.0f, -0.5f}, 0, 0},   // between -8 and 0: still cell 0
        {{100.0f, 0.0f, -9.0f}, 12, 0},                                   // below the lower edge: z clamps, x unchanged
        {{511.9f, 0.0f, 600.0f}, 63, 63}, {{1e30f, 0.0f, -1e30f}, 63, 0}, // far outside: clamped, no overflow
    };
    for (const PointCase& c : points) {
        // No case expects -1, so an output that PointToCell left unwritten would fail the
        // comparison.
        int x = -1, z = -1;
        grid.PointToCell(c.point, x, z);
        EXPECT_EQ(x, c.x) << c.point.x;
        EXPECT_EQ(z, c.z) << c.point.z;
    }

    struct BoxCase
    {
        ZVector3 min, max;
        int x1, z1, x2, z2;
    };
    // The maximum edge is exclusive unless the box has no extent there: 16 / 8 = 2 exactly ends in
    // cell 1, while 16.5 reaches into cell 2. The last box sticks out on both sides in x and is
    // cut to cells 0..63.
    const BoxCase boxes[] = {
        {{0.0f, 0.0f, 0.0f}, {16.0f, 0.0f, 16.0f}, 0, 0, 1, 1}, // maximum on a cell boundary: not cell 2
        {{0.0f, 0.0f, 0.0f}, {16.5f, 0.0f, 7.9f}, 0, 0, 2, 0},
        {{16.0f, 0.0f, 16.0f}, {16.0f, 0.0f, 16.0f}, 2, 2, 2, 2}, // a point on a boundary keeps its cell
        {{-20.0f, 0.0f, -5.0f}, {600.0f, 0.0f, 4.0f}, 0, 0, 63, 0},
    };
    for (const BoxCase& c : boxes) {
        int x1, z1, x2, z2;
        grid.BoxToCells(c.min, c.max, x1, z1, x2, z2);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(z1, c.z1);
        EXPECT_EQ(x2, c.x2) << c.max.x;
        EXPECT_EQ(z2, c.z2) << c.max.z;
    }
}

TEST(ZSpatialGrid, InsertFilesFootprintCellsAndRemoveErasesThem)
{
    ZSpatialGrid grid = SceneGrid();
    NodePtr tree = MakeBox(4.0f, 4.0f, 12.0f, 16.0f); // cells x 0..1, z 0..1
    grid.Insert(tree.get());
    // A null node must be ignored; the cell counts below would show a stray entry.
    grid.Insert(nullptr);
    // The loop goes one cell past the footprint in both directions, so a box filed too widely is
    // caught as well. The z maximum of 16 lies on a boundary and must not reach cell 2.
    for (int x = 0; x < 3; ++x) {
        for (int z = 0; z < 3; ++z) {
            const bool inside = x <= 1 && z <= 1;
            EXPECT_EQ(grid.GetCell(x, z).size(), inside ? 1u : 0u) << x << "," << z;
        }
    }
    grid.Remove(tree.get());
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 2; ++z)
            EXPECT_TRUE(grid.GetCell(x, z).empty());
}

TEST(ZSpatialGrid, CullCollectsTheCellsInsideTheOutlineEachObjectOnce)
{
    ZSpatialGrid grid = SceneGrid();
    NodePtr fourCells = MakeBox(4.0f, 4.0f, 12.0f, 12.0f); // cells [0..1][0..1]
    NodePtr near = MakeBox(40.0f, 40.0f, 41.0f, 41.0f);    // cell [5][5]
    NodePtr far = MakeBox(300.0f, 300.0f, 301.0f, 301.0f); // cell [37][37]
    for (ZNode* node : {fourCells.get(), near.get(), far.get()})
        grid.Insert(node);

    // The outline covers 0..100, which takes in cell 5 (40 / 8) but not cell 37 (300 / 8 = 37.5).
    // The first box sits in four visited cells and must still be returned once.
    ZObject* out[8] = {};
    const ZViewFrustum view = TopDownOutline(100, 100); // ground 0..100
    ASSERT_EQ(grid.Cull(view, out, 8), 2);
    EXPECT_EQ(out[0], fourCells.get());
    EXPECT_EQ(out[1], near.get());

    // A cull that no draw follows must not hide anything from the next one.
    EXPECT_FALSE(fourCells->IsFlagSet(ZSpatialGrid::CulledFlag));
    // Repeating the same cull gives 2 again only if the marks that suppress duplicates were
    // cleared by the first one.
    EXPECT_EQ(grid.Cull(view, out, 8), 2);

    const ZViewFrustum everything = TopDownOutline(512, 512);
    EXPECT_EQ(grid.Cull(everything, out, 8), 3);
}

TEST(ZSpatialGrid, CullStopsAtTheCapacityOfTheOutput)
{
    ZSpatialGrid grid = SceneGrid();
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(MakeBox(1.0f, 1.0f, 2.0f, 2.0f));
        grid.Insert(nodes.back().get());
    }
    // The array has one element more than the capacity passed to Cull, so a write past the limit
    // shows up in out[3].
    ZObject* out[4] = {};
    EXPECT_EQ(grid.Cull(TopDownOutline(512, 512), out, 3), 3);
    EXPECT_EQ(out[3], nullptr);
    // Stopping early must still leave the marks clear on the five nodes, or those already
    // collected would be missing from the next cull.
    for (const NodePtr& node : nodes)
        EXPECT_FALSE(node->IsFlagSet(ZSpatialGrid::CulledFlag));
}

TEST(ZViewFrustum, OutlineOfTheScreenOnTheGround)
{
    long points[ZViewFrustum::CornerCount][2];
    ZViewFrustum::ScreenPoints(1024, 768, 100, 75, points);
    // The points run clockwise from the top left: four along the top at thirds of the width (1024
    // / 3 = 341), the middle of the right side, the two bottom corners, then the middle of the
    // left side. The margins of 100 and 75 widen the outer points only, so 341, 682 and 384 come
    // from the plain screen size.
    const long expected[ZViewFrustum::CornerCount][2] = {
        {-100, -75}, {341, -75}, {682, -75}, {1124, -75}, {1124, 384}, {1124, 843}, {-100, 843}, {-100, 384},
    };
    for (int i = 0; i < ZViewFrustum::CornerCount; ++i) {
        EXPECT_EQ(points[i][0], expected[i][0]) << i;
        EXPECT_EQ(points[i][1], expected[i][1]) << i;
    }

    const ZViewFrustum view = TopDownOutline(90, 60);
    EXPECT_FLOAT_EQ(view.GetCorner(1).x, 30.0f);
    EXPECT_FLOAT_EQ(view.GetCorner(4).z, 30.0f);
    EXPECT_FLOAT_EQ(view.GetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(view.GetMax().x, 90.0f);
    EXPECT_FLOAT_EQ(view.GetMax().z, 60.0f);
}

TEST(ZViewFrustum, MissedRaysAndNoMap)
{
    const auto screenRay = [](float x, float y, ZVector3& origin, ZVector3& direction) {
        origin = ZVector3(x, 100.0f, y);
        direction = ZVector3(0.0f, -1.0f, 0.0f);
    };
    // Corner 5 (bottom right) misses: the result is false and the corner falls to the origin.
    int ray = 0;
    // The counter relies on Build asking for the ground once per corner, in corner order; the
    // sixth call, index 5, reports a miss. The point is filled in even then, so the zeros expected
    // below prove that a missed result is discarded.
    const auto holed = [&ray](const ZVector3& origin, const ZVector3&, ZVector3& point) {
        point = ZVector3(origin.x, 0.0f, origin.z);
        return ray++ != 5;
    };
    ZViewFrustum view;
    EXPECT_FALSE(view.Build(200, 100, 0, 0, screenRay, holed));
    EXPECT_FLOAT_EQ(view.GetCorner(5).x, 0.0f);
    EXPECT_FLOAT_EQ(view.GetCorner(5).z, 0.0f);
    EXPECT_FLOAT_EQ(view.GetMax().x, 200.0f); // from corners 3 and 4, not the missed one
    EXPECT_FLOAT_EQ(view.GetMax().z, 100.0f); // corner 6

    // No map: fixed bounds, the corners stay at the origin, so a cull visits cell [0][0] only.
    ZViewFrustum blind;
    EXPECT_TRUE(blind.Build(200, 100, 0, 0, screenRay, ZViewFrustum::GroundHit()));
    EXPECT_FLOAT_EQ(blind.GetMin().x, -51200.0f);
    EXPECT_FLOAT_EQ(blind.GetMax().z, 51200.0f);
    ZSpatialGrid grid = SceneGrid();
    NodePtr origin = MakeBox(1.0f, 1.0f, 2.0f, 2.0f);
    // Its x range of 9..10 lies in cell [1][0], inside the wide fixed bounds but outside the
    // outline collapsed onto the origin, so it must not be returned.
    NodePtr nextCell = MakeBox(9.0f, 1.0f, 10.0f, 2.0f);
    grid.Insert(origin.get());
    grid.Insert(nextCell.get());
    ZObject* out[2] = {};
    ASSERT_EQ(grid.Cull(blind, out, 2), 1);
    EXPECT_EQ(out[0], origin.get());
}
