/*
 * Checks a DDS file held in memory and turns its top level into 32-bit ARGB texels. ReadHeader
 * validates every header field and the data length before it stores anything, then leaves a
 * pointer into the caller's bytes along with the block or texel size and the masks. DecodeTo works
 * from that state without further bounds checks, so it relies on ReadHeader having succeeded and
 * on the bytes still being there. Decode runs both steps into the image's own vector and then
 * drops the pointer. Every refusal goes through Fail, which empties the image.
 */
#include "ZDDSImage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {
// Header flags and fields (offsets from the start of the file).
constexpr uint32_t HeaderRecordSize = 124;
constexpr uint32_t PixelFormatSize = 32;
constexpr uint32_t FlagMipMapCount = 0x20000;
constexpr uint32_t PixelAlphaPixels = 0x1;
constexpr uint32_t PixelFourCC = 0x4;
constexpr uint32_t PixelRGB = 0x40;
constexpr uint32_t Caps2CubeMap = 0x200;
constexpr uint32_t Caps2Volume = 0x200000;

// Assembles the value byte by byte, low byte first, so the result doesn't depend on the host's
// byte order and p needs no alignment.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// 5:6:5 colour to 8-bit channels.
void Expand565(uint16_t c, uint32_t rgb[3])
{
    // The top bits are repeated in the freed low bits so that full scale stays full scale: red 31
    // gives 248 | 7 = 255, red 16 gives 128 | 4 = 132. Green has 6 bits and so shifts by 2 and 4.
    const uint32_t r = (c >> 11) & 31;
    const uint32_t g = (c >> 5) & 63;
    const uint32_t b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// Decodes the colour half of a DXT block into 16 texels. threeColourMode allows DXT1's transparent texel;
// returns true when a texel used it.
bool DecodeColourBlock(const uint8_t* block, bool threeColourMode, uint32_t out[16])
{
    const uint16_t c0 = ReadU16(block);
    const uint16_t c1 = ReadU16(block + 2);
    uint32_t p[4][3];
    Expand565(c0, p[0]);
    Expand565(c1, p[1]);
    uint32_t palette[4];
    palette[0] = Argb(255, p[0][0], p[0][1], p[0][2]);
    palette[1] = Argb(255, p[1][0], p[1][1], p[1][2]);
    // The order of the two raw 16-bit colours selects the palette, so they are compared before
    // expansion. With threeColourMode false the order is ignored and index 3 is an opaque blend.
    const bool fourColours = !threeColourMode || c0 > c1;
    if (fourColours) {
        palette[2] = Argb(255, (2 * p[0][0] + p[1][0]) / 3, (2 * p[0][1] + p[1][1]) / 3, (2 * p[0][2] + p[1][2]) / 3);
        palette[3] = Argb(255, (p[0][0] + 2 * p[1][0]) / 3, (p[0][1] + 2 * p[1][1]) / 3, (p[0][2] + 2 * p[1][2]) / 3);
    } else {
        palette[2] = Argb(255, (p[0][0] + p[1][0]) / 2, (p[0][1] + p[1][1]) / 2, (p[0][2] + p[1][2]) / 2);
        // Index 3 is transparent black here: alpha and all three colours are 0.
        palette[3] = 0;
    }
    const uint32_t indices = ReadU32(block + 4);
    bool transparent = false;
    for (int i = 0; i < 16; ++i) {
        // Two bits a texel, texel 0 in the lowest pair, running row by row through the 4x4 block;
        // texel 5 (second row, second column) sits in bits 10 and 11.
        const uint32_t index = (indices >> (2 * i)) & 3;
        out[i] = palette[index];
        transparent = transparent || (!fourColours && index == 3);
    }
    return transparent;
}

// DXT3: sixteen 4-bit alphas, texel 0 in the low nibble of the first byte.
void ApplyExplicitAlpha(const uint8_t* block, uint32_t texels[16])
{
    for (int i = 0; i < 16; ++i) {
        // Even texels take the low nibble of their byte and odd ones the high nibble. Multiplying
        // by 17 spreads 0 to 15 over 0 to 255 exactly: 8 gives 136, 15 gives 255.
        const uint32_t nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
        texels[i] = (texels[i] & 0x00FFFFFF) | ((nibble * 17) << 24);
    }
}

// DXT5: two reference alphas and sixteen 3-bit indices.
void ApplyInterpolatedAlpha(const uint8_t* block, uint32_t texels[16])
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint32_t alpha[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // With a0 > a1 six steps lie between the references: for 255 and 0, alpha[2] is 6 * 255 / 7 =
    // 218. Otherwise there are only four, and entries 6 and 7 are the fixed values 0 and 255: for
    // 0 and 255, alpha[2] is 255 / 5 = 51.
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i <= 4; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // The sixteen 3-bit indices fill 48 bits and cross byte boundaries, so all six bytes are
    // gathered, low byte first, before any index is taken.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i] = (texels[i] & 0x00FFFFFF) | (alpha[(bits >> (3 * i)) & 7] << 24);
}

// One channel of an uncompressed texel scaled to 8 bits; fallback when the mask is empty.
uint32_t Channel(uint32_t texel, uint32_t mask, uint32_t fallback)
{
    // Also keeps the code below from dividing by zero, and countr_zero from giving a shift of 32.
    if (mask == 0)
        return fallback;
    const int shift = std::countr_zero(mask);
    // The mask moved down to bit 0 is the channel's largest value. Adding max / 2 rounds to
    // nearest: mask 0x7C00 has max 31, so a value of 16 becomes (4080 + 15) / 31 = 132. The sums
    // are 64-bit because a wide mask times 255 would overflow 32 bits.
    const uint64_t max = static_cast<uint64_t>(mask) >> shift;
    const uint64_t value = (static_cast<uint64_t>(texel) & mask) >> shift;
    return static_cast<uint32_t>((value * 255 + max / 2) / max);
}

// Names the layout for GetSourceFormat only. Uncompressed texels are decoded from the masks, so a
// D3DFMT_UNKNOWN result still decodes.
D3DFORMAT ClassifyUncompressed(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if (bits == 32 && r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF)
        return a == 0xFF000000 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (bits == 24 && r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF && a == 0)
        return D3DFMT_R8G8B8;
    if (bits == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0)
        return D3DFMT_R5G6B5;
    if (bits == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F)
        return a == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    if (bits == 16 && r == 0x0F00 && g == 0x00F0 && b == 0x000F && a == 0xF000)
        return D3DFMT_A4R4G4B4;
    return D3DFMT_UNKNOWN;
}
} // namespace

// Returns false so that callers can write return Fail(...). Clearing m_Top makes a later DecodeTo
// do nothing; the block size, texel size and masks may keep old values because they are read only
// when m_Top is set.
bool ZDDSImage::Fail(const char* reason)
{
    m_Width = m_Height = m_MipLevels = 0;
    m_HasAlpha = false;
    m_SourceFormat = D3DFMT_UNKNOWN;
    m_Pixels.clear();
    m_Top = nullptr;
    m_Error = reason;
    return false;
}

bool ZDDSImage::ReadHeader(const void* data, size_t size)
{
    // Forgets the previous image's pixels and pointer first, so after a header-only read GetPixels
    // is empty rather than showing an older picture.
    m_Error.clear();
    m_Pixels.clear();
    m_Top = nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The size test comes before any field is read, and it also keeps size - HeaderSize further
    // down from wrapping.
    if (!bytes || size < HeaderSize)
        return Fail("DDS data shorter than its header");
    if (std::memcmp(bytes, "DDS ", 4) != 0)
        return Fail("not a DDS file");
    if (ReadU32(bytes + 4) != HeaderRecordSize || ReadU32(bytes + 76) != PixelFormatSize)
        return Fail("bad DDS header size");

    // Offsets count from the start of the file, so they include the 4-byte magic.
    const uint32_t flags = ReadU32(bytes + 8);
    const uint32_t height = ReadU32(bytes + 12);
    const uint32_t width = ReadU32(bytes + 16);
    const uint32_t declaredMips = ReadU32(bytes + 28);
    const uint32_t pixelFlags = ReadU32(bytes + 80);
    const uint32_t fourCC = ReadU32(bytes + 84);
    const uint32_t bitCount = ReadU32(bytes + 88);
    const uint32_t rMask = ReadU32(bytes + 92);
    const uint32_t gMask = ReadU32(bytes + 96);
    const uint32_t bMask = ReadU32(bytes + 100);
    const uint32_t aMask = ReadU32(bytes + 104);
    const uint32_t caps2 = ReadU32(bytes + 112);

    // The MaxSide limit also bounds the work and memory below: the top level is at most 8192 *
    // 8192 texels, 256 MiB once decoded.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        return Fail("DDS image size out of range");
    if (caps2 & (Caps2CubeMap | Caps2Volume))
        return Fail("DDS cube maps and volumes are not supported");

    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t blockBytes = 0; // compressed formats
    uint32_t texelBytes = 0; // uncompressed formats
    bool alpha = false;
    // The four-character code wins when a header sets both flags.
    if (pixelFlags & PixelFourCC) {
        switch (fourCC) {
        case ZD3DFourCC('D', 'X', 'T', '1'):
            format = D3DFMT_DXT1;
            blockBytes = 8;
            alpha = (pixelFlags & PixelAlphaPixels) != 0;
            break;
        case ZD3DFourCC('D', 'X', 'T', '2'):
        case ZD3DFourCC('D', 'X', 'T', '3'):
        case ZD3DFourCC('D', 'X', 'T', '4'):
        case ZD3DFourCC('D', 'X', 'T', '5'):
            // The D3DFMT_DXT values are the four-character codes themselves, so the cast needs no
            // table.
            format = static_cast<D3DFORMAT>(fourCC);
            blockBytes = 16;
            alpha = true;
            break;
        default:
            return Fail("unsupported DDS four-character code");
        }
    } else if (pixelFlags & PixelRGB) {
        if (bitCount != 16 && bitCount != 24 && bitCount != 32)
            return Fail("unsupported DDS bit count");
        // 32-bit texels are left out because any mask fits them and shifting a 32-bit value by 32
        // is undefined.
        if (bitCount < 32 && ((rMask | gMask | bMask | aMask) >> bitCount) != 0)
            return Fail("DDS channel mask wider than the texel");
        texelBytes = bitCount / 8;
        alpha = (pixelFlags & PixelAlphaPixels) != 0 && aMask != 0;
        // An alpha mask without the alpha flag is passed as 0, so a 32-bit image with the usual
        // colour masks is then reported as X8R8G8B8.
        format = ClassifyUncompressed(bitCount, rMask, gMask, bMask, alpha ? aMask : 0);
    } else {
        return Fail("unsupported DDS pixel format");
    }

    // Levels the file holds, and the bytes they need.
    uint32_t fullChain = 1;
    // Halves both sides down to 1x1, holding the shorter at 1: 8x2, 4x1, 2x1, 1x1 makes 4 levels.
    for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++fullChain;
    uint32_t levels = 1;
    if ((flags & FlagMipMapCount) && declaredMips > 1) {
        if (declaredMips > fullChain)
            return Fail("DDS declares more mip levels than its size allows");
        levels = declaredMips;
    }
    // Compressed sides round up to whole 4x4 blocks: a 5x5 DXT1 level takes 2 * 2 * 8 = 32 bytes,
    // and a 1x1 level still takes a full block.
    const auto levelBytes = [&](uint32_t w, uint32_t h) -> uint64_t {
        if (blockBytes)
            return static_cast<uint64_t>(std::max(1u, (w + 3) / 4)) * std::max(1u, (h + 3) / 4) * blockBytes;
        return static_cast<uint64_t>(w) * h * texelBytes;
    };
    uint64_t needed = 0;
    for (uint32_t i = 0, w = width, h = height; i < levels; ++i, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        needed += levelBytes(w, h);
    // This check is what lets the alpha scan below and DecodeTo index the top level without
    // testing the length again.
    if (needed > size - HeaderSize)
        return Fail("DDS data truncated");

    const uint8_t* top = bytes + HeaderSize;
    // DXT1 has alpha when a block of the top level uses its transparent texel: colours in three-colour order
    // (c0 <= c1) and an index of 3.
    if (format == D3DFMT_DXT1 && !alpha) {
        const size_t blocks = static_cast<size_t>(levelBytes(width, height) / blockBytes);
        for (size_t i = 0; i < blocks && !alpha; ++i) {
            const uint8_t* block = top + i * blockBytes;
            if (ReadU16(block) > ReadU16(block + 2))
                continue;
            const uint32_t indices = ReadU32(block + 4);
            // A 2-bit index is 3 exactly when both of its bits are set.
            alpha = (indices & (indices >> 1) & 0x55555555u) != 0;
        }
    }

    // Members are set only once every check has passed. m_Top points into the caller's data and
    // owns nothing.
    m_Width = width;
    m_Height = height;
    m_MipLevels = levels;
    m_HasAlpha = alpha;
    m_SourceFormat = format;
    m_Top = top;
    m_BlockBytes = blockBytes;
    m_TexelBytes = texelBytes;
    m_Masks[0] = rMask;
    m_Masks[1] = gMask;
    m_Masks[2] = bMask;
    // A zero mask makes Channel fall back to 255, so images without alpha come out opaque.
    m_Masks[3] = alpha ? aMask : 0;
    return true;
}

void ZDDSImage::DecodeTo(uint32_t* out, size_t pitch) const
{
    if (!m_Top || !out)
        return;
    const uint32_t width = m_Width;
    const uint32_t height = m_Height;
    const uint8_t* src = m_Top;
    if (m_BlockBytes) {
        const uint32_t blocksWide = std::max(1u, (width + 3) / 4);
        const uint32_t blocksHigh = std::max(1u, (height + 3) / 4);
        const D3DFORMAT format = m_SourceFormat;
        for (uint32_t by = 0; by < blocksHigh; ++by) {
            // Blocks at the bottom and right edges may overhang the image, and only the part
            // inside is written: with height 5 the second block row gives min(4, 5 - 4) = 1 row.
            const uint32_t rows = std::min(4u, height - by * 4);
            for (uint32_t bx = 0; bx < blocksWide; ++bx) {
                const uint8_t* block = src + (static_cast<size_t>(by) * blocksWide + bx) * m_BlockBytes;
                uint32_t texels[16];
                if (format == D3DFMT_DXT1) {
                    DecodeColourBlock(block, true, texels);
                } else {
                    // A 16-byte block holds its alpha in the first 8 bytes and its colours in the
                    // last 8. Colours go first because the alpha functions replace the top byte of
                    // texels already decoded.
                    DecodeColourBlock(block + 8, false, texels);
                    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3)
                        ApplyExplicitAlpha(block, texels);
                    else
                        ApplyInterpolatedAlpha(block, texels);
                }
                const uint32_t columns = std::min(4u, width - bx * 4);
                for (uint32_t ty = 0; ty < rows; ++ty) {
                    // pitch counts texels, not bytes, and must be at least the width or rows would
                    // overlap.
                    uint32_t* row = out + (static_cast<size_t>(by) * 4 + ty) * pitch + bx * 4;
                    for (uint32_t tx = 0; tx < columns; ++tx)
                        row[tx] = texels[ty * 4 + tx];
                }
            }
        }
        return;
    }
    // 32-bit texels with the channels where A8R8G8B8 has them are already what the pixels hold (alpha 255
    // without alpha): no channel needs scaling.
    if (m_TexelBytes == 4 && m_Masks[0] == 0x00FF0000 && m_Masks[1] == 0x0000FF00 && m_Masks[2] == 0x000000FF &&
        (m_Masks[3] == 0xFF000000 || m_Masks[3] == 0)) {
        // ORed into each texel, this forces alpha to 255 when the image has none, whatever the
        // unused byte holds.
        const uint32_t opaque = m_Masks[3] ? 0 : 0xFF000000;
        for (uint32_t y = 0; y < height; ++y) {
            uint32_t* row = out + static_cast<size_t>(y) * pitch;
            const uint8_t* t = src + static_cast<size_t>(y) * width * 4;
            for (uint32_t x = 0; x < width; ++x, t += 4)
                row[x] = ReadU32(t) | opaque;
        }
        return;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = out + static_cast<size_t>(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* t = src + (static_cast<size_t>(y) * width + x) * m_TexelBytes;
            uint32_t texel = 0;
            switch (m_TexelBytes) {
            case 4:
                texel = ReadU32(t);
                break;
            case 3:
                // Three bytes, low byte first, read singly so that the last texel doesn't touch a
                // byte past the data.
                texel = ReadU16(t) | (static_cast<uint32_t>(t[2]) << 16);
                break;
            default:
                texel = ReadU16(t);
                break;
            }
            row[x] = Argb(Channel(texel, m_Masks[3], 255), Channel(texel, m_Masks[0], 0), Channel(texel, m_Masks[1], 0),
                          Channel(texel, m_Masks[2], 0));
        }
    }
}

bool ZDDSImage::Decode(const void* data, size_t size)
{
    if (!ReadHeader(data, size))
        return false;
    try {
        m_Pixels.resize(static_cast<size_t>(m_Width) * m_Height);
    } catch (const std::bad_alloc&) {
        // Fail also discards the header results, so sizes and pixels stay consistent after a
        // failed allocation.
        return Fail("out of memory decoding DDS");
    }
    DecodeTo(m_Pixels.data(), m_Width);
    // The caller may free its data after Decode, so the pointer must not outlive this call;
    // DecodeTo does nothing from here on.
    m_Top = nullptr;
    return true;
}
