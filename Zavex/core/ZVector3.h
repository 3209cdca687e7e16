/*
 * Provides the arithmetic of a three-float vector, including dot and cross products, distances and
 * reordering of components. Lengths, distances and the ordering operators rest on LengthSquared,
 * so they share its rounding and its overflow for very large components. Normalize changes the
 * vector in place, and Normalized does the same on a copy. The float* conversions present x, y and
 * z as an array, which depends on the size checked below the class.
 */
#pragma once
// ZVector3: three floats (x, y, z), 12 bytes, zero by default. Ordering operators compare squared lengths.
// Division by exactly 0 gives the zero vector ('/') or leaves the vector unchanged ('/=').
#include "ZExport.h"

#include <cmath>
#include <cstdint>

// Component order produced by ZVector3::Swizzle: each name lists the old components that become the new
// x, y, z. Any other value leaves the vector unchanged.
enum ZVECTORSWIZZLE : int32_t
{
    ZVECTORSWIZZLE_XYZ = 0,
    ZVECTORSWIZZLE_XZY = 1,
    ZVECTORSWIZZLE_YXZ = 2,
    ZVECTORSWIZZLE_YZX = 3,
    ZVECTORSWIZZLE_ZXY = 4,
    ZVECTORSWIZZLE_ZYX = 5,
};

class ZAVEX_API ZVector3
{
public:
    float x;
    float y;
    float z;

    ZVector3()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
    {}
    ZVector3(float vx, float vy, float vz)
        : x(vx)
        , y(vy)
        , z(vz)
    {}
    ZVector3(const ZVector3& other) = default;

    void Set(float vx, float vy, float vz)
    {
        x = vx;
        y = vy;
        z = vz;
    }
    void Set(const ZVector3& other) { *this = other; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    void SetZ(float value) { z = value; }

    ZVector3& operator=(const ZVector3& other) = default;

    ZVector3 operator+(const ZVector3& other) const { return ZVector3(x + other.x, y + other.y, z + other.z); }
    ZVector3 operator-(const ZVector3& other) const { return ZVector3(x - other.x, y - other.y, z - other.z); }
    ZVector3 operator*(float s) const { return ZVector3(x * s, y * s, z * s); }
    ZVector3 operator/(float s) const
    {
        if (s == 0.0f)
            return ZVector3();
        // Dividing once and multiplying three times is cheaper, at the price of a possible
        // difference in the last bit.
        const float inv = 1.0f / s;
        return ZVector3(x * inv, y * inv, z * inv);
    }
    ZVector3 operator-() const { return ZVector3(-x, -y, -z); }
    ZVector3 operator+() const { return *this; }
    // Makes v[0] to v[2] reach x, y and z, and lets the vector stand where a function expects a
    // float array. An index beyond 2 is not caught.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    ZVector3& operator+=(const ZVector3& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    ZVector3& operator-=(const ZVector3& other)
    {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return *this;
    }
    ZVector3& operator+=(float s)
    {
        x += s;
        y += s;
        z += s;
        return *this;
    }
    ZVector3& operator-=(float s)
    {
        x -= s;
        y -= s;
        z -= s;
        return *this;
    }
    ZVector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    ZVector3& operator/=(float s)
    {
        if (s != 0.0f) {
            const float inv = 1.0f / s;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return *this;
    }

    // Exact comparison without a tolerance: values computed by different routes may differ in the
    // last bit and count as unequal. A NaN component makes a vector unequal even to itself, while
    // -0 equals 0.
    bool operator==(const ZVector3& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const ZVector3& other) const { return !(*this == other); }
    // (1, 2, 2) and (3, 0, 0) both have squared length 9, so neither is greater although they are
    // not equal. Squares suffice because the square root does not change the order.
    bool operator>(const ZVector3& other) const { return LengthSquared() > other.LengthSquared(); }
    bool operator<(const ZVector3& other) const { return LengthSquared() < other.LengthSquared(); }
    bool operator>=(const ZVector3& other) const { return LengthSquared() >= other.LengthSquared(); }
    bool operator<=(const ZVector3& other) const { return LengthSquared() <= other.LengthSquared(); }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Unit length; a vector of length 0 or exactly 1 is left as it is.
    void Normalize()
    {
        const float length = Length();
        if (length == 0.0f || length == 1.0f)
            return;
        // (0, 3, 4) has length 5, so inv is 0.2 and the result about (0, 0.6, 0.8). The test for 0
        // above keeps this division from producing infinity.
        const float inv = 1.0f / length;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    ZVector3 Normalized() const
    {
        ZVector3 copy(*this);
        copy.Normalize();
        return copy;
    }
    // Component-wise product.
    ZVector3 Scalar(const ZVector3& other) const { return ZVector3(x * other.x, y * other.y, z * other.z); }
    // (1, 2, 3) with (4, -5, 6) gives 4 - 10 + 18 = 12. The sign is kept, which CosBetween loses
    // by taking a length.
    float Dot(const ZVector3& other) const { return x * other.x + y * other.y + z * other.z; }
    // The order of the operands matters: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1), and
    // swapped it gives (0, 0, -1). Parallel vectors and a zero vector give zero, so check before
    // normalising the result as a direction.
    ZVector3 Cross(const ZVector3& other) const
    {
        return ZVector3(y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x);
    }
    // |this.Scalar(other)| / (|other| * |this|): the length of the component-wise product, not the dot
    // product, over the product of the lengths (callers rely on this measure). A zero length gives NaN.
    float CosBetween(const ZVector3& other) const { return Scalar(other).Length() / (other.Length() * Length()); }
    float Distance(const ZVector3& other) const { return (other - *this).Length(); }
    // Spares the square root in range tests: compare with the squared range, for example 25 for a
    // range of 5.
    float SquaredDistance(const ZVector3& other) const { return (other - *this).LengthSquared(); }
    // Works in place. Starting from (1, 2, 3), ZXY gives (3, 1, 2) and YZX gives (2, 3, 1); these
    // two undo each other, while XZY, YXZ and ZYX each undo themselves.
    void Swizzle(ZVECTORSWIZZLE order)
    {
        const ZVector3 old(*this);
        switch (order) {
        case ZVECTORSWIZZLE_XYZ:
            break;
        case ZVECTORSWIZZLE_XZY:
            Set(old.x, old.z, old.y);
            break;
        case ZVECTORSWIZZLE_YXZ:
            Set(old.y, old.x, old.z);
            break;
        case ZVECTORSWIZZLE_YZX:
            Set(old.y, old.z, old.x);
            break;
        case ZVECTORSWIZZLE_ZXY:
            Set(old.z, old.x, old.y);
            break;
        case ZVECTORSWIZZLE_ZYX:
            Set(old.z, old.y, old.x);
            break;
        // The enum has a fixed int32_t base, so a number without a name can be held in it legally
        // and ends up here.
        default:
            break;
        }
    }
};

// Guards the layout that the float* conversions and byte-wise copies of the vector depend on.
static_assert(sizeof(ZVector3) == 12);

// The member operator covers only v * s; this one lets the scalar stand first.
inline ZVector3 operator*(float s, const ZVector3& v)
{
    return v * s;
}
