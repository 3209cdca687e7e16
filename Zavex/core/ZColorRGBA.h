/*
 * Treats alpha as a fourth ordinary channel in arithmetic, comparison, clamping and blending;
 * binary division is the exception. Arithmetic results are left unbounded, so a colour that was
 * summed or scaled needs Clamp before ToARGB if a channel may have left 0..1. Clamp and ToARGB go
 * through the static channel helpers of ZColorRGB, so both colour classes limit and truncate
 * alike.
 */
#pragma once
// ZColorRGBA: four float channels (r, g, b, a), 16 bytes, opaque white (1, 1, 1, 1) by default.
// Note the binary '/': it divides r, g, b and sets alpha to 1 (callers rely on an opaque result); '/='
// divides all four channels.
#include "ZExport.h"
#include "core/ZColorRGB.h"

#include <cstdint>

class ZAVEX_API ZColorRGBA
{
public:
    // Keep the four channels in this order and adjacent: the pointer conversions hand out &r, and
    // index 3 from there has to reach alpha.
    float r;
    float g;
    float b;
    float a;

    // Also an implicit conversion from a single float, which sets red alone: 0.5f becomes (0.5, 1,
    // 1, 1), not a grey.
    ZColorRGBA(float red = 1.0f, float green = 1.0f, float blue = 1.0f, float alpha = 1.0f)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {}
    ZColorRGBA(const ZColorRGBA& other) = default;
    explicit ZColorRGBA(const float* values)
        : r(values[0])
        , g(values[1])
        , b(values[2])
        , a(values[3])
    {}

    void Set(float red, float green, float blue, float alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
    void Set(const ZColorRGBA& other) { *this = other; }
    float GetR() const { return r; }
    float GetG() const { return g; }
    float GetB() const { return b; }
    float GetA() const { return a; }
    void SetR(float value) { r = value; }
    void SetG(float value) { g = value; }
    void SetB(float value) { b = value; }
    void SetA(float value) { a = value; }

    ZColorRGBA& operator=(const ZColorRGBA& other) = default;

    ZColorRGBA operator+(const ZColorRGBA& o) const { return ZColorRGBA(r + o.r, g + o.g, b + o.b, a + o.a); }
    ZColorRGBA operator-(const ZColorRGBA& o) const { return ZColorRGBA(r - o.r, g - o.g, b - o.b, a - o.a); }
    ZColorRGBA operator*(float s) const { return ZColorRGBA(r * s, g * s, b * s, a * s); }
    // (r/s, g/s, b/s, 1); (0, 0, 0, 0) when s is exactly 0.
    ZColorRGBA operator/(float s) const
    {
        if (s == 0.0f)
            return ZColorRGBA(0.0f, 0.0f, 0.0f, 0.0f);
        const float inv = 1.0f / s;
        // Example: (0.5, 0.5, 0.5, 0.5) / 2 gives (0.25, 0.25, 0.25, 1), whereas multiplying by
        // 0.5 gives alpha 0.25.
        return ZColorRGBA(r * inv, g * inv, b * inv, 1.0f);
    }
    ZColorRGBA operator-() const { return ZColorRGBA(-r, -g, -b, -a); }
    ZColorRGBA operator+() const { return *this; }
    operator float*() { return &r; }
    operator const float*() const { return &r; }

    ZColorRGBA& operator+=(const ZColorRGBA& o)
    {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    ZColorRGBA& operator-=(const ZColorRGBA& o)
    {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        a -= o.a;
        return *this;
    }
    ZColorRGBA& operator+=(float s)
    {
        r += s;
        g += s;
        b += s;
        a += s;
        return *this;
    }
    ZColorRGBA& operator-=(float s)
    {
        r -= s;
        g -= s;
        b -= s;
        a -= s;
        return *this;
    }
    ZColorRGBA& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
    ZColorRGBA& operator/=(float s)
    {
        // A zero divisor leaves the colour as it was, unlike binary '/', which returns all zeros.
        if (s != 0.0f) {
            const float inv = 1.0f / s;
            r *= inv;
            g *= inv;
            b *= inv;
            a *= inv;
        }
        return *this;
    }

    // Exact comparison without tolerance; a NaN channel makes a colour unequal even to itself.
    bool operator==(const ZColorRGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ZColorRGBA& o) const { return !(*this == o); }

    // Each channel, alpha included, at or below 0 becomes 0, at or above 1 becomes 1.
    void Clamp()
    {
        // A NaN fails both comparisons in ClampChannel and comes through unchanged.
        r = ZColorRGB::ClampChannel(r);
        g = ZColorRGB::ClampChannel(g);
        b = ZColorRGB::ClampChannel(b);
        a = ZColorRGB::ClampChannel(a);
    }
    // (int)(a*255) << 24 | (int)(r*255) << 16 | (int)(g*255) << 8 | (int)(b*255), unclamped.
    uint32_t ToARGB() const
    {
        // Example: (1, 0.5, 0, 1) packs to 0xFFFF7F00, since 0.5 * 255 = 127.5 truncates to 127.
        // With red at 2 the product is 510 (0x1FE), and its ninth bit lands in the alpha byte.
        return (ZColorRGB::PackChannel(a) << 24) | (ZColorRGB::PackChannel(r) << 16) |
               (ZColorRGB::PackChannel(g) << 8) | ZColorRGB::PackChannel(b);
    }
    // t * this + (1 - t) * other: t = 1 gives this colour, t = 0 the argument.
    ZColorRGBA LinearInterpolate(const ZColorRGBA& other, float t) const
    {
        const float u = 1.0f - t;
        // t is not limited to 0..1; a value outside extrapolates past one of the two colours.
        return ZColorRGBA(t * r + u * other.r, t * g + u * other.g, t * b + u * other.b, t * a + u * other.a);
    }
};

static_assert(sizeof(ZColorRGBA) == 16);
