/*
 * Checks the byte sizes that vertex format bits stand for against the vertex records themselves.
 * The first test feeds single and combined bits to SizeFromFVF; the second holds the record sizes
 * and member offsets to fixed numbers.
 */
#include "render/ZVERTEXDECAL.h"
#include "render/ZVERTEXSKIN.h"
#include "render/ZVERTEXSTD.h"
#include "render/ZVERTEXSTRIP.h"
#include "render/ZVertexUtil.h"
#include "world/ZVERTEXMAP.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {
TEST(ZVertexUtilTest, SizeFromEngineFormatBits)
{
    const struct
    {
        unsigned long format;
        unsigned long bytes;
    } cases[] = {
        {ZVF_MESH, 32},    // 0x45: the mesh vertex
        {ZVF_TERRAIN, 40}, // 0x85: the terrain's stride
        {0x0, 0},
        {0x142, 44}, // the device's strip format read as engine bits: 8 + 12 + 24
        {0x1, 12},
        {0x10, 12},
        {0x20, 8},
        {0x80, 16},
        {0x1000, 56},
        {0x2000, 0}, // bits outside the table count nothing
        {0x1FFF, 5 * 12 + 2 * 8 + 16 + 24 + 32 + 40 + 48 + 56},
        {0xFFFFE000ul, 0},
    };
    // Sizes add up per set bit: 0x85 is 0x80 + 0x4 + 0x1, so 16 + 12 + 12 = 40.
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, ZVertexUtil::SizeFromFVF(c.format)) << std::hex << c.format;
}

TEST(ZVertexUtilTest, VertexRecordsMatchTheirFormats)
{
    EXPECT_EQ(ZVertexUtil::SizeFromFVF(ZVF_MESH), sizeof(ZVERTEXSTD));
    EXPECT_EQ(sizeof(ZVERTEXSTD), sizeof(ZVERTEXDECAL));
    EXPECT_EQ(sizeof(ZVERTEXSTD), sizeof(ZVERTEXMAP));
    EXPECT_EQ(44u, sizeof(ZVERTEXSKIN));
    // This record is 24 bytes, while its format 0x142 read as engine bits gives 44, so SizeFromFVF
    // does not give its stride.
    EXPECT_EQ(24u, sizeof(ZVERTEXSTRIP));
    EXPECT_EQ(12u, offsetof(ZVERTEXSTD, normal));
    EXPECT_EQ(24u, offsetof(ZVERTEXSTD, uv));
    EXPECT_EQ(12u, offsetof(ZVERTEXSTRIP, colour));
    EXPECT_EQ(0x142u, ZVERTEXSTRIP_FVF);
}
} // namespace
