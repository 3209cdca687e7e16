#pragma once
// ZMatrix4: a 4x4 float matrix, identity by default.
//
// Convention. Elements 0..15 are in memory order. The operations treat the matrix as M acting on column
// vectors, stored column by column: M(row r, column k) is element 4k + r. The translation is elements 12,
// 13, 14. A * B applies B first. Every rotation, scale and translation built here has the same memory image
// as the row-vector matrix of that transform (p' = p * M), so the floats go to the device unchanged.
// Angles are in radians except SetPerspective's fovy (degrees). Nothing reports failure: a singular matrix
// inverts to the identity, division by 0 gives the zero matrix.
#include "ZExport.h"
#include "core/ZMATRIX4Record.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

class ZAVEX_API ZMatrix4 : public ZMATRIX4
{
public:
    ZMatrix4() { Identity(); }
    // Arguments in reading order of M: row 0 first. Argument k goes to element 4 * (k % 4) + k / 4.
    explicit ZMatrix4(float m00, float m01 = 0.0f, float m02 = 0.0f, float m03 = 0.0f, float m10 = 0.0f,
                      float m11 = 1.0f, float m12 = 0.0f, float m13 = 0.0f, float m20 = 0.0f, float m21 = 0.0f,
                      float m22 = 1.0f, float m23 = 0.0f, float m30 = 0.0f, float m31 = 0.0f, float m32 = 0.0f,
                      float m33 = 1.0f);
    ZMatrix4(const ZMatrix4& other) = default;
    ZMatrix4(const ZMATRIX4& other)
        : ZMATRIX4(other)
    {}
    ZMatrix4& operator=(const ZMatrix4& other) = default;

    // Element i in memory order (0..15).
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    float Get(int i) const { return m[i]; }
    void Set(int i, float value) { m[i] = value; }
    // M(row, column), element row + 4 * column; the third argument of Get is ignored.
    float Get(int row, int column, float /*unused*/ = 0.0f) const { return m[row + 4 * column]; }
    void Set(int row, int column, float value) { m[row + 4 * column] = value; }
    void Set(const ZMatrix4& other) { *this = other; }
    ZVector3 GetTranslateVector() const { return ZVector3(m[12], m[13], m[14]); }

    ZMatrix4 operator+(const ZMatrix4& other) const;
    ZMatrix4 operator-(const ZMatrix4& other) const;
    ZMatrix4 operator*(const ZMatrix4& other) const;
    ZVector4 operator*(const ZVector4& v) const;
    // A direction: the upper 3x3 block applied to v, no translation.
    ZVector3 operator*(const ZVector3& v) const
    {
        return ZVector3(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                        v.x * m[2] + v.y * m[6] + v.z * m[10]);
    }
    ZMatrix4 operator*(float s) const;
    ZMatrix4 operator/(float s) const;
    ZMatrix4 operator-() const;
    ZMatrix4 operator+() const { return *this; }
    ZMatrix4& operator+=(const ZMatrix4& other);
    ZMatrix4& operator-=(const ZMatrix4& other);
    ZMatrix4& operator*=(const ZMatrix4& other) { return *this = *this * other; }
    ZMatrix4& operator*=(float s);
    ZMatrix4& operator/=(float s);
    bool operator==(const ZMatrix4& other) const;
    bool operator!=(const ZMatrix4& other) const { return !(*this == other); }
    operator float*() { return m; }
    operator const float*() const { return m; }

    void Identity();
    void Zero();
    void Invert() { *this = Inverted(); }
    ZMatrix4 Inverted() const;
    void Transpose() { *this = Transposed(); }
    ZMatrix4 Transposed() const;

    void SetTranslation(float x, float y, float z);
    void SetTranslation(const ZVector3& v) { SetTranslation(v.x, v.y, v.z); }
    void SetOnlyTranslation(float x, float y, float z)
    {
        m[12] = x;
        m[13] = y;
        m[14] = z;
    }
    void SetOnlyTranslation(const ZVector3& v) { SetOnlyTranslation(v.x, v.y, v.z); }
    void SetScale(float x, float y, float z);
    void SetScale(float s) { SetScale(s, s, s); }
    void SetScale(const ZVector3& v);
    void SetOnlyScale(const ZVector3& v);
    // Euler angles: a point turns about X first, then Y, then Z.
    void SetRotate(float x, float y, float z);
    void SetRotate(const ZVector3& angles) { SetRotate(angles.x, angles.y, angles.z); }
    void SetOnlyRotate(float x, float y, float z);
    void SetOnlyRotate(const ZVector3& angles) { SetOnlyRotate(angles.x, angles.y, angles.z); }
    void SetRotateX(float angle);
    void SetRotateY(float angle);
    void SetRotateZ(float angle);
    // Counter-clockwise about the (normalised copy of the) axis; clears the translation.
    void SetRotateAxis(float angle, const ZVector3& axis);
    void ClearRotation();
    // Right-handed camera looking along -z; depth -1 at near, 1 at far. far == -1.0f means an infinitely
    // distant far plane. Equal left/right, bottom/top or near/far leave the matrix untouched.
    void SetPerspective(float left, float right, float bottom, float top, float nearZ, float farZ);
    void SetPerspective(float fovyDegrees, float aspect, float nearZ, float farZ);
    void SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);

    // Elements i, i+4, i+8, i+12 / elements 4i..4i+3; zeros for an index outside 0..3.
    ZVector4 Row(int i) const;
    ZVector4 Column(int i) const;

    // v plus the translation.
    ZVector3 TranslateVector(const ZVector3& v) const { return ZVector3(v.x + m[12], v.y + m[13], v.z + m[14]); }
    // A point: rotation and translation, no division by w.
    ZVector3 TransformVector(const ZVector3& v) const
    {
        return ZVector3(v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                        v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]);
    }
    // The transposed 3x3 block applied to v (the inverse of a pure rotation).
    ZVector3 InverseRotateVector(const ZVector3& v) const
    {
        return ZVector3(v.x * m[0] + v.y * m[1] + v.z * m[2], v.x * m[4] + v.y * m[5] + v.z * m[6],
                        v.x * m[8] + v.y * m[9] + v.z * m[10]);
    }
    // InverseRotateVector(v) minus the translation: the translation is subtracted after the transposed
    // rotation, not before (callers are written against this form).
    ZVector3 InverseTransformVector(const ZVector3& v) const { return InverseRotateVector(v) - GetTranslateVector(); }
};

static_assert(sizeof(ZMatrix4) == 64);

// v as a direction under m: the same as m * v. Both operands are taken by value.
inline ZVector3 operator*(ZVector3 v, ZMatrix4 m)
{
    return m * v;
}
