/*
 * Checks how quads handed to ZQuadBatch reach the Direct3D device, by reading back the draws a
 * recording device has kept. Corner builds the quads so that a vertex's x tells which quad and
 * corner it came from, and StripXs turns a recorded draw into a list of those values, so the order
 * of a strip can be compared at a glance. The fixture loads two textures before recording starts
 * from an empty list, so the draw counts cover the batch's work and not the loading.
 */
#include "render/ZQuadBatch.h"

#include "ZD3DRecordingDevice.h"
#include "core/ZClassFarm.h"
#include "render/ZTexture.h"
#include "support/ResourceTestRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Quad q: corners at x = q * 10 + corner, texture row q.
ZQuadBatch::Vertex Corner(int q, int corner)
{
    // Quad 2, corner 3 gives x 23, u 1 and v 2. All corners share y and z, as the positions serve
    // as labels and not as a visible shape.
    return ZQuadBatch::Vertex{ZVector3(static_cast<float>(q * 10 + corner), 1.0f, 2.0f),
                              ZVector2(static_cast<float>(corner % 2), static_cast<float>(q))};
}

void AddQuad(ZQuadBatch& batch, ZRenderDevice& device, ZTexture* texture, int q)
{
    const ZQuadBatch::Vertex corners[4] = {Corner(q, 0), Corner(q, 1), Corner(q, 2), Corner(q, 3)};
    batch.Add(&device, texture, corners);
}

// The x coordinates of a strip draw's vertices.
std::vector<float> StripXs(const ZD3DDrawCall& draw)
{
    std::vector<float> xs;
    for (UINT i = 0; i < draw.VertexCount; ++i)
        xs.push_back(draw.Vertex<ZQuadBatch::Vertex>(i).Position.x);
    return xs;
}

class QuadBatchTest : public ::testing::Test
{
protected:
    QuadBatchTest()
    {
        rig.WriteTexture("bars.dds", 4, 64, true);
        rig.WriteTexture("rings.dds", 4, 4, true);
        bars = static_cast<ZTexture*>(ZClassFarm::GetInstance().GetObjectA(19, "bars.dds"));
        rings = static_cast<ZTexture*>(ZClassFarm::GetInstance().GetObjectA(19, "rings.dds"));
        rig.Raw().SetRecording(true);
        // Clearing comes last, so that draws[0] in a test is the first draw of the batch.
        rig.Raw().ClearRecords();
    }

    ~QuadBatchTest() override
    {
        // This body runs before the members are destroyed, so the textures are released while the
        // rig still exists. A texture that failed to load is null and is skipped.
        for (ZTexture* texture : {bars, rings})
            if (texture)
                texture->Release();
    }

    // Declared first and so destroyed last, after the batch that draws through its device.
    ResourceTestRig rig;
    ZQuadBatch batch;
    ZTexture* bars = nullptr;
    ZTexture* rings = nullptr;
};
} // namespace

TEST_F(QuadBatchTest, AGatheringDrawsItsQuadsAsOneStripPerTextureRun)
{
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(rings, nullptr);
    {
        const ZQuadBatch::Gather gather(batch, &rig.Device());
        AddQuad(batch, rig.Device(), bars, 0);
        AddQuad(batch, rig.Device(), bars, 1);
        AddQuad(batch, rig.Device(), bars, 2);
        {
            const ZQuadBatch::Gather inner(batch, &rig.Device()); // an inner gathering ends with the outer
            AddQuad(batch, rig.Device(), rings, 3);
        }
        // The inner gathering has closed by now, yet its quad is still waiting: one draw for the
        // bars, one quad of rings held until the outer scope ends.
        EXPECT_EQ(rig.Raw().GetDrawCount(), 1u) << "the bars drawn when a quad of another texture came";
        EXPECT_EQ(batch.GetQuadCount(), 1u);
    }
    const std::vector<ZD3DDrawCall>& draws = rig.Raw().GetDraws();
    ASSERT_EQ(draws.size(), 2u);

    // Three quads: each starts on an even vertex, joined by repeating the last corner and the next first one.
    const ZD3DDrawCall& first = draws[0];
    EXPECT_EQ(first.Kind, ZD3DCallKind::DrawPrimitiveUP);
    EXPECT_EQ(first.Type, D3DPT_TRIANGLESTRIP);
    // Three quads give 3 * 4 corners plus 2 * 2 joining vertices, 16 in all, and a strip of 16
    // vertices has 14 triangles.
    EXPECT_EQ(first.PrimitiveCount, 14u);
    EXPECT_EQ(first.Stride, 20u);
    // The quads start at indices 0, 6 and 12. An even start keeps the winding of a quad in the
    // strip the same as when it is drawn alone.
    EXPECT_EQ(StripXs(first), (std::vector<float>{0, 1, 2, 3, 3, 10, 10, 11, 12, 13, 13, 20, 20, 21, 22, 23}));
    EXPECT_FLOAT_EQ(first.Vertex<ZQuadBatch::Vertex>(15).UV.y, 2.0f);
    EXPECT_EQ(first.State.Textures[0], bars->GetCustomData());
    EXPECT_EQ(first.State.FVF, DWORD(D3DFVF_XYZ | D3DFVF_TEX1));
    EXPECT_EQ(first.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(first.State.RenderState(D3DRS_ALPHATESTENABLE), 0u);

    // The last quad alone: the plain strip of its corners.
    const ZD3DDrawCall& second = draws[1];
    EXPECT_EQ(second.PrimitiveCount, 2u);
    EXPECT_EQ(StripXs(second), (std::vector<float>{30, 31, 32, 33}));
    EXPECT_EQ(second.State.Textures[0], rings->GetCustomData());
    EXPECT_EQ(batch.GetQuadCount(), 0u);
}

TEST_F(QuadBatchTest, OutsideAGatheringEachQuadIsDrawnAtOnce)
{
    // With no Gather in scope, a second quad of the same texture is not joined to the first: the
    // count rises to 2 and the second strip holds four vertices.
    AddQuad(batch, rig.Device(), bars, 0);
    EXPECT_EQ(rig.Raw().GetDrawCount(), 1u);
    AddQuad(batch, rig.Device(), bars, 1);
    ASSERT_EQ(rig.Raw().GetDrawCount(), 2u);
    EXPECT_EQ(StripXs(rig.Raw().GetDraws()[1]), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(batch.GetQuadCount(), 0u);
    // A gathering without quads draws nothing.
    {
        const ZQuadBatch::Gather gather(batch, &rig.Device());
    }
    EXPECT_EQ(rig.Raw().GetDrawCount(), 2u);
}
