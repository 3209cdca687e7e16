/*
 * Gives a pair of floats value semantics, with arithmetic, length, normalisation and comparison
 * computed inline from x and y. The plain operators build a new vector, while the assigning forms
 * change the object and return it for chaining. Equality is exact per component but ordering goes
 * by length, so the two can disagree. The conversions to float* expose the components as a
 * two-element array, which relies on the size checked at the end.
 */
#pragma once
// ZVector2: two floats (x, y), 8 bytes, zero by default. Ordering operators compare squared lengths.
// Division by exactly 0 gives the zero vector ('/') or leaves the vector unchanged ('/=').
#include "ZExport.h"

#include <cmath>

class ZAVEX_API ZVector2
{
public:
    float x;
    float y;

    ZVector2()
        : x(0.0f)
        , y(0.0f)
    {}
    ZVector2(float vx, float vy)
        : x(vx)
        , y(vy)
    {}
    ZVector2(const ZVector2& other) = default;
    // Reads two floats, so values must not be null. Explicit, so that a bare float pointer does
    // not become a vector unnoticed.
    explicit ZVector2(const float* values)
        : x(values[0])
        , y(values[1])
    {}

    void Set(float vx, float vy)
    {
        x = vx;
        y = vy;
    }
    void Set(const ZVector2& other) { *this = other; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }

    ZVector2& operator=(const ZVector2& other) = default;

    ZVector2 operator+(const ZVector2& other) const { return ZVector2(x + other.x, y + other.y); }
    ZVector2 operator-(const ZVector2& other) const { return ZVector2(x - other.x, y - other.y); }
    ZVector2 operator*(float s) const { return ZVector2(x * s, y * s); }
    ZVector2 operator/(float s) const
    {
        if (s == 0.0f)
            return ZVector2();
        // One division followed by multiplications; the result can differ in the last bit from
        // dividing each component.
        const float inv = 1.0f / s;
        return ZVector2(x * inv, y * inv);
    }
    ZVector2 operator-() const { return ZVector2(-x, -y); }
    ZVector2 operator+() const { return *this; }
    // Lets v[0] and v[1] reach x and y. The pointer is valid only as long as the vector itself.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    ZVector2& operator+=(const ZVector2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    ZVector2& operator-=(const ZVector2& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    ZVector2& operator+=(float s)
    {
        x += s;
        y += s;
        return *this;
    }
    ZVector2& operator-=(float s)
    {
        x -= s;
        y -= s;
        return *this;
    }
    ZVector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    ZVector2& operator/=(float s)
    {
        if (s != 0.0f) {
            const float inv = 1.0f / s;
            x *= inv;
            y *= inv;
        }
        return *this;
    }

    bool operator==(const ZVector2& other) const { return x == other.x && y == other.y; }
    bool operator!=(const ZVector2& other) const { return !(*this == other); }
    // (3, 4) and (5, 0) both have squared length 25: neither is greater, >= and <= both hold, and
    // yet == is false. A container sorted by operator< would take them for the same key.
    bool operator>(const ZVector2& other) const { return LengthSquared() > other.LengthSquared(); }
    bool operator<(const ZVector2& other) const { return LengthSquared() < other.LengthSquared(); }
    bool operator>=(const ZVector2& other) const { return LengthSquared() >= other.LengthSquared(); }
    bool operator<=(const ZVector2& other) const { return LengthSquared() <= other.LengthSquared(); }

    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Unit length; a vector of length 0 or exactly 1 is left as it is.
    void Normalize()
    {
        const float length = Length();
        if (length == 0.0f || length == 1.0f)
            return;
        // (3, 4) has length 5, so inv is 0.2 and the result about (0.6, 0.8).
        const float inv = 1.0f / length;
        x *= inv;
        y *= inv;
    }
    ZVector2 Normalized() const
    {
        ZVector2 copy(*this);
        copy.Normalize();
        return copy;
    }
    // Component-wise product.
    ZVector2 Scalar(const ZVector2& other) const { return ZVector2(x * other.x, y * other.y); }
    // Signed, unlike CosBetween: (1, 0) with (-1, 0) gives -1 here and 1 there. For (1, 1) with
    // itself, CosBetween gives 1.414 / 2, about 0.707.
    float Dot(const ZVector2& other) const { return x * other.x + y * other.y; }
    // |this.Scalar(other)| / (|other| * |this|): the length of the component-wise product, not the dot
    // product, over the product of the lengths (callers rely on this measure). A zero length gives NaN.
    float CosBetween(const ZVector2& other) const { return Scalar(other).Length() / (other.Length() * Length()); }
};

// Stops the build if another member or a virtual function is added, which would break code that
// reads the vector as two packed floats.
static_assert(sizeof(ZVector2) == 8);
