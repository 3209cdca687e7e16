#pragma once
// ZColorRGB: three float channels (r, g, b), 12 bytes, white (1, 1, 1) by default. Channels are not
// clamped except by Clamp(); ToARGB packs without clamping, so out-of-range channels spill into their
// neighbours' bytes.
#include "ZExport.h"
#include "core/ZFloatToInt.h"

#include <cstdint>

class ZAVEX_API ZColorRGB
{
public:
    float r;
    float g;
    float b;

    ZColorRGB(float red = 1.0f, float green = 1.0f, float blue = 1.0f)
        : r(red)
        , g(green)
        , b(blue)
    {}
    ZColorRGB(const ZColorRGB& other) = default;
    explicit ZColorRGB(const float* values)
        : r(values[0])
        , g(values[1])
        , b(values[2])
    {}
    // From a packed 0xAARRGGBB word; the top byte is ignored.
    explicit ZColorRGB(uint32_t argb)
        : r(static_cast<float>((argb >> 16) & 255u) / 255.0f)
        , g(static_cast<float>((argb >> 8) & 255u) / 255.0f)
        , b(static_cast<float>(argb & 255u) / 255.0f)
    {}

    void Set(float red, float green, float blue)
    {
        r = red;
        g = green;
        b = blue;
    }
    void Set(const ZColorRGB& other) { *this = other; }
    float GetR() const { return r; }
    float GetG() const { return g; }
    float GetB() const { return b; }
    void SetR(float value) { r = value; }
    void SetG(float value) { g = value; }
    void SetB(float value) { b = value; }

    ZColorRGB& operator=(const ZColorRGB& other) = default;

    ZColorRGB operator*(float s) const { return ZColorRGB(r * s, g * s, b * s); }
    ZColorRGB operator/(float s) const
    {
        if (s == 0.0f)
            return ZColorRGB(0.0f, 0.0f, 0.0f);
        const float inv = 1.0f / s;
        return ZColorRGB(r * inv, g * inv, b * inv);
    }
    ZColorRGB operator-() const { return ZColorRGB(-r, -g, -b); }
    ZColorRGB operator+() const { return *this; }
    operator float*() { return &r; }
    operator const float*() const { return &r; }

    ZColorRGB& operator+=(const ZColorRGB& other)
    {
        r += other.r;
        g += other.g;
        b += other.b;
        return *this;
    }
    ZColorRGB& operator-=(const ZColorRGB& other)
    {
        r -= other.r;
        g -= other.g;
        b -= other.b;
        return *this;
    }
    ZColorRGB& operator+=(float s)
    {
        r += s;
        g += s;
        b += s;
        return *this;
    }
    ZColorRGB& operator-=(float s)
    {
        r -= s;
        g -= s;
        b -= s;
        return *this;
    }
    ZColorRGB& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }
    ZColorRGB& operator/=(float s)
    {
        if (s != 0.0f) {
            const float inv = 1.0f / s;
            r *= inv;
            g *= inv;
            b *= inv;
        }
        return *this;
    }

    bool operator==(const ZColorRGB& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const ZColorRGB& other) const { return !(*this == other); }

    // Each channel at or below 0 becomes 0, at or above 1 becomes 1.
    void Clamp()
    {
        r = ClampChannel(r);
        g = ClampChannel(g);
        b = ClampChannel(b);
    }
    // 0xFF000000 | (int)(r*255) << 16 | (int)(g*255) << 8 | (int)(b*255), each product truncated.
    uint32_t ToARGB() const { return 0xFF000000u | (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b); }
    // t * this + (1 - t) * other: t = 1 gives this colour, t = 0 the argument.
    ZColorRGB LinearInterpolate(const ZColorRGB& other, float t) const
    {
        const float u = 1.0f - t;
        return ZColorRGB(t * r + u * other.r, t * g + u * other.g, t * b + u * other.b);
    }

    static float ClampChannel(float value) { return value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value); }
    // The channel times 255, truncated, as the bits of a 32-bit integer (a negative or oversized channel is
    // not masked).
    static uint32_t PackChannel(float value) { return static_cast<uint32_t>(FloatToInt(value * 255.0f)); }
};

static_assert(sizeof(ZColorRGB) == 12);
