#pragma once
// DDSWriter: the bytes of a DDS file (one mip level) in a format the engine's texture reader accepts:
// uncompressed 32-bit A8R8G8B8 with an alpha channel or X8R8G8B8 without one, or opaque DXT1 for large
// pictures (an eighth of the size). Texels are given row by row as A << 24 | R << 16 | G << 8 | B.
// Header-only, shared by the texture generator and the tests.
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

namespace ddswriter {
inline void PutLE32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// texels.size() must be width * height.
inline std::string MakeDDS(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels, bool alpha)
{
    constexpr uint32_t FlagCaps = 0x1, FlagHeight = 0x2, FlagWidth = 0x4, FlagPitch = 0x8, FlagPixelFormat = 0x1000;
    constexpr uint32_t PixelAlphaPixels = 0x1, PixelRGB = 0x40;
    constexpr uint32_t CapsTexture = 0x1000;

    std::string out = "DDS ";
    PutLE32(out, 124);                                                             // header size
    PutLE32(out, FlagCaps | FlagHeight | FlagWidth | FlagPitch | FlagPixelFormat); // flags
    PutLE32(out, height);
    PutLE32(out, width);
    PutLE32(out, width * 4); // pitch
    PutLE32(out, 0);         // depth
    PutLE32(out, 0);         // mip levels: none declared
    for (int i = 0; i < 11; ++i)
        PutLE32(out, 0); // reserved
    PutLE32(out, 32);    // pixel format size
    PutLE32(out, PixelRGB | (alpha ? PixelAlphaPixels : 0));
    PutLE32(out, 0);  // four-character code
    PutLE32(out, 32); // bits per texel
    PutLE32(out, 0x00FF0000);
    PutLE32(out, 0x0000FF00);
    PutLE32(out, 0x000000FF);
    PutLE32(out, alpha ? 0xFF000000u : 0u);
    PutLE32(out, CapsTexture);
    for (int i = 0; i < 4; ++i)
        PutLE32(out, 0); // caps 2 to 4, reserved
    for (uint32_t texel : texels)
        PutLE32(out, alpha ? texel : (texel | 0xFF000000u));
    return out;
}

// The 5-6-5 colour nearest to a texel.
inline uint16_t To565(uint32_t texel)
{
    const uint32_t r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

inline uint32_t From565(uint16_t c)
{
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return (r * 255 + 15) / 31 << 16 | (g * 255 + 31) / 63 << 8 | (b * 255 + 15) / 31;
}

// Opaque DXT1: each 4 x 4 block takes its darkest and brightest texels as end points (four-colour mode)
// and every texel the nearest of the four colours between them. width and height are multiples of 4.
inline std::string MakeDXT1(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels)
{
    constexpr uint32_t FlagCaps = 0x1, FlagHeight = 0x2, FlagWidth = 0x4, FlagPixelFormat = 0x1000,
                       FlagLinearSize = 0x80000;
    constexpr uint32_t PixelFourCC = 0x4, CapsTexture = 0x1000;
    std::string out = "DDS ";
    PutLE32(out, 124);
    PutLE32(out, FlagCaps | FlagHeight | FlagWidth | FlagPixelFormat | FlagLinearSize);
    PutLE32(out, height);
    PutLE32(out, width);
    PutLE32(out, width / 4 * (height / 4) * 8); // linear size
    PutLE32(out, 0);
    PutLE32(out, 0);
    for (int i = 0; i < 11; ++i)
        PutLE32(out, 0);
    PutLE32(out, 32);
    PutLE32(out, PixelFourCC);
    PutLE32(out, 0x31545844); // "DXT1"
    for (int i = 0; i < 5; ++i)
        PutLE32(out, 0);
    PutLE32(out, CapsTexture);
    for (int i = 0; i < 4; ++i)
        PutLE32(out, 0);
    const auto luma = [](uint32_t t) { return ((t >> 16) & 0xFF) * 3 + ((t >> 8) & 0xFF) * 6 + (t & 0xFF); };
    const auto channel = [](uint32_t t, int shift) { return static_cast<int>((t >> shift) & 0xFF); };
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint32_t low = texels[static_cast<size_t>(by) * width + bx], high = low;
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint32_t t = texels[static_cast<size_t>(by + y) * width + bx + x];
                    if (luma(t) < luma(low))
                        low = t;
                    if (luma(t) > luma(high))
                        high = t;
                }
            }
            uint16_t c0 = To565(high), c1 = To565(low);
            if (c0 < c1)
                std::swap(c0, c1);
            uint32_t palette[4] = {From565(c0), From565(c1), 0, 0};
            for (int k = 0; k < 2; ++k) {
                uint32_t mixed = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int a = channel(palette[0], shift), b = channel(palette[1], shift);
                    const int v = k == 0 ? (2 * a + b) / 3 : (a + 2 * b) / 3;
                    mixed |= static_cast<uint32_t>(v) << shift;
                }
                palette[2 + k] = mixed;
            }
            uint32_t indices = 0;
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t t = texels[static_cast<size_t>(by + i / 4) * width + bx + i % 4];
                uint32_t best = 0;
                int bestDistance = 1 << 30;
                for (uint32_t p = 0; p < 4; ++p) {
                    int distance = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const int d = channel(t, shift) - channel(palette[p], shift);
                        distance += d * d;
                    }
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = p;
                    }
                }
                indices |= best << (2 * i);
            }
            out.push_back(static_cast<char>(c0 & 0xFF));
            out.push_back(static_cast<char>(c0 >> 8));
            out.push_back(static_cast<char>(c1 & 0xFF));
            out.push_back(static_cast<char>(c1 >> 8));
            PutLE32(out, indices);
        }
    }
    return out;
}

// A texture of one colour.
inline std::string MakeSolidDDS(uint32_t width, uint32_t height, uint32_t argb, bool alpha)
{
    return MakeDDS(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb), alpha);
}
} // namespace ddswriter
