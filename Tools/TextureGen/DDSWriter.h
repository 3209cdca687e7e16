#pragma once
// DDSWriter: the bytes of an uncompressed 32-bit DDS file (one mip level), the format the engine's texture
// reader accepts: A8R8G8B8 with an alpha channel, or X8R8G8B8 without one. Texels are given row by row as
// A << 24 | R << 16 | G << 8 | B. Header-only, shared by the texture generator and the tests.
#include <cstdint>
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

// A texture of one colour.
inline std::string MakeSolidDDS(uint32_t width, uint32_t height, uint32_t argb, bool alpha)
{
    return MakeDDS(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb), alpha);
}
} // namespace ddswriter
