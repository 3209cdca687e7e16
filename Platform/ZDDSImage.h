#pragma once
// ZDDSImage: reads a DDS file held in memory and decodes its top image into 32-bit ARGB pixels.
//
// Accepted: 2D images of 1 to 8192 texels a side, block-compressed DXT1 to DXT5 (DXT2 and DXT4 are read as
// DXT3 and DXT5) and uncompressed RGB(A) of 16, 24 or 32 bits per texel described by channel masks (rows
// unpadded). Cube maps,
// volumes, DX10 headers, luminance and other layouts are refused. Every mip level the header declares must
// be present in the data; only the top level is decoded.
//
// Alpha: DXT2 to DXT5 always have it; uncompressed images when the header flags alpha with a non-zero mask;
// DXT1 when the header flags alpha or a block of the top level uses its transparent texel.
#include "D3D9Types.h"
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZAVEX_API ZDDSImage
{
public:
    // Size of the fixed header: the magic "DDS " and the 124-byte header record.
    static constexpr size_t HeaderSize = 128;
    static constexpr uint32_t MaxSide = 8192;

    // Parses the header and decodes the top level into GetPixels. On failure returns false, leaves the image
    // empty and keeps a short reason in GetError.
    bool Decode(const void* data, size_t size);
    // Parses and checks the header (and, for DXT1, whether the top level uses its transparent texel) without
    // decoding, for a caller that decodes into memory of its own with DecodeTo: the sizes, format and alpha
    // are known once it returns true. The data must stay as it is until DecodeTo.
    bool ReadHeader(const void* data, size_t size);
    // After ReadHeader: the top level's texels (as GetPixels holds them) into out, rows pitch texels apart.
    void DecodeTo(uint32_t* out, size_t pitch) const;

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    // Mip levels the file holds (1 when it declares none).
    uint32_t GetMipLevels() const { return m_MipLevels; }
    bool HasAlpha() const { return m_HasAlpha; }
    // The stored layout: D3DFMT_DXT1 to D3DFMT_DXT5, one of the 16-bit formats, R8G8B8,
    // A8R8G8B8 or X8R8G8B8
    // (D3DFMT_UNKNOWN for other channel masks of those sizes).
    D3DFORMAT GetSourceFormat() const { return m_SourceFormat; }
    // Width x height texels, row by row, each A << 24 | R << 16 | G << 8 | B (alpha 255 without alpha).
    const std::vector<uint32_t>& GetPixels() const { return m_Pixels; }
    const std::string& GetError() const { return m_Error; }

private:
    bool Fail(const char* reason);

    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_MipLevels = 0;
    bool m_HasAlpha = false;
    D3DFORMAT m_SourceFormat = D3DFMT_UNKNOWN;
    std::vector<uint32_t> m_Pixels;
    std::string m_Error;
    // What DecodeTo reads, set by ReadHeader: the top level's bytes, its block or texel size and the
    // channel masks of an uncompressed image (red, green, blue, alpha; alpha 0 when unused).
    const uint8_t* m_Top = nullptr;
    uint32_t m_BlockBytes = 0;
    uint32_t m_TexelBytes = 0;
    uint32_t m_Masks[4] = {};
};
