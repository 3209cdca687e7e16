/*
 * Does the arithmetic of 4x4 float matrices and builds scale, rotation, translation and projection
 * matrices in place. The binary operators work on a copy or a fresh result and leave their
 * operands alone, and the compound ones change the matrix itself. The setters come in two kinds:
 * most start from Identity or Zero and so replace all sixteen elements, while the SetOnly ones and
 * ClearRotation write a part and keep the rest. Whoever combines them must therefore call the
 * replacing setter first.
 */
#include "core/ZMatrix4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

ZMatrix4::ZMatrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                   float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    m[0] = m00;
    m[4] = m01;
    m[8] = m02;
    m[12] = m03;
    m[1] = m10;
    m[5] = m11;
    m[9] = m12;
    m[13] = m13;
    m[2] = m20;
    m[6] = m21;
    m[10] = m22;
    m[14] = m23;
    m[3] = m30;
    m[7] = m31;
    m[11] = m32;
    m[15] = m33;
}

ZMatrix4 ZMatrix4::operator+(const ZMatrix4& other) const
{
    ZMatrix4 result(*this);
    result += other;
    return result;
}

ZMatrix4 ZMatrix4::operator-(const ZMatrix4& other) const
{
    ZMatrix4 result(*this);
    result -= other;
    return result;
}

// Column j of the result is this matrix applied to column j of other. The sums go into a separate
// r, so either operand may be the matrix that is assigned to afterwards, as operator*= does.
ZMatrix4 ZMatrix4::operator*(const ZMatrix4& other) const
{
    const float* a = m;
    const float* b = other.m;
    ZMatrix4 r;
    for (int j = 0; j < 4; ++j) {
        const float b0 = b[4 * j];
        const float b1 = b[4 * j + 1];
        const float b2 = b[4 * j + 2];
        const float b3 = b[4 * j + 3];
        r.m[4 * j + 0] = a[0] * b0 + a[4] * b1 + a[8] * b2 + a[12] * b3;
        r.m[4 * j + 1] = a[1] * b0 + a[5] * b1 + a[9] * b2 + a[13] * b3;
        r.m[4 * j + 2] = a[2] * b0 + a[6] * b1 + a[10] * b2 + a[14] * b3;
        r.m[4 * j + 3] = a[3] * b0 + a[7] * b1 + a[11] * b2 + a[15] * b3;
    }
    return r;
}

// The full product with w taken part in: w = 1 adds the translation, w = 0 leaves it out. The
// result is not divided by its w.
ZVector4 ZMatrix4::operator*(const ZVector4& v) const
{
    return ZVector4(
        m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
        m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

ZMatrix4 ZMatrix4::operator*(float s) const
{
    ZMatrix4 result(*this);
    result *= s;
    return result;
}

ZMatrix4 ZMatrix4::operator/(float s) const
{
    ZMatrix4 result(*this);
    result /= s;
    return result;
}

ZMatrix4 ZMatrix4::operator-() const
{
    ZMatrix4 result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = -m[i];
    return result;
}

ZMatrix4& ZMatrix4::operator+=(const ZMatrix4& other)
{
    for (int i = 0; i < 16; ++i)
        m[i] += other.m[i];
    return *this;
}

ZMatrix4& ZMatrix4::operator-=(const ZMatrix4& other)
{
    for (int i = 0; i < 16; ++i)
        m[i] -= other.m[i];
    return *this;
}

ZMatrix4& ZMatrix4::operator*=(float s)
{
    for (float& element : m)
        element *= s;
    return *this;
}

ZMatrix4& ZMatrix4::operator/=(float s)
{
    // Negative zero compares equal to 0.0f and takes this path too.
    if (s == 0.0f) {
        Zero();
        return *this;
    }
    const float inv = 1.0f / s;
    for (float& element : m)
        element *= inv;
    return *this;
}

// Exact comparison without a tolerance: 0.0f equals -0.0f, and a matrix that holds a NaN is not
// equal even to itself.
bool ZMatrix4::operator==(const ZMatrix4& other) const
{
    for (int i = 0; i < 16; ++i) {
        if (m[i] != other.m[i])
            return false;
    }
    return true;
}

void ZMatrix4::Identity()
{
    Zero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void ZMatrix4::Zero()
{
    for (float& element : m)
        element = 0.0f;
}

// Cofactors from twelve 2x2 determinants: six of rows 0-1 (the upper half) and six of rows 2-3 (the
// lower half). The result is the adjugate over the determinant; an exactly zero determinant gives the
// identity, with no tolerance.
ZMatrix4 ZMatrix4::Inverted() const
{
    // Reads by row and column, so that the formulas below follow the usual notation whatever the
    // memory order.
    auto a = [this](int row, int column) { return m[row + 4 * column]; };

    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);

    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);

    // Expansion along the upper two rows: each s is paired with the c of the two columns it does
    // not use. For example s0 covers columns 0 and 1, c5 columns 2 and 3.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Starts as the identity through the default constructor, which is what the early return hands
    // back.
    ZMatrix4 r;
    if (det == 0.0f)
        return r;
    const float inv = 1.0f / det;

    r.Set(0, 0, (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * inv);
    r.Set(0, 1, (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * inv);
    r.Set(0, 2, (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * inv);
    r.Set(0, 3, (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * inv);

    r.Set(1, 0, (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * inv);
    r.Set(1, 1, (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * inv);
    r.Set(1, 2, (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * inv);
    r.Set(1, 3, (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * inv);

    r.Set(2, 0, (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * inv);
    r.Set(2, 1, (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * inv);
    r.Set(2, 2, (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * inv);
    r.Set(2, 3, (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * inv);

    r.Set(3, 0, (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * inv);
    r.Set(3, 1, (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * inv);
    r.Set(3, 2, (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * inv);
    r.Set(3, 3, (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * inv);
    return r;
}

// Element 1 moves to 4 and element 4 to 1. Writing into a separate r keeps a value from being
// overwritten before it is read.
ZMatrix4 ZMatrix4::Transposed() const
{
    ZMatrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            r.m[4 * column + row] = m[4 * row + column];
    }
    return r;
}

void ZMatrix4::SetTranslation(float x, float y, float z)
{
    Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void ZMatrix4::SetScale(float x, float y, float z)
{
    Identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

// SetOnlyScale fills the 3x3 block; the lines after it write the other elements, so nothing of the
// old matrix remains and no Identity call is needed.
void ZMatrix4::SetScale(const ZVector3& v)
{
    SetOnlyScale(v);
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// Replaces any rotation in the 3x3 block and keeps the translation in elements 12 to 14.
void ZMatrix4::SetOnlyScale(const ZVector3& v)
{
    m[0] = v.x;
    m[5] = v.y;
    m[10] = v.z;
    m[1] = m[2] = m[4] = m[6] = m[7] = m[8] = m[9] = 0.0f;
}

void ZMatrix4::SetRotate(float x, float y, float z)
{
    Identity();
    SetOnlyRotate(x, y, z);
}

// Writes the nine elements of the product Z * Y * X and nothing else, so translation and bottom
// row survive. With x = y = 0 it reduces to cos z, sin z, -sin z, cos z in elements 0, 1, 4 and 5,
// the same as SetRotateZ.
void ZMatrix4::SetOnlyRotate(float x, float y, float z)
{
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    const float cz = std::cos(z), sz = std::sin(z);
    m[0] = cy * cz;
    m[1] = cy * sz;
    m[2] = -sy;
    m[4] = sx * sy * cz - cx * sz;
    m[5] = sx * sy * sz + cx * cz;
    m[6] = sx * cy;
    m[8] = cx * sy * cz + sx * sz;
    m[9] = cx * sy * sz - sx * cz;
    m[10] = cx * cy;
}

// A positive quarter turn takes +y to +z.
void ZMatrix4::SetRotateX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Identity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

// The signs of s are mirrored against the X and Z versions: a positive quarter turn takes +z to
// +x, and so +x to -z.
void ZMatrix4::SetRotateY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Identity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// A positive quarter turn takes +x to +y.
void ZMatrix4::SetRotateZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Identity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void ZMatrix4::SetRotateAxis(float angle, const ZVector3& axis)
{
    // The formula holds for a unit axis only; with another length the result would also scale and
    // skew.
    const ZVector3 n = axis.Normalized();
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    Identity();
    // The same as x * x * t + c, the diagonal term of the axis-angle formula. A quarter turn about
    // z gives 0 here, 1 in element 1 and -1 in element 4, as SetRotateZ does.
    m[0] = (1.0f - x * x) * c + x * x;
    m[1] = x * y * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = (1.0f - y * y) * c + y * y;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = (1.0f - z * z) * c + z * z;
}

// Scale is lost along with rotation, since both live in the 3x3 block. The translation and element
// 15 stay.
void ZMatrix4::ClearRotation()
{
    m[0] = m[5] = m[10] = 1.0f;
    m[1] = m[2] = m[3] = m[4] = m[6] = m[7] = m[8] = m[9] = m[11] = 0.0f;
}

void ZMatrix4::SetPerspective(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    // These three differences are divisors below.
    if (left == right || bottom == top || nearZ == farZ)
        return;
    Zero();
    m[0] = 2.0f * nearZ / (right - left);
    m[5] = 2.0f * nearZ / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    // Makes the resulting w equal to -z, the distance in front of the camera, by which x, y and
    // depth are later divided.
    m[11] = -1.0f;
    uint32_t farBits = 0;
    std::memcpy(&farBits, &farZ, sizeof(farBits));
    if (farBits == 0xBF800000u) { // exactly -1.0f: an infinitely distant far plane
        // The limits of the two formulas below as farZ grows without bound.
        m[10] = -1.0f;
        m[14] = -2.0f * nearZ;
    } else {
        // With near 1 and far 3 this gives -2 and element 14 gives -3: z = -1 yields (2 - 3) / 1 =
        // -1, and z = -3 yields (6 - 3) / 3 = 1.
        m[10] = (farZ + nearZ) / (nearZ - farZ);
        m[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
    }
}

// Half the vertical angle gives the top edge on the near plane: 90 degrees make top equal to
// nearZ. The view is symmetric, so elements 8 and 9 come out as zero.
void ZMatrix4::SetPerspective(float fovyDegrees, float aspect, float nearZ, float farZ)
{
    const float angle = fovyDegrees * 0.017453294f;
    const float top = std::tan(angle * 0.5f) * nearZ;
    const float bottom = -top;
    SetPerspective(aspect * bottom, aspect * top, bottom, top, nearZ, farZ);
}

// The two values of each pair must differ, because their differences are divisors. The bottom row
// stays that of the identity, so w remains 1 and depth is linear: with near 1 and far 3, z = -1
// maps to -1 and z = -3 to 1.
void ZMatrix4::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    Identity();
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = 2.0f / (nearZ - farZ);
    m[12] = (right + left) / (left - right);
    m[13] = (top + bottom) / (bottom - top);
    m[14] = (farZ + nearZ) / (nearZ - farZ);
}

ZVector4 ZMatrix4::Row(int i) const
{
    if (i < 0 || i > 3)
        return ZVector4();
    return ZVector4(m[i], m[i + 4], m[i + 8], m[i + 12]);
}

ZVector4 ZMatrix4::Column(int i) const
{
    if (i < 0 || i > 3)
        return ZVector4();
    return ZVector4(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
}
