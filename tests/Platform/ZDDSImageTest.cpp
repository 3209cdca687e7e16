/*
 * Checks the decoding of DDS images to 32-bit texels with alpha in the top byte, and the making of
 * textures from them. The helpers build small files in memory, a 128-byte header followed by a
 * payload, so each test controls every field and the exact length. Decode is then run on the
 * bytes, and the texels, source format and alpha flag are compared with values worked out by hand.
 * Damaged or unsupported files must fail with an error text and no texels. The last test takes the
 * same kind of bytes through the D3DX functions to a texture on the recording device.
 */
#include "D3DX9Texture.h"
#include "IDirect3DTexture9.h"
#include "ZD3DRecordingDevice.h"
#include "ZDDSImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
constexpr uint32_t AlphaPixels = 0x1;
constexpr uint32_t FourCC = 0x4;
constexpr uint32_t RGB = 0x40;

// The bits of one texel and the place of each channel in it. Compressed files pass an empty set,
// which leaves all of them zero.
struct Masks
{
    uint32_t bits, r, g, b, a;
};

// Writes the lowest byte first, as DDS stores its numbers: 124 becomes 7C 00 00 00. It overwrites
// four bytes that must already exist and does not grow the vector.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A DDS file: header fields as given, then the payload bytes.
std::vector<uint8_t> MakeDDS(uint32_t width, uint32_t height, uint32_t pixelFlags, uint32_t fourCC, Masks masks,
                             const std::vector<uint8_t>& payload, uint32_t mips = 0, uint32_t caps2 = 0)
{
    // Four bytes of magic and 124 of header. Fields not set below stay zero.
    std::vector<uint8_t> file(128, 0);
    // Copies four characters, without the string's terminating null.
    std::memcpy(file.data(), "DDS ", 4);
    Put32(file, 4, 124);
    // The 0x20000 bit is added only when a level count is given.
    Put32(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (mips ? 0x20000 : 0));
    // Height is stored before width, the reverse of the parameter order.
    Put32(file, 12, height);
    Put32(file, 16, width);
    Put32(file, 28, mips);
    // The pixel format is a block of its own, 32 bytes from offset 76 to 107, and starts with its
    // size.
    Put32(file, 76, 32);
    Put32(file, 80, pixelFlags);
    Put32(file, 84, fourCC);
    Put32(file, 88, masks.bits);
    Put32(file, 92, masks.r);
    Put32(file, 96, masks.g);
    Put32(file, 100, masks.b);
    Put32(file, 104, masks.a);
    Put32(file, 112, caps2);
    // The payload is not checked against the dimensions, which lets the tests build files that are
    // too short.
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// Eight bytes: two 16-bit colours, then two bits for each of 16 texels, with texel 0 in the lowest
// bits. The order of the colours picks the mode: c0 greater than c1 gives four colours, otherwise
// three and a transparent entry.
std::vector<uint8_t> Dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {uint8_t(c0),           uint8_t(c0 >> 8),       uint8_t(c1),           uint8_t(c1 >> 8), uint8_t(indices),
            uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

// Keeps the low bytesEach bytes of each value, lowest first: 0xF800 with two bytes becomes 00 F8.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> values, int bytesEach)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int i = 0; i < bytesEach; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

const uint32_t DXT1 = ZD3DFourCC('D', 'X', 'T', '1');
const uint32_t DXT5 = ZD3DFourCC('D', 'X', 'T', '5');

// The index bits 11 10 01 00 are read from the right, so texels 0 to 3 take entries 0 to 3.
TEST(DDSImageTest, Dxt1FourColourBlockHasNoAlpha)
{
    // Red over blue, texels 0-3 use palette entries 0-3, the rest entry 0.
    const std::vector<uint8_t> file = MakeDDS(4, 4, FourCC, DXT1, {}, Dxt1Block(0xF800, 0x001F, 0b11100100));
    ZDDSImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size())) << image.GetError();
    EXPECT_EQ(4u, image.GetWidth());
    EXPECT_EQ(D3DFMT_DXT1, image.GetSourceFormat());
    EXPECT_FALSE(image.HasAlpha());
    const std::vector<uint32_t>& p = image.GetPixels();
    ASSERT_EQ(16u, p.size());
    // The five-bit maximum 31 must widen to 255, not to 248.
    EXPECT_EQ(0xFFFF0000u, p[0]);
    EXPECT_EQ(0xFF0000FFu, p[1]);
    // 255 * 2 / 3 = 170 or AA of red, and 255 / 3 = 85 or 55 of blue.
    EXPECT_EQ(0xFFAA0055u, p[2]); // two thirds red
    EXPECT_EQ(0xFF5500AAu, p[3]);
    EXPECT_EQ(0xFFFF0000u, p[15]);
}

// Two bits a texel put texel 1 at bit 2 and texel 5 at bit 10. Entry 2 is the mean of both colours
// and entry 3 the transparent one.
TEST(DDSImageTest, Dxt1TransparentTexelGivesAlpha)
{
    // Blue before red selects the three-colour block; texel 5 uses the transparent entry.
    const std::vector<uint8_t> file =
        MakeDDS(4, 4, FourCC, DXT1, {}, Dxt1Block(0x001F, 0xF800, (3u << 10) | (2u << 2)));
    ZDDSImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size()));
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(0xFF0000FFu, image.GetPixels()[0]);
    // 255 / 2 is cut to 127, or 7F, in both channels.
    EXPECT_EQ(0xFF7F007Fu, image.GetPixels()[1]); // the half-way entry
    // The colour is zero as well, not only the alpha.
    EXPECT_EQ(0x00000000u, image.GetPixels()[5]);
}

// Six texels round up to two blocks, and each block still stores 4x4 texels, so the columns past 6
// and the rows past 2 must be dropped rather than spill into the next row.
TEST(DDSImageTest, BlocksAreClippedToTheImage)
{
    // 6 by 2: two blocks across, the second one green.
    std::vector<uint8_t> payload = Dxt1Block(0xF800, 0, 0);
    const std::vector<uint8_t> second = Dxt1Block(0x07E0, 0, 0);
    payload.insert(payload.end(), second.begin(), second.end());
    const std::vector<uint8_t> file = MakeDDS(6, 2, FourCC, DXT1, {}, payload);
    ZDDSImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size()));
    ASSERT_EQ(12u, image.GetPixels().size());
    // Texel 3 is the last of the first block in the top row, and texel 4 the first of the second
    // block.
    EXPECT_EQ(0xFFFF0000u, image.GetPixels()[3]);
    EXPECT_EQ(0xFF00FF00u, image.GetPixels()[4]);
    // Row 1, column 5: the image's last texel, which shows that rows are 6 apart and not 8.
    EXPECT_EQ(0xFF00FF00u, image.GetPixels()[11]);
}

TEST(DDSImageTest, Dxt5InterpolatesAlpha)
{
    // Alphas 255 and 0; texels 0-3 use alpha entries 0, 1, 2 and 7.
    const uint32_t alphaBits = 0 | (1u << 3) | (2u << 6) | (7u << 9);
    // Two alpha end points, then three bits for each texel. The four indices set here fit into the
    // first two bytes, 88 0E, and the other texels use entry 0.
    std::vector<uint8_t> payload = {255, 0, uint8_t(alphaBits), uint8_t(alphaBits >> 8), 0, 0, 0, 0};
    // Every texel takes the white end point, so only alpha differs between them.
    const std::vector<uint8_t> colour = Dxt1Block(0xFFFF, 0x0000, 0);
    payload.insert(payload.end(), colour.begin(), colour.end());
    const std::vector<uint8_t> file = MakeDDS(4, 4, FourCC, DXT5, {}, payload);
    ZDDSImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size())) << image.GetError();
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(D3DFMT_DXT5, image.GetSourceFormat());
    EXPECT_EQ(0xFFFFFFFFu, image.GetPixels()[0]);
    EXPECT_EQ(0x00FFFFFFu, image.GetPixels()[1]);
    // 1530 / 7 is cut to 218, or DA; the entry below is 36, or 24.
    EXPECT_EQ(0xDAFFFFFFu, image.GetPixels()[2]); // (6 * 255) / 7
    EXPECT_EQ(0x24FFFFFFu, image.GetPixels()[3]); // 255 / 7
}

TEST(DDSImageTest, UncompressedFormatsDecodeByTheirMasks)
{
    // One two-texel image a case: how it is stored, and the format, alpha flag and texels expected
    // from it.
    struct Case
    {
        const char* name;
        uint32_t flags;
        Masks masks;
        std::vector<uint8_t> payload;
        D3DFORMAT format;
        bool alpha;
        uint32_t first, second;
    };
    // Narrow channels widen to the full range: in 0x8F0F the alpha 8 becomes 88 and each F becomes
    // FF. Without an alpha mask the texel is opaque, so the 12 in 0x12345678 gives way to FF. A
    // layout reported as D3DFMT_UNKNOWN still decodes by its masks: 0x80332211 has red lowest and
    // becomes 0x80112233.
    const Case cases[] = {
        {"A8R8G8B8",
         RGB | AlphaPixels,
         {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
         Words({0x80FF0000, 0xFF00FF00}, 4),
         D3DFMT_A8R8G8B8,
         true,
         0x80FF0000,
         0xFF00FF00},
        {"X8R8G8B8",
         RGB,
         {32, 0xFF0000, 0xFF00, 0xFF, 0},
         Words({0x12345678, 0}, 4),
         D3DFMT_X8R8G8B8,
         false,
         0xFF345678,
         0xFF000000},
        {"A8B8G8R8",
         RGB | AlphaPixels,
         {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
         Words({0x80332211, 0}, 4),
         D3DFMT_UNKNOWN,
         true,
         0x80112233,
         0},
        // As ImageMagick writes opaque images: three bytes a texel, blue first, rows unpadded.
        {"R8G8B8",
         RGB,
         {24, 0xFF0000, 0xFF00, 0xFF, 0},
         {0x56, 0x34, 0x12, 0x00, 0xFF, 0x00},
         D3DFMT_R8G8B8,
         false,
         0xFF123456,
         0xFF00FF00},
        {"R5G6B5",
         RGB,
         {16, 0xF800, 0x07E0, 0x001F, 0},
         Words({0xF800, 0x07E0}, 2),
         D3DFMT_R5G6B5,
         false,
         0xFFFF0000,
         0xFF00FF00},
        {"A4R4G4B4",
         RGB | AlphaPixels,
         {16, 0x0F00, 0x00F0, 0x000F, 0xF000},
         Words({0x8F0F, 0xF0F0}, 2),
         D3DFMT_A4R4G4B4,
         true,
         0x88FF00FF,
         0xFF00FF00},
        {"A1R5G5B5",
         RGB | AlphaPixels,
         {16, 0x7C00, 0x03E0, 0x001F, 0x8000},
         Words({0x7C00, 0x801F}, 2),
         D3DFMT_A1R5G5B5,
         true,
         0x00FF0000,
         0xFF0000FF},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = MakeDDS(2, 1, c.flags, 0, c.masks, c.payload);
        ZDDSImage image;
        // Fatal, because the texel checks below would index an empty vector after a failure.
        ASSERT_TRUE(image.Decode(file.data(), file.size())) << c.name << ": " << image.GetError();
        EXPECT_EQ(c.format, image.GetSourceFormat()) << c.name;
        EXPECT_EQ(c.alpha, image.HasAlpha()) << c.name;
        EXPECT_EQ(c.first, image.GetPixels()[0]) << c.name;
        EXPECT_EQ(c.second, image.GetPixels()[1]) << c.name;
    }
}

TEST(DDSImageTest, RefusesTruncatedAndUnsupportedFiles)
{
    const Masks rgb32 = {32, 0xFF0000, 0xFF00, 0xFF, 0};
    // Complete apart from its first byte, so only the magic can be the reason for the refusal.
    std::vector<uint8_t> badMagic = MakeDDS(4, 4, FourCC, DXT1, {}, Dxt1Block(0, 0, 0));
    badMagic[0] = 'X';
    const std::vector<uint8_t> header = MakeDDS(4, 4, FourCC, DXT1, {}, {});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
    };
    // Each cut case is one byte short: 7 of 8 for a DXT1 block, 15 of 16 for 32-bit texels, 11 of
    // 12 for 24-bit ones. Three levels need 24 bytes and get 8. Four levels are refused despite
    // ample data, since 4x4 reaches 1x1 after three. The cube map brings six faces of 8 bytes, so
    // its length is not what fails.
    const Case cases[] = {
        {"short header", std::vector<uint8_t>(header.begin(), header.begin() + 100)},
        {"bad magic", badMagic},
        {"DXT1 block cut", MakeDDS(4, 4, FourCC, DXT1, {}, std::vector<uint8_t>(7, 0))},
        {"32-bit row cut", MakeDDS(2, 2, RGB, 0, rgb32, std::vector<uint8_t>(15, 0))},
        {"missing mip levels", MakeDDS(4, 4, FourCC, DXT1, {}, Dxt1Block(0, 0, 0), 3)},
        {"more mips than sizes", MakeDDS(4, 4, FourCC, DXT1, {}, std::vector<uint8_t>(64, 0), 4)},
        {"zero width", MakeDDS(0, 4, FourCC, DXT1, {}, Dxt1Block(0, 0, 0))},
        {"huge size", MakeDDS(100000, 100000, FourCC, DXT1, {}, Dxt1Block(0, 0, 0))},
        {"cube map", MakeDDS(4, 4, FourCC, DXT1, {}, std::vector<uint8_t>(48, 0), 0, 0x200)},
        {"other code", MakeDDS(4, 4, FourCC, ZD3DFourCC('A', 'T', 'I', '2'), {}, std::vector<uint8_t>(16, 0))},
        {"24-bit row cut", MakeDDS(2, 2, RGB, 0, {24, 0xFF0000, 0xFF00, 0xFF, 0}, std::vector<uint8_t>(11, 0))},
        {"24-bit mask too wide", MakeDDS(1, 1, RGB, 0, {24, 0xFF000000, 0xFF00, 0xFF, 0}, std::vector<uint8_t>(3, 0))},
        {"8-bit", MakeDDS(1, 1, RGB, 0, {8, 0xE0, 0x1C, 0x03, 0}, std::vector<uint8_t>(1, 0))},
    };
    for (const Case& c : cases) {
        ZDDSImage image;
        EXPECT_FALSE(image.Decode(c.file.data(), c.file.size())) << c.name;
        EXPECT_FALSE(image.GetError().empty()) << c.name;
        // A failed decode must not leave partly decoded texels behind.
        EXPECT_TRUE(image.GetPixels().empty()) << c.name;
    }

    // A complete chain of three levels (4x4, 2x2, 1x1: a block each) is accepted.
    ZDDSImage image;
    // Levels smaller than a block still take a whole one, so 3 * 8 = 24 bytes.
    const std::vector<uint8_t> chain = MakeDDS(4, 4, FourCC, DXT1, {}, std::vector<uint8_t>(24, 0), 3);
    EXPECT_TRUE(image.Decode(chain.data(), chain.size())) << image.GetError();
    EXPECT_EQ(3u, image.GetMipLevels());
}

TEST(DDSTextureTest, CreatesA32BitTextureOnTheDevice)
{
    ZD3DRecordingDevice* device = ZD3DRecordingDevice::Create(64, 64);
    // The three-colour mode again, with texel 5 transparent and the others blue.
    const std::vector<uint8_t> file = MakeDDS(4, 4, FourCC, DXT1, {}, Dxt1Block(0x001F, 0xF800, 3u << 10));
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                          device, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture));
    EXPECT_EQ(D3DFMT_DXT1, info.Format);
    EXPECT_EQ(4u, info.Width);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format); // the transparent texel makes it an alpha texture
    uint32_t texel;
    // Texel 5 is row 1, column 1. With four texels of four bytes a row it starts at byte 16 + 4 =
    // 20.
    std::memcpy(&texel, texture->GetLevelData(0) + 4 * 5, 4);
    EXPECT_EQ(0u, texel);
    std::memcpy(&texel, texture->GetLevelData(0), 4);
    EXPECT_EQ(0xFF0000FFu, texel);
    // The caller holds the only reference, so one release frees the texture.
    EXPECT_EQ(0u, texture->Release());

    // A colour key turns the matching texels transparent.
    const std::vector<uint8_t> opaque = MakeDDS(1, 1, RGB, 0, {32, 0xFF0000, 0xFF00, 0xFF, 0}, Words({0x00FF00FF}, 4));
    // The key is compared with the decoded texel: 0x00FF00FF has no alpha mask, decodes to
    // 0xFFFF00FF and so equals the key.
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                          device, opaque.data(), UINT(opaque.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xFFFF00FF, nullptr, nullptr, &texture));
    std::memcpy(&texel, texture->GetLevelData(0), 4);
    EXPECT_EQ(0u, texel);
    // The source has no alpha, but the keyed texel needs it, so the texture gets an alpha format.
    EXPECT_EQ(D3DFMT_A8R8G8B8, texture->GetFormat());
    texture->Release();

    // Truncated data makes no texture.
    device->ClearRecords();
    // Leaves out the last byte, so 7 of the block's 8 remain.
    EXPECT_EQ(E_FAIL, D3DXCreateTextureFromFileInMemoryEx(
                          device, file.data(), UINT(file.size() - 1), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
    // The pointer still held the address of the released texture, so null shows that a failure
    // clears it.
    EXPECT_EQ(nullptr, texture);
    // The refused data has added no call to the device's list.
    EXPECT_TRUE(device->GetCalls().empty());
    EXPECT_EQ(E_FAIL, D3DXCreateTextureFromFileA(device, "/no/such/folder/grass.dds", &texture));
    EXPECT_EQ(nullptr, texture);
    // There is no fixture here, so the test releases the device itself, after the textures made on
    // it.
    device->Release();
}
} // namespace
