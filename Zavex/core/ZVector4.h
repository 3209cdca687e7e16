/*
 * Holds four floats that are treated in two ways: as plain components by the arithmetic and
 * equality operators, and as a homogeneous point by Normalize and the conversion to ZVector3. The
 * arithmetic includes w, so adding or scaling changes the divisor used later. Code that wants the
 * point itself should convert or normalise before comparing or measuring, since equality looks at
 * the raw components and Distance at the raw x, y and z.
 */
#pragma once
// ZVector4: four floats (x, y, z, w), 16 bytes, zero by default. Normalize is homogeneous (divides by w),
// and the conversion to ZVector3 divides by w unless w is 0.
#include "ZExport.h"
#include "core/ZColorRGB.h"
#include "core/ZVector3.h"

#include <cmath>

class ZAVEX_API ZVector4
{
public:
    float x;
    float y;
    float z;
    float w;

    // w starts at 0, not 1, so a default vector converts to ZVector3 without a division. A point
    // needs its w set explicitly.
    ZVector4()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
        , w(0.0f)
    {}
    ZVector4(float vx, float vy, float vz, float vw)
        : x(vx)
        , y(vy)
        , z(vz)
        , w(vw)
    {}
    ZVector4(const ZVector4& other) = default;
    // Reads four floats, one more than the constructor below that takes w separately, so a
    // three-float array must go to that one.
    explicit ZVector4(const float* values)
        : x(values[0])
        , y(values[1])
        , z(values[2])
        , w(values[3])
    {}
    // x, y, z from the array, w given.
    ZVector4(const float* xyz, float vw)
        : x(xyz[0])
        , y(xyz[1])
        , z(xyz[2])
        , w(vw)
    {}

    void Set(float vx, float vy, float vz, float vw)
    {
        x = vx;
        y = vy;
        z = vz;
        w = vw;
    }
    void Set(const ZVector4& other) { *this = other; }
    void Set(const ZVector3& v, float vw)
    {
        x = v.x;
        y = v.y;
        z = v.z;
        w = vw;
    }
    // Red, green and blue land in x, y and z in that order.
    void Set(const ZColorRGB& c, float vw)
    {
        x = c.r;
        y = c.g;
        z = c.b;
        w = vw;
    }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }
    float GetW() const { return w; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    void SetZ(float value) { z = value; }
    void SetW(float value) { w = value; }

    ZVector4& operator=(const ZVector4& other) = default;

    ZVector4 operator+(const ZVector4& o) const { return ZVector4(x + o.x, y + o.y, z + o.z, w + o.w); }
    ZVector4 operator-(const ZVector4& o) const { return ZVector4(x - o.x, y - o.y, z - o.z, w - o.w); }
    // w is scaled too: (1, 2, 3, 1) * 2 is (2, 4, 6, 2), which still converts to the ZVector3 (1,
    // 2, 3). To scale the point, scale after converting.
    ZVector4 operator*(float s) const { return ZVector4(x * s, y * s, z * s, w * s); }
    ZVector4 operator/(float s) const
    {
        if (s == 0.0f)
            return ZVector4();
        const float inv = 1.0f / s;
        return ZVector4(x * inv, y * inv, z * inv, w * inv);
    }
    // Negates w as well, so with a nonzero w the negated vector converts to the same ZVector3 as
    // before.
    ZVector4 operator-() const { return ZVector4(-x, -y, -z, -w); }
    ZVector4 operator+() const { return *this; }
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    // (x/w, y/w, z/w) when w is not 0, else (x, y, z).
    operator ZVector3() const
    {
        if (w == 0.0f)
            return ZVector3(x, y, z);
        // (2, 4, 6, 2) gives inv 0.5 and the result (1, 2, 3). The conversion is implicit, so
        // passing a ZVector4 where a ZVector3 is expected divides too.
        const float inv = 1.0f / w;
        return ZVector3(x * inv, y * inv, z * inv);
    }

    ZVector4& operator+=(const ZVector4& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    ZVector4& operator-=(const ZVector4& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    ZVector4& operator+=(float s)
    {
        x += s;
        y += s;
        z += s;
        w += s;
        return *this;
    }
    ZVector4& operator-=(float s)
    {
        x -= s;
        y -= s;
        z -= s;
        w -= s;
        return *this;
    }
    ZVector4& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    ZVector4& operator/=(float s)
    {
        if (s != 0.0f) {
            const float inv = 1.0f / s;
            x *= inv;
            y *= inv;
            z *= inv;
            w *= inv;
        }
        return *this;
    }

    // (1, 2, 3, 1) and (2, 4, 6, 2) are unequal although they convert to the same ZVector3.
    bool operator==(const ZVector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const ZVector4& o) const { return !(*this == o); }

    // Homogeneous normalisation: x, y, z divided by w and w set to 1; nothing changes when w is 0 or 1.
    void Normalize()
    {
        if (w == 0.0f || w == 1.0f)
            return;
        const float inv = 1.0f / w;
        x *= inv;
        y *= inv;
        z *= inv;
        // Set directly, because w * inv could miss 1 by rounding and a second call would then
        // divide again.
        w = 1.0f;
    }
    ZVector4 Normalized() const
    {
        ZVector4 copy(*this);
        copy.Normalize();
        return copy;
    }
    // Distance of the x, y, z parts; w is ignored.
    float Distance(const ZVector4& other) const
    {
        // No division by w takes place: from (0, 0, 0, 1) to (3, 4, 0, 2) the distance is 5,
        // although the second converts to (1.5, 2, 0).
        const float dx = other.x - x;
        const float dy = other.y - y;
        const float dz = other.z - z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

static_assert(sizeof(ZVector4) == 16);
