/*
 * Checks the textured quads that are stretched between two points and turned to the eye, from
 * their corner positions to the device calls that draw them. A strip is filled in a fixed
 * sequence: Begin locks a range of its buffers, AddQuad writes into that range until it is full,
 * and End unlocks, sets the states for the chosen style and draws everything in one call. A
 * recording device keeps the calls, which are turned into text and compared in order. The
 * remaining tests cover a strip without texture, quads or device.
 */
#include "support/ResourceTestRig.h"

#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "render/ZEffectStrip.h"
#include "render/ZTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Above the segments that run along x at z 0, so a quad facing it can only spread along z.
const ZVector3 Eye(5.0f, 10.0f, 0.0f);

// One line per state-setting or drawing call, so a whole block can be compared in order.
std::string Describe(const ZD3DCall& call)
{
    switch (call.Kind) {
    case ZD3DCallKind::RenderState:
        return "RS " + std::to_string(call.A) + "=" + std::to_string(call.B);
    case ZD3DCallKind::StageState:
        return "TSS " + std::to_string(call.A) + " " + std::to_string(call.B) + "=" + std::to_string(call.C);
    case ZD3DCallKind::Texture:
        return "Texture " + std::to_string(call.A);
    case ZD3DCallKind::Transform:
        return "Transform " + std::to_string(call.A);
    case ZD3DCallKind::VertexShader:
        return call.Object ? "VS" : "VS null";
    case ZD3DCallKind::PixelShader:
        return call.Object ? "PS" : "PS null";
    case ZD3DCallKind::FVF:
        return "FVF " + std::to_string(call.A);
    case ZD3DCallKind::StreamSource:
        return "Stream " + std::to_string(call.A) + " " + std::to_string(call.B) + " " + std::to_string(call.C);
    case ZD3DCallKind::Indices:
        return "Indices";
    case ZD3DCallKind::DrawIndexedPrimitive:
        return "DIP " + std::to_string(call.A) + " " + std::to_string(call.B) + " " + std::to_string(call.C) + " " +
               std::to_string(call.D);
    // A call of another kind still yields a line, so an unexpected one breaks the comparison
    // instead of going unnoticed.
    default:
        return "other";
    }
}

// Has to produce the same text as Describe does for a render state, or no expected block would
// match.
std::string RS(D3DRENDERSTATETYPE state, DWORD value)
{
    return "RS " + std::to_string(state) + "=" + std::to_string(value);
}

std::string TSS(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return "TSS " + std::to_string(stage) + " " + std::to_string(type) + "=" + std::to_string(value);
}

// Lists the full call sequence of End for a number of quads. The styles differ in two places: the
// ring adds a fill mode right after the depth states and draws without culling. Each quad has 4
// vertices and 2 triangles, so 2 quads end in "DIP 4 0 4 8".
std::vector<std::string> ExpectedBlock(ZSTRIPSTYLE style, unsigned quads)
{
    std::vector<std::string> block = {"Texture 0", RS(D3DRS_ZENABLE, D3DZB_TRUE), RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL)};
    if (style == ZSS_RING)
        block.push_back(RS(D3DRS_FILLMODE, D3DFILL_SOLID));
    const std::vector<std::string> rest = {
        RS(D3DRS_CULLMODE, style == ZSS_RING ? D3DCULL_NONE : D3DCULL_CCW),
        RS(D3DRS_ALPHATESTENABLE, 0),
        RS(D3DRS_SEPARATEALPHABLENDENABLE, 0),
        RS(D3DRS_ALPHABLENDENABLE, 1),
        RS(D3DRS_BLENDOP, D3DBLENDOP_ADD),
        RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
        RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
        TSS(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
        TSS(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        TSS(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
        TSS(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE),
        TSS(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
        TSS(0, D3DTSS_COLORARG2, D3DTA_TEXTURE),
        TSS(0, D3DTSS_RESULTARG, D3DTA_CURRENT),
        TSS(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
        "Transform " + std::to_string(D3DTS_WORLD),
        "VS null",
        "PS null",
        "FVF 322", // 0x142
        "Stream 0 0 24",
        "Indices",
        "DIP " + std::to_string(D3DPT_TRIANGLELIST) + " 0 " + std::to_string(2 * quads) + " " +
            std::to_string(4 * quads),
        RS(D3DRS_CULLMODE, D3DCULL_CW),
    };
    block.insert(block.end(), rest.begin(), rest.end());
    return block;
}

std::vector<std::string> Calls(const ZD3DRecordingDevice& raw)
{
    std::vector<std::string> out;
    for (const ZD3DCall& call : raw.GetCalls())
        out.push_back(Describe(call));
    return out;
}

TEST(ZEffectStripTest, QuadFacesTheEye)
{
    ZVERTEXSTRIP v[4];
    // The segment lies on the x axis, so the half width of 0.4 goes to z: corners 0 and 1 at +0.4,
    // corners 2 and 3 at -0.4. The first colour belongs to the start point, the second to the end
    // point, and u runs along the segment from 0 to 1.
    ZEffectStrip::MakeQuad(Eye, ZVector3(0, 0, 0), ZVector3(10, 0, 0), 0.4f, 0x40FFFFBEu, 0xFFFFFFBEu, v);
    const struct
    {
        float x, z;
        uint32_t colour;
        float u, vv;
    } expected[4] = {{0, 0.4f, 0x40FFFFBEu, 0, 0},
                     {10, 0.4f, 0xFFFFFFBEu, 1, 0},
                     {0, -0.4f, 0x40FFFFBEu, 0, 1},
                     {10, -0.4f, 0xFFFFFFBEu, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i].x, v[i].x) << i;
        EXPECT_FLOAT_EQ(0.0f, v[i].y) << i;
        EXPECT_FLOAT_EQ(expected[i].z, v[i].z) << i;
        EXPECT_EQ(expected[i].colour, v[i].colour) << i;
        EXPECT_EQ(expected[i].u, v[i].u) << i;
        EXPECT_EQ(expected[i].vv, v[i].v) << i;
    }

    uint16_t indices[6];
    // For a first vertex n the triangles are n, n+2, n+1 and n+2, n+3, n+1, sharing the edge
    // between n+1 and n+2. With n = 8 this gives the pattern below.
    ZEffectStrip::MakeIndices(8, indices);
    const uint16_t pattern[6] = {8, 10, 9, 10, 11, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pattern[i], indices[i]) << i;
}

TEST(ZEffectStripTest, StreaksDrawWithTheirFixedStates)
{
    ResourceTestRig rig;
    rig.WriteTexture("streak.dds", 32, 8, true);
    ZEffectStrip strip(2 * ZEffectStrip::QuadVertexBytes, 2 * ZEffectStrip::QuadIndexBytes, "streak.dds");
    ASSERT_TRUE(strip.CanDraw());
    // For the 32 by 8 texture this is 1.6 * 8 / 32 = 0.4.
    EXPECT_FLOAT_EQ(0.4f, strip.HalfWidth(1.6f)); // factor * height / width
    // A quad takes 96 bytes of vertices, 4 of 24 bytes each, and 12 bytes of indices, 6 of 2 bytes
    // each.
    EXPECT_EQ(2 * 96u, strip.GetVertexBuffer()->GetSize());
    EXPECT_EQ(2 * 12u, strip.GetIndexBuffer()->GetSize());

    // Drops the calls made while the texture and buffers were created, so the block compared below
    // starts with Begin.
    rig.Raw().ClearRecords();
    ASSERT_TRUE(strip.Begin(2 * 96, 2 * 12));
    EXPECT_TRUE(strip.AddQuad(Eye, ZVector3(0, 0, 0), ZVector3(10, 0, 0), 0.4f, 0x40000000u, 0xFF000000u));
    EXPECT_TRUE(strip.AddQuad(Eye, ZVector3(0, 0, 5), ZVector3(10, 0, 5), 0.4f, 0x40000000u, 0xFF000000u));
    EXPECT_FALSE(strip.AddQuad(Eye, ZVector3(0, 0, 9), ZVector3(10, 0, 9), 0.4f, 0, 0)); // the locked range is full
    EXPECT_EQ(2u, strip.End(ZSS_STREAK));

    EXPECT_EQ(ExpectedBlock(ZSS_STREAK, 2), Calls(rig.Raw()));
    ASSERT_EQ(1u, rig.Raw().GetDrawCount());
    const ZD3DDrawCall draw = rig.Raw().GetDraws()[0];
    // The text form of a texture call holds only the stage, so the texture itself is checked here.
    EXPECT_EQ(strip.GetTexture()->GetCustomData(), draw.State.Textures[0]);
    EXPECT_EQ(static_cast<DWORD>(ZVERTEXSTRIP_FVF), draw.State.FVF);
    // Culling is counter-clockwise during the draw and clockwise once End has returned, so both
    // moments are checked.
    EXPECT_EQ(D3DCULL_CCW, draw.State.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(D3DCULL_CW, rig.Raw().GetState().RenderState(D3DRS_CULLMODE));
    // The second quad's vertices and indices, as the draw read them.
    ZVERTEXSTRIP expected[4];
    ZEffectStrip::MakeQuad(Eye, ZVector3(0, 0, 5), ZVector3(10, 0, 5), 0.4f, 0x40000000u, 0xFF000000u, expected);
    for (unsigned i = 0; i < 4; ++i) {
        const auto vertex = draw.Vertex<ZVERTEXSTRIP>(4 + i);
        EXPECT_EQ(expected[i].x, vertex.x);
        EXPECT_EQ(expected[i].z, vertex.z);
        EXPECT_EQ(expected[i].colour, vertex.colour);
    }
    // The second quad starts at index 6 and vertex 4, so index 7 is its second one: 4 + 2 = 6.
    EXPECT_EQ(6u, draw.Index(7)); // n + 2 of the second quad
}

TEST(ZEffectStripTest, TheRingDrawsSolidWithoutCulling)
{
    ResourceTestRig rig;
    rig.WriteTexture("band.dds", 16, 16, true);
    ZEffectStrip strip(500 * 96, 501 * 12, "band.dds");
    EXPECT_FLOAT_EQ(2.0f, strip.HalfWidth(2.0f));
    rig.Raw().ClearRecords();
    // Only part of the buffers is locked: 200 quads of vertices and 201 of indices, out of 500 and
    // 501. The 201st quad is refused although its indices would fit, so the locked vertex range is
    // the limit, not the buffer size.
    ASSERT_TRUE(strip.Begin(200 * 96, 201 * 12));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(
            strip.AddQuad(Eye, ZVector3(float(i), 0, 0), ZVector3(float(i + 1), 0, 0), 2.0f, 0xFFFF0000u, 0xFFFF0000u));
    EXPECT_FALSE(strip.AddQuad(Eye, ZVector3(0, 0, 0), ZVector3(1, 0, 0), 2.0f, 0, 0));
    EXPECT_EQ(200u, strip.End(ZSS_RING));
    EXPECT_EQ(ExpectedBlock(ZSS_RING, 200), Calls(rig.Raw()));
}

TEST(ZEffectStripTest, AMissingTextureDrawsNothing)
{
    ResourceTestRig rig;
    rig.WriteTexture("flat.dds", 8, 1);
    // The cast gives both list entries the type const char*; a bare nullptr would keep the loop's
    // list type from being deduced.
    for (const char* name : {"missing.DDS", static_cast<const char*>(nullptr)}) {
        ZEffectStrip strip(96, 12, name);
        EXPECT_EQ(nullptr, strip.GetTexture());
        EXPECT_FALSE(strip.CanDraw());
        EXPECT_EQ(0.0f, strip.HalfWidth(1.6f));
        rig.Raw().ClearRecords();
        // Without a texture Begin refuses, and the calls after it have to be harmless: no quad is
        // taken, End returns 0 and the device sees nothing.
        EXPECT_FALSE(strip.Begin(96, 12));
        EXPECT_FALSE(strip.AddQuad(Eye, ZVector3(0, 0, 0), ZVector3(1, 0, 0), 1.0f, 0, 0));
        EXPECT_EQ(0u, strip.End(ZSS_STREAK));
        EXPECT_TRUE(rig.Raw().GetCalls().empty());
    }

    // Nothing drawn for a refill without quads either; the buffers are unlocked again.
    ZEffectStrip strip(96, 12, "flat.dds");
    ASSERT_TRUE(strip.Begin(96, 12));
    // Cleared after Begin, so the empty record speaks for End alone.
    rig.Raw().ClearRecords();
    EXPECT_EQ(0u, strip.End(ZSS_STREAK));
    EXPECT_TRUE(rig.Raw().GetCalls().empty());
    EXPECT_FALSE(strip.GetVertexBuffer()->IsLocked());
    EXPECT_FALSE(strip.GetIndexBuffer()->IsLocked());
}

TEST(ZEffectStripTest, NoDeviceMeansNoBuffers)
{
    ResourceTestRig rig;
    rig.WriteTexture("glow.dds", 8, 2);
    void* device = ZRenderDevice::Device;
    // The texture still loads without a device but the buffers are not created, so Begin has to
    // fail. The inner block destroys the strip before the device pointer is put back, and the rig
    // is destroyed after that.
    ZRenderDevice::Device = nullptr;
    {
        ZEffectStrip strip(96, 12, "glow.dds");
        EXPECT_NE(nullptr, strip.GetTexture());
        EXPECT_EQ(nullptr, strip.GetVertexBuffer());
        EXPECT_FALSE(strip.Begin(96, 12));
        EXPECT_EQ(0u, strip.End(ZSS_STREAK));
    }
    ZRenderDevice::Device = device;
}
} // namespace
