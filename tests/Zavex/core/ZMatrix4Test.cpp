/*
 * Checks ZMatrix4 against matrices written a second way. The Row helpers spell out the sixteen
 * floats of the row-vector form without using the class, while ZMatrix4 works in column-vector
 * terms, with M * v and constructor arguments in reading order. Both describe the same memory,
 * because transposing the matrix and storing it by columns cancel out. Tests build a matrix with
 * the setters, then compare its elements in memory order or the vectors it produces.
 */
#include "core/ZMatrix4.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {
using Floats = std::array<float, 16>;
// A float quarter turn has a cosine that is tiny but not exactly 0, so results built from it are
// compared with a tolerance.
constexpr float HalfPi = std::numbers::pi_v<float> / 2.0f;

// Copies the elements in the order operator[] gives them, which is memory order and not the
// reading order of the constructor.
Floats Image(const ZMatrix4& m)
{
    Floats image{};
    for (int i = 0; i < 16; ++i)
        image[static_cast<size_t>(i)] = m[i];
    return image;
}

// A tolerance of 0 demands exact equality, as used for matrices that involve no rounding.
void ExpectImageNear(const ZMatrix4& m, const Floats& expected, float tolerance = 1e-6f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[static_cast<size_t>(i)], tolerance) << "element " << i;
}

void ExpectVectorNear(const ZVector3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Row-vector matrices, as the device takes them, written row by row, independently of ZMatrix4: p' = p * M.
Floats RowTranslation(float x, float y, float z)
{
    // In row-vector form the translation is the bottom row, so it fills elements 12 to 14.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}
Floats RowScale(float x, float y, float z)
{
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}
Floats RowRotationX(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
Floats RowRotationY(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // The signs of the sines are the other way round from the X and Z rotations, because a quarter
    // turn about Y takes z to x and x to -z.
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}
Floats RowRotationZ(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
// Row-vector product a * b (a applied first).
Floats RowProduct(const Floats& a, const Floats& b)
{
    // The sums build up in place, so the result has to start at zero.
    Floats r{};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            for (size_t k = 0; k < 4; ++k)
                r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return r;
}
// p * M with p = (x, y, z, 1).
ZVector3 RowApply(const Floats& m, const ZVector3& p)
{
    // The fourth component of the result is not computed, so this holds for matrices that leave w
    // at 1, such as rotations with a translation.
    return ZVector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                    p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}
} // namespace

TEST(ZMatrix4, DefaultIsIdentityAndPlainRecordIsZero)
{
    ExpectImageNear(ZMatrix4(), RowScale(1, 1, 1), 0.0f);
    // The plain record starts with all zeros, unlike ZMatrix4, which starts as the identity.
    const ZMATRIX4 plain;
    for (float element : plain.m)
        EXPECT_EQ(element, 0.0f);
    EXPECT_EQ(sizeof(ZMatrix4), 64u);
}

TEST(ZMatrix4, MemoryImageEqualsTheRowVectorMatrix)
{
    struct Case
    {
        const char* name;
        ZMatrix4 built;
        Floats rowForm;
    };
    ZMatrix4 t, s, rx, ry, rz, euler;
    t.SetTranslation(1, 2, 3);
    s.SetScale(2, 3, 4);
    rx.SetRotateX(0.3f);
    ry.SetRotateY(0.7f);
    rz.SetRotateZ(-1.1f);
    // The three angles match those of the single rotations above, so the expected value can be put
    // together from the same helpers.
    euler.SetRotate(0.3f, 0.7f, -1.1f);
    const Case cases[] = {
        {"translation", t, RowTranslation(1, 2, 3)},
        {"scale", s, RowScale(2, 3, 4)},
        {"rotate x", rx, RowRotationX(0.3f)},
        {"rotate y", ry, RowRotationY(0.7f)},
        {"rotate z", rz, RowRotationZ(-1.1f)},
        // Euler angles turn about X first, then Y, then Z: the row-vector product Rx * Ry * Rz.
        {"euler", euler, RowProduct(RowProduct(RowRotationX(0.3f), RowRotationY(0.7f)), RowRotationZ(-1.1f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectImageNear(c.built, c.rowForm);
    }
}

TEST(ZMatrix4, ProductAppliesTheRightOperandFirstAndMatchesRowVectorOrder)
{
    ZMatrix4 t, r;
    t.SetTranslation(1, 0, 0);
    r.SetRotateZ(HalfPi);
    const ZMatrix4 tr = t * r;
    // The rotation acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 1, 0). In the
    // other order it moves to (2, 0, 0) and turns to (0, 2, 0).
    ExpectVectorNear(tr.TransformVector(ZVector3(1, 0, 0)), 1, 1, 0);
    ExpectVectorNear((r * t).TransformVector(ZVector3(1, 0, 0)), 0, 2, 0);
    // Column-vector T * R has the memory image of the row-vector product R * T.
    ExpectImageNear(tr, RowProduct(RowRotationZ(HalfPi), RowTranslation(1, 0, 0)));

    ZMatrix4 accumulated(t);
    // The operand of *= goes on the right, so it is applied before what was already accumulated.
    accumulated *= r;
    EXPECT_EQ(accumulated, tr);

    // TransformVector is the row-vector p * M of the same memory image.
    ZMatrix4 m;
    m.SetRotate(0.4f, -0.9f, 2.0f);
    // Changes the translation and keeps the rotation just set, so the matrix has both parts.
    m.SetOnlyTranslation(5, -6, 7);
    const ZVector3 p(1.5f, -2.0f, 0.25f);
    const ZVector3 expected = RowApply(Image(m), p);
    ExpectVectorNear(m.TransformVector(p), expected.x, expected.y, expected.z);
}

TEST(ZMatrix4, ElementAddressingFollowsTheColumnConvention)
{
    // The value at row r, column c is 4r + c, while its place in memory is r + 4c. This makes
    // every mix-up of rows and columns visible.
    const ZMatrix4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); // reading order of M
    EXPECT_EQ(m[1], 4.0f);                                                  // M(1,0)
    EXPECT_EQ(m[12], 3.0f);                                                 // M(0,3): translation x
    EXPECT_EQ(m.Get(1, 2), 6.0f);                                           // element 1 + 4*2 = 9
    EXPECT_EQ(m.Get(9), 6.0f);
    EXPECT_EQ(m.Row(1), ZVector4(4, 5, 6, 7));
    EXPECT_EQ(m.Column(3), ZVector4(3, 7, 11, 15));
    // Rows and columns outside 0 to 3 give a zero vector instead of reading past the matrix.
    EXPECT_EQ(m.Row(4), ZVector4());
    EXPECT_EQ(m.Column(-1), ZVector4());
    EXPECT_EQ(m.GetTranslateVector(), ZVector3(3, 7, 11));
    EXPECT_EQ(m.AsVector3(3), m.GetTranslateVector()); // the four groups as vectors
    EXPECT_EQ(m.AsVector4(1), m.Column(1));
    EXPECT_EQ(m.Transposed().Row(1), m.Column(1));

    ZMatrix4 n;
    // Row 2, column 3 is element 2 + 4*3 = 14, the z translation.
    n.Set(2, 3, 9.0f);
    EXPECT_EQ(n[14], 9.0f);
    const ZVector4 product = m * ZVector4(1, 0, 0, 1);
    EXPECT_EQ(product, ZVector4(3, 11, 19, 27)); // column 0 + column 3
}

TEST(ZMatrix4, WorkedInverses)
{
    ZMatrix4 t, s, general;
    t.SetTranslation(1, 2, 3);
    s.SetScale(2, 4, 8);
    general.SetRotate(0.5f, 1.0f, -0.25f);
    general.SetOnlyTranslation(3, -1, 2);
    // The scale is applied first, then the rotation, then the translation. With unequal scale
    // factors the transpose of the 3x3 part is not its inverse, so this matrix needs a general
    // inversion.
    general *= s;

    ZMatrix4 tInverse;
    tInverse.SetTranslation(-1, -2, -3);
    ExpectImageNear(t.Inverted(), Image(tInverse));
    ZMatrix4 sInverse;
    sInverse.SetScale(0.5f, 0.25f, 0.125f);
    ExpectImageNear(s.Inverted(), Image(sInverse));
    // The product is checked on both sides; the wider tolerance leaves room for the rounding of an
    // inversion followed by a multiplication.
    ExpectImageNear(general * general.Inverted(), Image(ZMatrix4()), 1e-5f);
    ExpectImageNear(general.Inverted() * general, Image(ZMatrix4()), 1e-5f);

    ZMatrix4 singular;
    singular.Zero();
    // A matrix without an inverse becomes the identity, so the caller gets no error and no
    // infinities. The scale by 0 further down has determinant 1 * 1 * 0 = 0 and ends the same way.
    singular.Invert();
    EXPECT_EQ(singular, ZMatrix4());
    ZMatrix4 flat; // rank 2: the z column is zero
    flat.SetScale(1, 1, 0);
    EXPECT_EQ(flat.Inverted(), ZMatrix4());
}

TEST(ZMatrix4, VectorOperations)
{
    ZMatrix4 m;
    // A quarter turn about Y takes (x, y, z) to (z, y, -x), so v = (1, 2, 3) becomes (3, 2, -1).
    // TransformVector then adds (10, 20, 30) and gives (13, 22, 29), whereas TranslateVector adds
    // it to v without turning.
    m.SetRotateY(HalfPi);
    m.SetOnlyTranslation(10, 20, 30);
    const ZVector3 v(1, 2, 3);
    ExpectVectorNear(m * v, 3, 2, -1); // direction: no translation
    ExpectVectorNear(v * m, 3, 2, -1); // free form: the same
    ExpectVectorNear(m.TransformVector(v), 13, 22, 29);
    ExpectVectorNear(m.TranslateVector(v), 11, 22, 33);
    // Multiplying by the transposed rotation undoes the turn and leads back to v; the translation
    // plays no part.
    ExpectVectorNear(m.InverseRotateVector(ZVector3(3, 2, -1)), 1, 2, 3);
    // Translation subtracted after the transposed rotation.
    ExpectVectorNear(m.InverseTransformVector(ZVector3(3, 2, -1)), -9, -18, -27);

    ZMatrix4 z;
    z.SetRotateZ(HalfPi);
    ExpectVectorNear(z.TransformVector(ZVector3(1, 0, 0)), 0, 1, 0);

    ZMatrix4 axis;
    axis.SetRotateAxis(0.8f, ZVector3(0, 0, 5)); // normalised first
    ZMatrix4 expected;
    expected.SetRotateZ(0.8f);
    ExpectImageNear(axis, Image(expected));
}

TEST(ZMatrix4, ScaleRotationAndTranslationSetters)
{
    ZMatrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    ZMatrix4 onlyScale(m);
    // Replaces the 3x3 part with the scale but keeps the translation column 4, 8, 12, 16, while
    // SetScale below resets everything outside the diagonal.
    onlyScale.SetOnlyScale(ZVector3(2, 3, 4));
    ExpectImageNear(onlyScale, {2, 0, 0, 13, 0, 3, 0, 0, 0, 0, 4, 15, 4, 8, 12, 16}, 0.0f);
    ZMatrix4 scale(m);
    scale.SetScale(ZVector3(2, 3, 4));
    ExpectImageNear(scale, RowScale(2, 3, 4), 0.0f);
    ZMatrix4 cleared(m);
    // Sets the 3x3 part to the identity and clears the first three elements of the bottom row, so
    // here too only the last column survives.
    cleared.ClearRotation();
    ExpectImageNear(cleared, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 8, 12, 16}, 0.0f);
    ZMatrix4 rotated(m);
    rotated.SetOnlyRotate(0, 0, 0);
    EXPECT_EQ(rotated.Row(3), m.Row(3));
    EXPECT_EQ(rotated.Column(3), m.Column(3));
}

TEST(ZMatrix4, ProjectionMatrices)
{
    ZMatrix4 infinite;
    // A far value of -1 selects a projection without a far plane. Elements 10 and 14 are then the
    // limits for a growing far distance: -1, and -2 * near = -2. Element 11 = -1 makes w equal to
    // -z.
    infinite.SetPerspective(-1, 1, -1, 1, 1, -1);
    EXPECT_EQ(infinite[10], -1.0f);
    EXPECT_EQ(infinite[14], -2.0f);
    EXPECT_EQ(infinite[11], -1.0f);

    ZMatrix4 untouched(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
    const ZMatrix4 before(untouched);
    // Equal near and far distances would divide by zero, so the call leaves the matrix as it was.
    untouched.SetPerspective(-1, 1, -1, 1, 5, 5);
    EXPECT_EQ(untouched, before);

    // z = -near maps to depth -1, z = -far to +1 after the division by w.
    auto depth = [](const ZMatrix4& p, float z) {
        const ZVector4 clip = p * ZVector4(0, 0, z, 1);
        return clip.z / clip.w;
    };
    ZMatrix4 perspective;
    perspective.SetPerspective(45.0f, 4.0f / 3.0f, 1.0f, 130.0f);
    EXPECT_NEAR(depth(perspective, -1.0f), -1.0f, 1e-5f);
    EXPECT_NEAR(depth(perspective, -130.0f), 1.0f, 1e-4f);
    // The angle is the full vertical field of view in degrees, so the tangent takes half of it,
    // 22.5, converted to radians. The horizontal factor is this one divided by the aspect ratio
    // 4/3, that is times 0.75.
    EXPECT_NEAR(perspective[5], 1.0f / std::tan(22.5f * 0.017453294f), 1e-5f);
    EXPECT_NEAR(perspective[0], perspective[5] * 0.75f, 1e-5f);

    ZMatrix4 ortho;
    // An orthographic projection leaves w at 1, so the division in depth changes nothing here.
    ortho.SetOrtho(-2, 2, -1, 1, 1, 11);
    EXPECT_NEAR(depth(ortho, -1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(depth(ortho, -11.0f), 1.0f, 1e-6f);
}

TEST(ZMatrix4, ElementWiseArithmeticAndDivisionByZero)
{
    const ZMatrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ((a + a), a * 2.0f);
    EXPECT_EQ((a - a) * 1.0f, a * 0.0f);
    EXPECT_EQ(-a + a, a * 0.0f);
    EXPECT_EQ(+a, a);
    EXPECT_EQ(a / 2.0f * 2.0f, a);
    ZMatrix4 zero;
    zero.Zero();
    // Both forms of division by zero clear the matrix. This differs from the vectors, whose /=
    // leaves the value unchanged.
    EXPECT_EQ(a / 0.0f, zero);
    ZMatrix4 b(a);
    b /= 0.0f;
    EXPECT_EQ(b, zero);
    b = a;
    b += a;
    b -= a;
    b *= 3.0f;
    b /= 3.0f;
    EXPECT_EQ(b, a);
    EXPECT_NE(b, zero);
}
