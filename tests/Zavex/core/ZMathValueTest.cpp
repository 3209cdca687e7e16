/*
 * Checks vectors, colours, planes, rectangles and the float-to-integer conversions against values
 * worked out by hand. Each test builds its own values and shares none with the others; the one
 * that changes the floating-point rounding mode puts it back. Exact comparison is used where the
 * floats come out exactly, and a tolerance where rounding may creep in. Many cases hold down rules
 * that differ between similar operations, such as a / 0 giving a zero vector while a /= 0 leaves
 * the vector alone.
 */
#include "core/ZColorRGB.h"
#include "core/ZColorRGBA.h"
#include "core/ZFloatToInt.h"
#include "core/ZLine3.h"
#include "core/ZPlane.h"
#include "core/ZRect.h"
#include "core/ZVector2.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <limits>

TEST(ZMathLayout, SizesAndFieldOrder)
{
    // The types must be nothing but their 4-byte members, with no padding or hidden pointer: three
    // floats are 12 bytes, and a line of two ZVector3 is 24.
    EXPECT_EQ(sizeof(ZVector2), 8u);
    EXPECT_EQ(sizeof(ZVector3), 12u);
    EXPECT_EQ(sizeof(ZVector4), 16u);
    EXPECT_EQ(sizeof(ZColorRGB), 12u);
    EXPECT_EQ(sizeof(ZColorRGBA), 16u);
    EXPECT_EQ(sizeof(ZPlane), 16u);
    EXPECT_EQ(sizeof(ZLine3), 24u);
    EXPECT_EQ(sizeof(ZRect), 16u);
    // The last member sits after three 4-byte ones, at 3 * 4 = 12, so swapping members would show
    // up here even though the sizes stay the same.
    EXPECT_EQ(offsetof(ZPlane, distance), 12u);
    EXPECT_EQ(offsetof(ZRect, MaxY), 12u);
    EXPECT_EQ(offsetof(ZLine3, p2), 12u);
}

TEST(ZMathDefaults, InitialValues)
{
    EXPECT_EQ(ZVector2(), ZVector2(0, 0));
    EXPECT_EQ(ZVector3(), ZVector3(0, 0, 0));
    EXPECT_EQ(ZVector4(), ZVector4(0, 0, 0, 0));
    EXPECT_EQ(ZColorRGB(), ZColorRGB(1, 1, 1));
    EXPECT_EQ(ZColorRGBA(), ZColorRGBA(1, 1, 1, 1));
    // A single float sets red alone; green, blue and alpha keep their default of 1.
    EXPECT_EQ(ZColorRGBA(0.5f), ZColorRGBA(0.5f, 1, 1, 1));
    EXPECT_EQ(ZPlane().GetNormal(), ZVector3());
    EXPECT_EQ(ZPlane().GetDistance(), 0.0f);
    const ZLine3 line;
    EXPECT_EQ(line.p1, ZVector3());
    EXPECT_EQ(line.p2, ZVector3());
    // The fourth component is dropped and not divided by: (4, 5, 6, 9) becomes (4, 5, 6).
    const ZLine3 fromFour(ZVector4(1, 2, 3, 9), ZVector4(4, 5, 6, 9));
    EXPECT_EQ(fromFour.p2, ZVector3(4, 5, 6));
    const ZRect rect;
    // The bitwise OR is 0 only if all four edges are 0.
    EXPECT_EQ(rect.MinX | rect.MinY | rect.MaxX | rect.MaxY, 0);
}

TEST(ZVector, ArithmeticAndDivisionByZero)
{
    const ZVector3 a(1, 2, 3);
    EXPECT_EQ(a + ZVector3(1, 1, 1), ZVector3(2, 3, 4));
    EXPECT_EQ(a - ZVector3(1, 1, 1), ZVector3(0, 1, 2));
    EXPECT_EQ(a * 2.0f, ZVector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, ZVector3(2, 4, 6));
    EXPECT_EQ(-a, ZVector3(-1, -2, -3));
    // Dividing into a new vector by zero gives the zero vector instead of infinities.
    EXPECT_EQ(a / 0.0f, ZVector3());
    EXPECT_EQ(a / 2.0f, ZVector3(0.5f, 1, 1.5f));
    ZVector3 b(a);
    // The compound form has its own rule: a zero divisor leaves b as it was, still (1, 2, 3).
    b /= 0.0f;
    EXPECT_EQ(b, a);
    // A scalar is added to every component, so (1, 2, 3) becomes (2, 3, 4).
    b += 1.0f;
    EXPECT_EQ(b, ZVector3(2, 3, 4));
    b -= ZVector3(2, 3, 4);
    EXPECT_EQ(b, ZVector3());
    EXPECT_EQ(static_cast<const float*>(a)[2], 3.0f);

    EXPECT_EQ(ZVector2(1, 2) / 0.0f, ZVector2());
    EXPECT_EQ(ZVector4(1, 2, 3, 4) / 0.0f, ZVector4());
    ZVector4 c(1, 2, 3, 4);
    c /= 0.0f;
    EXPECT_EQ(c, ZVector4(1, 2, 3, 4));
}

TEST(ZVector, LengthsNormalisationAndProducts)
{
    ZVector3 zero;
    // A zero vector has no direction, so it stays zero instead of turning into NaN.
    zero.Normalize();
    EXPECT_EQ(zero, ZVector3());
    ZVector3 unit(0, 1, 0);
    unit.Normalize();
    EXPECT_EQ(unit, ZVector3(0, 1, 0));
    // The length is sqrt(9 + 16) = 5, so the components become 3/5 and 4/5.
    const ZVector3 n = ZVector3(3, 0, 4).Normalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    EXPECT_EQ(ZVector3(1, 0, 0).Cross(ZVector3(0, 1, 0)), ZVector3(0, 0, 1));
    EXPECT_EQ(ZVector3(1, 2, 3).Dot(ZVector3(4, 5, 6)), 32.0f);
    // Scalar multiplies component by component and returns a vector: 1*4, 2*5, 3*6. Their sum, 32,
    // is what Dot returns.
    EXPECT_EQ(ZVector3(1, 2, 3).Scalar(ZVector3(4, 5, 6)), ZVector3(4, 10, 18));
    EXPECT_FLOAT_EQ(ZVector3(1, 1, 1).Distance(ZVector3(4, 5, 1)), 5.0f);
    EXPECT_FLOAT_EQ(ZVector3(1, 1, 1).SquaredDistance(ZVector3(4, 5, 1)), 25.0f);
    EXPECT_FLOAT_EQ(ZVector2(3, 4).Length(), 5.0f);

    // CosBetween measures the component-wise product: orthogonal axes give 0, but (1, 1) against (1, -1)
    // gives 1/sqrt(2) (the dot product would give 0), and opposite vectors give 1.
    EXPECT_FLOAT_EQ(ZVector3(1, 0, 0).CosBetween(ZVector3(0, 1, 0)), 0.0f);
    // The product by components is (1, -1) with length sqrt(2), divided by the two lengths sqrt(2)
    // * sqrt(2) = 2.
    EXPECT_FLOAT_EQ(ZVector2(1, 1).CosBetween(ZVector2(1, -1)), 1.0f / std::sqrt(2.0f));
    // The product is (-6, 0, 0) with length 6, divided by 2 * 3, so the sign is lost.
    EXPECT_FLOAT_EQ(ZVector3(2, 0, 0).CosBetween(ZVector3(-3, 0, 0)), 1.0f);

    // Ordering compares squared lengths.
    EXPECT_FALSE(ZVector2(1, 1) > ZVector2(1, -1));
    // Both squared lengths are 2, so >= holds and > does not, although the vectors differ. An
    // ordering that ties does not mean equality.
    EXPECT_TRUE(ZVector2(1, 1) >= ZVector2(1, -1));
    EXPECT_TRUE(ZVector3(0, 0, 2) > ZVector3(1, 1, 1));
    EXPECT_TRUE(ZVector3(1, 0, 0) < ZVector3(0, -2, 0));
}

TEST(ZVector, HomogeneousVector4AndSwizzle)
{
    ZVector4 v(2, 4, 6, 2);
    // Normalising a ZVector4 divides by w, here 2, and not by its length.
    v.Normalize();
    EXPECT_EQ(v, ZVector4(1, 2, 3, 1));
    // With w = 0 the conversion skips the division and copies x, y and z; with w = 2 in the next
    // check it divides.
    EXPECT_EQ(static_cast<ZVector3>(ZVector4(2, 4, 6, 0)), ZVector3(2, 4, 6));
    EXPECT_EQ(static_cast<ZVector3>(ZVector4(2, 4, 6, 2)), ZVector3(1, 2, 3));
    // Only x, y and z count for the distance: (3, 4, 0) gives 5 although the w values are 14
    // apart.
    EXPECT_FLOAT_EQ(ZVector4(0, 0, 0, 7).Distance(ZVector4(3, 4, 0, -7)), 5.0f);
    ZVector4 set;
    set.Set(ZColorRGB(0.25f, 0.5f, 0.75f), 1.0f);
    EXPECT_EQ(set, ZVector4(0.25f, 0.5f, 0.75f, 1.0f));

    // Orders 0 to 5 are the six permutations, each listing which old component lands in x, y and
    // z: order 3 turns (1, 2, 3) into (2, 3, 1). Values outside that range, here 6 and -1, leave
    // the vector unchanged.
    const struct
    {
        int32_t order;
        ZVector3 expected;
    } cases[] = {
        {0, {1, 2, 3}}, {1, {1, 3, 2}}, {2, {2, 1, 3}}, {3, {2, 3, 1}},
        {4, {3, 1, 2}}, {5, {3, 2, 1}}, {6, {1, 2, 3}}, {-1, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        ZVector3 s(1, 2, 3);
        s.Swizzle(static_cast<ZVECTORSWIZZLE>(c.order));
        EXPECT_EQ(s, c.expected) << "order " << c.order;
    }
}

TEST(ZColor, PackingClampingAndInterpolation)
{
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, each divided by 255: 0x80 is
    // 128 / 255 = 0.50196.
    const ZColorRGB packed(0x00FF8000u);
    EXPECT_FLOAT_EQ(packed.r, 1.0f);
    EXPECT_NEAR(packed.g, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(packed.b, 0.0f);
    EXPECT_EQ(ZColorRGB(0x12FF8000u), packed); // the top byte is ignored

    // Channels are truncated and not rounded: 0.5 * 255 = 127.5 becomes 127 = 0x7F. A colour
    // without alpha packs as opaque, 0xFF.
    EXPECT_EQ(ZColorRGB(1, 0.5f, 0).ToARGB(), 0xFFFF7F00u);
    EXPECT_EQ(ZColorRGBA(1, 0.5f, 0, 0.5f).ToARGB(), 0x7FFF7F00u);
    // No clamping: 2.0 * 255 = 510 = 0x1FE spills one bit into the red byte's neighbour.
    EXPECT_EQ(ZColorRGB(0, 2.0f, 0).ToARGB(), 0xFF01FE00u);

    ZColorRGBA c(-0.5f, 0.0f, 1.0f, 7.0f);
    c.Clamp();
    EXPECT_EQ(c, ZColorRGBA(0, 0, 1, 1));
    ZColorRGB rgb(1.5f, 0.25f, -1.0f);
    rgb.Clamp();
    EXPECT_EQ(rgb, ZColorRGB(1, 0.25f, 0));

    const ZColorRGB a(1, 0, 0), b(0, 0, 1);
    // The factor is the share of the colour the method is called on, not of the argument: 1 gives
    // a, 0 gives b, and 0.25 gives a quarter of a plus three quarters of b.
    EXPECT_EQ(a.LinearInterpolate(b, 1.0f), a);
    EXPECT_EQ(a.LinearInterpolate(b, 0.0f), b);
    EXPECT_EQ(a.LinearInterpolate(b, 0.25f), ZColorRGB(0.25f, 0, 0.75f));
    EXPECT_EQ(ZColorRGBA(1, 1, 1, 1).LinearInterpolate(ZColorRGBA(0, 0, 0, 0), 0.5f),
              ZColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(ZColor, DivisionRules)
{
    // The binary division of an RGBA colour makes it opaque; '/=' divides alpha too.
    const ZColorRGBA c(0.2f, 0.4f, 0.6f, 0.5f);
    const ZColorRGBA half = c / 2.0f;
    EXPECT_FLOAT_EQ(half.r, 0.1f);
    EXPECT_FLOAT_EQ(half.g, 0.2f);
    EXPECT_FLOAT_EQ(half.b, 0.3f);
    EXPECT_EQ(half.a, 1.0f);
    // A zero divisor is the exception to the opaque result: alpha becomes 0 as well.
    EXPECT_EQ(c / 0.0f, ZColorRGBA(0, 0, 0, 0));
    ZColorRGBA d(c);
    d /= 2.0f;
    EXPECT_FLOAT_EQ(d.a, 0.25f);
    // The compound form ignores a zero divisor, so alpha keeps the 0.25 from the division before.
    d /= 0.0f;
    EXPECT_FLOAT_EQ(d.a, 0.25f);
    EXPECT_EQ(ZColorRGB(1, 1, 1) / 0.0f, ZColorRGB(0, 0, 0));
    // Blue reaches 1.2 on the way, so the sum must not be clamped or the subtraction would not
    // lead back to c.
    EXPECT_EQ(c + c - c, c);
    ZColorRGB e(0.5f, 0.5f, 0.5f);
    e += ZColorRGB(0.25f, 0.25f, 0.25f);
    e -= 0.25f;
    e *= 2.0f;
    EXPECT_EQ(e, ZColorRGB(1, 1, 1));
}

TEST(ZFloatToInt, SaturatingTruncationHoldsBoundsToTheRange)
{
    // Near 2^31 floats below it are 128 apart, so 2147483520 is the largest one that fits and it
    // passes unchanged. The next, 2147483648, is one more than INT32_MAX and is held there. NaN
    // lies on neither side and becomes 0.
    const struct
    {
        float value;
        int32_t truncated;
    } cases[] = {
        {3.4e38f, INT32_MAX},
        {-3.4e38f, INT32_MIN},
        {2147483648.0f, INT32_MAX},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, INT32_MIN},
        {-2.9f, -2},
        {2.9f, 2},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaturatingTruncate(c.value), c.truncated) << c.value;
}

TEST(ZFloatToInt, TruncationRoundingAndOutOfRange)
{
    // The rounded column equals the value plus 0.5, truncated toward zero, so negative values do
    // not round to nearest: -1.7 + 0.5 = -1.2 gives -1. The last row needs that sum in more than
    // float precision: -2147483648 + 0.5 truncates to -2147483647, but as a float it would fall
    // back to -2147483648.
    const struct
    {
        float value;
        int32_t rounded;
        int32_t truncated;
    } cases[] = {
        {2.5f, 3, 2},
        {2.9f, 3, 2},
        {-0.5f, 0, 0},
        {-0.7f, 0, 0},
        {-1.7f, -1, -1},
        {-2.9f, -2, -2},
        {0.0f, 0, 0},
        {2147483520.0f, 2147483520, 2147483520},
        {-2147483648.0f, -2147483647, INT32_MIN},
    };
    // The conversions must give the same results whatever rounding mode is active. The mode is
    // kept by the thread, so it is saved here and restored after the loop for the tests that
    // follow.
    const int previousMode = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        for (const auto& c : cases) {
            EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
            EXPECT_EQ(FloatToInt(c.value), c.truncated) << c.value;
        }
    }
    std::fesetround(previousMode);

    // These conversions do not saturate: NaN, either infinity and values beyond the range on
    // either side all give INT32_MIN. That is also the proper result of truncating -2147483648, so
    // the result alone does not tell the two apart. -2147483904 is the next float below the range,
    // 256 further down.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 2147483648.0f, -2147483904.0f, 1e20f}) {
        EXPECT_EQ(FloatToInt(bad), INT32_MIN) << bad;
        EXPECT_EQ(RoundToInt(bad), INT32_MIN) << bad;
    }
}

TEST(ZPlane, PointsDistancesAndIntersections)
{
    // The edges from the first point run along +z and +x, and z cross x is +y, so the order of the
    // points decides which side CheckPoint reports as 1.
    const ZPlane ground(ZVector3(0, 0, 0), ZVector3(0, 0, 1), ZVector3(1, 0, 0)); // y = 0, normal +y
    EXPECT_EQ(ground.GetNormal(), ZVector3(0, 1, 0));
    EXPECT_EQ(ground.CheckPoint(ZVector3(5, 0, -3)), 0);
    EXPECT_EQ(ground.CheckPoint(ZVector3(0, 2, 0)), 1);
    EXPECT_EQ(ground.CheckPoint(ZVector3(0, -2, 0)), -1);

    // A point p lies on the plane when normal . p + distance = 0, so the plane y = 2 stores -2.
    // For y = 5 the signed distance is 5 - 2 = 3.
    const ZPlane raised(ZVector3(0, 1, 0), -2.0f); // y = 2
    EXPECT_FLOAT_EQ(raised.DistanceFromPoint(ZVector3(0, 5, 0)), 3.0f);
    // The radius pulls the distance toward 0 from either side: 3 - 1 = 2 and -3 + 1 = -2. At y =
    // 2.5 the sphere touches the plane, 0.5 being less than 1, and the result is 0.
    EXPECT_FLOAT_EQ(raised.DistanceRadius(ZVector3(0, 5, 0), 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(raised.DistanceRadius(ZVector3(0, -1, 0), 1.0f), -2.0f);
    EXPECT_FLOAT_EQ(raised.DistanceRadius(ZVector3(0, 2.5f, 0), 1.0f), 0.0f);
    EXPECT_EQ((-raised).GetDistance(), 2.0f);

    ZPlane moved(raised);
    // Moves the plane through the given point and sets the distance to -(normal . point) = -(-4) =
    // 4.
    moved.CalculateDistance(ZVector3(7, -4, 1));
    EXPECT_EQ(moved.GetDistance(), 4.0f);
    ZPlane fromNormal;
    // The fourth component is taken as normal . p and stored negated, so 6 becomes -6. Normalising
    // then divides normal and distance alike by the length 2, which keeps the plane in place: -6 /
    // 2 = -3.
    fromNormal.FromNormal(ZVector4(0, 0, 2, 6));
    EXPECT_EQ(fromNormal, ZPlane(ZVector3(0, 0, 2), -6.0f));
    const ZPlane unit = fromNormal.GetNormalized();
    EXPECT_EQ(unit, ZPlane(ZVector3(0, 0, 1), -3.0f));

    ZVector3 hit;
    // The direction need not have unit length: from y = 10 in steps of -2, y = 2 is reached at t =
    // 4, so z = 1 + 4 * 1 = 5.
    ASSERT_TRUE(raised.IntersectVector(ZVector3(1, 10, 1), ZVector3(0, -2, 1), hit));
    EXPECT_EQ(hit, ZVector3(1, 2, 5));
    // The direction runs parallel to the plane, so there is no hit.
    EXPECT_FALSE(raised.IntersectVector(ZVector3(1, 10, 1), ZVector3(1, 0, 0), hit));

    const ZPlane x1(ZVector3(1, 0, 0), -1.0f), y2(ZVector3(0, 1, 0), -2.0f), z3(ZVector3(0, 0, 1), -3.0f);
    ASSERT_TRUE(x1.IntersectPlanes(y2, z3, hit));
    EXPECT_EQ(hit, ZVector3(1, 2, 3));
    // Using the same plane twice leaves a whole line in common and no single point, so the call
    // fails.
    EXPECT_FALSE(x1.IntersectPlanes(x1, z3, hit));
    // The two-plane form returns a point on both planes.
    ASSERT_TRUE(x1.IntersectPlanes(y2, hit));
    // The planes share the line x = 1, y = 2; the point chosen on it has z = 0.
    EXPECT_EQ(hit, ZVector3(1, 2, 0));
    EXPECT_FALSE(x1.IntersectPlanes(-x1, hit));
}

TEST(ZRect, EdgeRules)
{
    ZRect r;
    // With true the corners are sorted into minimum and maximum; with false they are stored as
    // given, and width and height still come out positive: |0 - 10| = 10 and |5 - 20| = 15.
    r.Set(10, 20, 0, 5, true);
    EXPECT_EQ(r.MinX, 0);
    EXPECT_EQ(r.MinY, 5);
    EXPECT_EQ(r.MaxX, 10);
    EXPECT_EQ(r.MaxY, 20);
    r.Set(10, 20, 0, 5, false);
    EXPECT_EQ(r.MinX, 10);
    EXPECT_EQ(r.GetWidth(), 10);
    EXPECT_EQ(r.GetHeight(), 15);

    const ZRect box(0, 0, 10, 10);
    // Edges belong to the rectangle for IsInside, but Intersect needs a real overlap: sharing only
    // the edge x = 10 does not count, while starting at 9 does.
    EXPECT_TRUE(box.IsInside(0, 10));
    EXPECT_FALSE(box.IsInside(11, 5));
    EXPECT_TRUE(box.IsInside(ZRect(2, 2, 10, 10)));
    EXPECT_FALSE(box.IsInside(ZRect(2, 2, 11, 10)));
    EXPECT_FALSE(box.Intersect(ZRect(10, 0, 20, 10)));
    EXPECT_TRUE(box.Intersect(ZRect(9, 0, 19, 10)));
    EXPECT_FALSE(box.Intersect(ZRect(0, 10, 10, 20)));

    ZRect resized(0, 0, 10, 10);
    // Each side moves by half the change, rounded down: 3 gives 1, so y runs from -1 to 11, and -3
    // gives -2, so x runs from 2 to 8. Division truncating toward zero would give -1 instead.
    resized.Resize(-3, 3);
    EXPECT_EQ(resized.MinX, 2);
    EXPECT_EQ(resized.MaxX, 8);
    EXPECT_EQ(resized.MinY, -1);
    EXPECT_EQ(resized.MaxY, 11);

    ZRect moving(1, 2, 4, 8);
    moving.Move(10, -2);
    EXPECT_EQ(moving.MinX, 11);
    EXPECT_EQ(moving.MaxY, 6);
    // MoveTo places the minimum corner and keeps the size, 3 by 6. Add then stretches the
    // rectangle just far enough to take in the point (-5, 9).
    moving.MoveTo(0, 0);
    EXPECT_EQ(moving.MaxX, 3);
    EXPECT_EQ(moving.MaxY, 6);
    moving.Add(-5, 9);
    EXPECT_EQ(moving.MinX, -5);
    EXPECT_EQ(moving.MaxY, 9);

    // MinY starts above MaxY, and Scale does not sort them: they end as 2 and -1.
    ZRect scaled(1, 3, 5, -3);
    scaled.Scale(0.5f, 0.5f);
    EXPECT_EQ(scaled.MinX, 1); // 0.5 rounds up
    EXPECT_EQ(scaled.MaxX, 3);
    EXPECT_EQ(scaled.MinY, 2);
    EXPECT_EQ(scaled.MaxY, -1); // -1.5 + 0.5 truncates to -1
}
