/*
 * Checks ZBoundAABB, which keeps two pairs of corners: the local box, read with false, and the
 * transformed box, read with true. Transform computes the second pair from the first and leaves
 * the first alone. The tests pin which pair each operation uses: Merge and Render work on local
 * corners, Intersect on transformed ones. Drawing is observed through a device that records its
 * calls, and the transform test compares the box with corner points placed by the same matrix.
 */
#include "core/ZBoundAABB.h"

#include "core/ZBoundSphere.h"
#include "core/ZLine3.h"
#include "core/ZMatrix4.h"
#include "render/ZRenderDevice.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {
constexpr float HalfPi = std::numbers::pi_v<float> / 2.0f;

void ExpectNear(const ZVector3& actual, const ZVector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Tests against the transformed corners and counts points on the faces as inside. The tolerance
// widens the box on each side to absorb rounding in the matrix work.
bool Contains(const ZBoundAABB& box, const ZVector3& p, float tolerance = 1e-5f)
{
    const ZVector3 lo = box.CornerMin(true), hi = box.CornerMax(true);
    return p.x >= lo.x - tolerance && p.x <= hi.x + tolerance && p.y >= lo.y - tolerance && p.y <= hi.y + tolerance &&
           p.z >= lo.z - tolerance && p.z <= hi.z + tolerance;
}

// Takes the local corners, even on a box that has been transformed. The three bits of c pick
// minimum or maximum per axis, so c = 5 gives maximum x, minimum y and maximum z.
std::vector<ZVector3> Corners(const ZBoundAABB& box)
{
    const ZVector3 lo = box.CornerMin(false), hi = box.CornerMax(false);
    std::vector<ZVector3> corners;
    for (int c = 0; c < 8; ++c)
        corners.emplace_back((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
    return corners;
}

// A sphere is abstract; this one fills in the base's pure slots to show that merging a non-box volume
// adds nothing.
class TestSphere : public ZBoundSphere
{
public:
    void AddPoints(ZVector3*, uint32_t) override {}
    void AddPoints(float*, uint32_t) override {}
    void AddPoint(ZVector3&) override {}
    void Merge(ZBoundVolume*) override {}
    bool Intersect(ZVector3&, ZVector3&, ZVector3&) override { return false; }
    void Translate(ZVector3&) override {}
    void Transform(ZMatrix4&) override {}
};
// Records DrawLines calls and SetTransform; every other operation does nothing.
class LineRecordingDevice : public ZRenderDevice
{
public:
    struct Call
    {
        // Copied by value, since the array behind the pointer need not outlive the call. The world
        // pointer is kept only to be compared and is never followed.
        ZLine3 line;
        const ZMatrix4* world;
        uint32_t colour;
        long count;
    };
    std::vector<Call> calls;
    // Lets the render test show that drawing leaves the device's transform alone.
    int transformsSet = 0;

    // Records just the first line of a call together with the count, which is enough as long as
    // lines are drawn one at a time; the test checks that count is 1.
    long DrawLines(const ZLine3* lines, const ZMatrix4* world, uint32_t colour, long count) override
    {
        calls.push_back({lines[0], world, colour, count});
        return 0;
    }
    long SetTransform(long, ZMatrix4*) override
    {
        ++transformsSet;
        return 0;
    }

    // The overrides from here on only make the class concrete and report 0 or a null pointer.
    long LoadTexture(ZFile*, ZTexture**) override { return 0; }
    long CreateTexture(long, long, ZTexture**, long) override { return 0; }
    long UpdateTexture(const void*, ZTexture*, long) override { return 0; }
    long CreateRenderTarget(long, long, ZTexture**) override { return 0; }
    long ReleaseTexture(ZTexture*) override { return 0; }
    long FreeTextureMemory() override { return 0; }
    long RenderToTextureBegin(ZTexture*, long) override { return 0; }
    long RenderToTextureEnd(ZTexture*) override { return 0; }
    long GetViewport(long&, long&, long&, long&) override { return 0; }
    long SetViewport(long, long, long, long) override { return 0; }
    long SetActiveViewport(ZViewport*) override { return 0; }
    long SetCamera(ZCamera*, bool) override { return 0; }
    long CreateVertexBuffer(unsigned long, long, long, void**) override { return 0; }
    void* LockVertexBuffer(void*, long) override { return nullptr; }
    long UnlockVertexBuffer(void*) override { return 0; }
    long ReleaseVertexBuffer(void*) override { return 0; }
    long CreateIndexBuffer(long, long, long, void**) override { return 0; }
    void* LockIndexBuffer(void*, long) override { return nullptr; }
    long UnlockIndexBuffer(void*) override { return 0; }
    long ReleaseIndexBuffer(void*) override { return 0; }
    long CreateEffect(const void*, long, void**) override { return 0; }
    long SetTechnique(void*, void*) override { return 0; }
    long BeginEffect(void*) override { return 0; }
    long BeginPass(void*, long) override { return 0; }
    long EndEffect(void*) override { return 0; }
    void* GetTechniqueByName(void*, const char*) override { return nullptr; }
    long SetEffect(void*) override { return 0; }
    long DrawSprite(ZTexture*, long, long, long, long, ZRect*, bool, float) override { return 0; }
    long DrawQuad(ZTexture*, const float*) override { return 0; }
    long DrawPrimitive(long, void*, long, long, long, unsigned long) override { return 0; }
    long DrawIndexedPrimitive(long, void*, long, void*, long, long, long, long, long, unsigned long) override
    {
        return 0;
    }
    long DrawUserPrimitive(long, long, const void*, long, unsigned long) override { return 0; }
    long DrawIndexedPrimitiveUP(long, long, long, const void*, long, const void*, long, unsigned long) override
    {
        return 0;
    }
};
} // namespace

TEST(ZBoundAABB, RenderDrawsTheTwelveLocalEdgesInGreen)
{
    ZBoundAABB box(ZVector3(0, 0, 0), ZVector3(1, 2, 3));
    ZMatrix4 far;
    far.SetTranslation(50, 0, 0);
    box.Transform(far); // not drawn: the local box is
    LineRecordingDevice device;
    // The matrix is passed in, yet the recorded world pointer must be null and the lines must lie
    // at the local corners, not 50 units along x.
    box.Render(&device, &far);
    box.Render(nullptr, &far); // no device: nothing to draw on

    // x, y, z: the minimum; X, Y, Z: the maximum.
    const ZVector3 xyz(0, 0, 0), xyZ(0, 0, 3), xYz(0, 2, 0), xYZ(0, 2, 3);
    const ZVector3 Xyz(1, 0, 0), XyZ(1, 0, 3), XYz(1, 2, 0), XYZ(1, 2, 3);
    // Compared by index, so the order of drawing and the direction of each line matter: three
    // edges leave the minimum corner, three leave the maximum corner, and the other six join the
    // remaining corners.
    const ZLine3 expected[] = {{xyz, xyZ}, {xyz, xYz}, {xyz, Xyz}, {XYZ, XYz}, {XYZ, XyZ}, {XYZ, xYZ},
                               {XyZ, Xyz}, {XyZ, xyZ}, {xYz, xYZ}, {xYz, XYz}, {xyZ, xYZ}, {Xyz, XYz}};
    // An ASSERT, because the loop below indexes twelve recorded calls and must not run with fewer.
    ASSERT_EQ(device.calls.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(device.calls[i].line.p1, expected[i].p1);
        EXPECT_EQ(device.calls[i].line.p2, expected[i].p2);
        EXPECT_EQ(device.calls[i].world, nullptr);
        EXPECT_EQ(device.calls[i].colour, 0xFF00FF00u);
        EXPECT_EQ(device.calls[i].count, 1);
    }
    EXPECT_EQ(device.transformsSet, 0);
}

TEST(ZBoundAABB, AddPointOnlyGrows)
{
    ZBoundAABB box;
    ZVector3 points[] = {{5, 1, -1}, {10, 2, -2}, {7, 0.5f, 3}};
    box.AddPoints(points, 3);
    EXPECT_EQ(box.CornerMin(false), ZVector3(0, 0, -2)); // the default box holds the origin
    EXPECT_EQ(box.CornerMax(false), ZVector3(10, 2, 3));
    // Without a transform, adding points keeps both pairs of corners the same.
    EXPECT_EQ(box.CornerMin(true), box.CornerMin(false));
    EXPECT_EQ(box.CornerMax(true), box.CornerMax(false));

    // A point exactly on the maximum corner must leave the box as it was.
    ZVector3 onMax(10, 2, 3);
    box.AddPoint(onMax);
    EXPECT_EQ(box.CornerMax(false), ZVector3(10, 2, 3));

    // Plain floats are read as x, y, z triples and the count is in points, so 2 covers six floats:
    // (-1, 4, 0) and (11, -3, 0).
    float coords[] = {-1, 4, 0, 11, -3, 0};
    box.AddPoints(coords, 2);
    EXPECT_EQ(box.CornerMin(false), ZVector3(-1, -3, -2));
    EXPECT_EQ(box.CornerMax(false), ZVector3(11, 4, 3));
    // Halfway between the corners: (-1 + 11) / 2 = 5, (-3 + 4) / 2 = 0.5 and (-2 + 3) / 2 = 0.5.
    EXPECT_EQ(box.Center(false), ZVector3(5, 0.5f, 0.5f));
    EXPECT_EQ(box.GetType(), ZBOUNDVOLUME_NONE);
}

TEST(ZBoundAABB, MergeUsesTheLocalCorners)
{
    ZBoundAABB box(ZVector3(0, 0, 0), ZVector3(1, 1, 1));
    box.Merge(nullptr);
    EXPECT_EQ(box.CornerMax(false), ZVector3(1, 1, 1));

    ZBoundAABB moved(ZVector3(2, 2, 2), ZVector3(3, 3, 3));
    ZMatrix4 far;
    far.SetTranslation(100, 100, 100);
    // Puts the transformed corners at 102 to 103 while the local ones stay at 2 to 3. The maximum
    // of 3 after the merge shows which pair was read.
    moved.Transform(far);
    box.Merge(&moved);
    EXPECT_EQ(box.CornerMin(false), ZVector3(0, 0, 0));
    EXPECT_EQ(box.CornerMax(false), ZVector3(3, 3, 3));
    EXPECT_EQ(box.CornerMax(true), ZVector3(3, 3, 3));

    TestSphere sphere;
    box.Merge(&sphere);
    EXPECT_EQ(box.CornerMax(false), ZVector3(3, 3, 3));
}

TEST(ZBoundAABB, RayAgainstTheTransformedBox)
{
    ZBoundAABB box(ZVector3(0, 0, 0), ZVector3(2, 2, 2));
    // An origin inside the box is a hit at the origin itself, even with a zero direction.
    // Directions need not have length 1. In "passes beside" the ray reaches x = 0 after three
    // steps, where y is already 7, outside 0 to 2.
    const struct
    {
        const char* name;
        ZVector3 origin;
        ZVector3 direction;
        bool hits;
        ZVector3 hit;
    } cases[] = {
        {"inside, any direction", {1, 1, 1}, {0, 0, 0}, true, {1, 1, 1}},
        {"from -x", {-3, 1, 1}, {1, 0, 0}, true, {0, 1, 1}},
        {"from +y, long direction", {1, 10, 0.5f}, {0, -4, 0}, true, {1, 2, 0.5f}},
        {"diagonal onto the x face", {-2, 0, 0}, {2, 1, 1}, true, {0, 1, 1}},
        {"pointing away", {-3, 1, 1}, {-1, 0, 0}, false, {}},
        {"parallel outside", {-3, 5, 1}, {1, 0, 0}, false, {}},
        {"passes beside", {-3, 1, 1}, {1, 2, 0}, false, {}},
        {"touches the edge", {-2, 2, 1}, {1, 0, 0}, true, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Intersect takes its arguments by non-const reference, so the const table entries are
        // copied first.
        ZVector3 origin = c.origin, direction = c.direction, hit;
        EXPECT_EQ(box.Intersect(origin, direction, hit), c.hits);
        // The hit point is checked only after a hit; on a miss nothing is expected of it.
        if (c.hits)
            ExpectNear(hit, c.hit);
    }

    ZMatrix4 shift;
    shift.SetTranslation(10, 0, 0);
    // The transformed box now spans x from 10 to 12, so the ray from x = 5 must stop at 10, not
    // pass through to the local box's place.
    box.Transform(shift);
    ZVector3 origin(5, 1, 1), direction(1, 0, 0), hit;
    ASSERT_TRUE(box.Intersect(origin, direction, hit));
    ExpectNear(hit, ZVector3(10, 1, 1));
}

TEST(ZBoundAABB, TranslateResetAndCopies)
{
    ZBoundAABB box(ZVector3(0, 0, 0), ZVector3(1, 2, 3));
    ZVector3 offset(5, 0, 0);
    // Translate moves only the local corners. The transformed pair keeps its old values until
    // ResetTransformation copies the local pair over it.
    box.Translate(offset);
    EXPECT_EQ(box.CornerMin(false), ZVector3(5, 0, 0));
    EXPECT_EQ(box.CornerMin(true), ZVector3(0, 0, 0));
    box.ResetTransformation();
    EXPECT_EQ(box.CornerMin(true), ZVector3(5, 0, 0));

    ZMatrix4 t;
    t.SetTranslation(1, 2, 3);
    // Starts from the local corners, so the minimum (5, 0, 0) becomes (6, 2, 3). The local maximum
    // happens to have those same values, which is why the check on CornerMax(false) below reads
    // alike.
    box.Transform(t);
    EXPECT_EQ(box.CornerMin(true), ZVector3(6, 2, 3));
    EXPECT_EQ(box.CornerMax(true), ZVector3(7, 4, 6));
    EXPECT_EQ(box.CornerMax(false), ZVector3(6, 2, 3));

    const ZBoundAABB copy(box); // takes the transformed corners as its own
    EXPECT_EQ(copy.CornerMin(false), ZVector3(6, 2, 3));
    EXPECT_EQ(copy.CornerMin(true), ZVector3(6, 2, 3));
    EXPECT_EQ(copy.CornerMax(false), ZVector3(7, 4, 6));

    ZBoundAABB assigned;
    assigned = box; // both pairs as they are
    EXPECT_EQ(assigned.CornerMin(false), ZVector3(5, 0, 0));
    EXPECT_EQ(assigned.CornerMin(true), ZVector3(6, 2, 3));

    // Both queries answer NONE, even for a box with identical corners and for a null frustum.
    EXPECT_EQ(box.InVolume(&assigned), ZBOUNDINTERSECT_NONE);
    EXPECT_EQ(box.InFrustum(nullptr), ZBOUNDINTERSECT_NONE);
}

// The transformed box must enclose the node's geometry as the node's matrix places it (TransformVector),
// which is where the culling grid, picking and the obstacle map look for it.
TEST(ZBoundAABB, TransformEnclosesTheGeometryItPlaces)
{
    ZMatrix4 yaw;
    yaw.SetRotateY(HalfPi);
    // Adds the move while keeping the rotation set just before, as the worked case at the end of
    // this test shows.
    yaw.SetOnlyTranslation(10, 0, 10);
    ZMatrix4 roll;
    roll.SetRotateZ(HalfPi / 2.0f);
    ZMatrix4 scaledTurn;
    scaledTurn.SetRotate(0.3f, -1.2f, 0.7f);
    // Combines the turn with uneven scaling, so the box's sides change length as well as
    // direction.
    scaledTurn *= [] {
        ZMatrix4 s;
        s.SetScale(2, 0.5f, 3);
        return s;
    }();

    const struct
    {
        const char* name;
        ZMatrix4 matrix;
        ZBoundAABB box;
    } cases[] = {
        {"off-centre box, 90-degree yaw", yaw, ZBoundAABB(ZVector3(2, 0, -1), ZVector3(4, 1, 1))},
        {"centred box, 45-degree roll", roll, ZBoundAABB(ZVector3(-1, -1, -1), ZVector3(1, 1, 1))},
        {"off-centre box, turned and scaled", scaledTurn, ZBoundAABB(ZVector3(1, 2, 3), ZVector3(2, 5, 4))},
    };
    // Taken by value, since the table is const and Transform changes the box.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.box.Transform(c.matrix);
        // Testing the eight corners is enough: the matrix keeps straight lines straight, so the
        // rest of the placed box lies between them. Corners still returns the local ones after
        // Transform.
        for (const ZVector3& corner : Corners(c.box))
            EXPECT_TRUE(Contains(c.box, c.matrix.TransformVector(corner)));
    }

    // Worked case: the local box x 2..4 sits in front of the node; turned a quarter about +y it lies at
    // -z, then moves by (10, 0, 10).
    ZBoundAABB box(ZVector3(2, 0, -1), ZVector3(4, 1, 1));
    // The quarter turn sends x 2..4 to z -4..-2 and z -1..1 to x -1..1. Adding 10 to both gives x
    // 9..11 and z 6..8, while y stays 0..1.
    box.Transform(yaw);
    ExpectNear(box.CornerMin(true), ZVector3(9, 0, 6));
    ExpectNear(box.CornerMax(true), ZVector3(11, 1, 8));
    // The centre is carried along with the box: (3, 0.5, 0) goes to (10, 0.5, 7), midway between
    // the new corners.
    ExpectNear(box.Center(true), yaw.TransformVector(box.Center(false)));
    EXPECT_EQ(box.CornerMin(false), ZVector3(2, 0, -1));
}
