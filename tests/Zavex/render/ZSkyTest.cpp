#include "support/ResourceTestRig.h"

#include "ZD3DRecordingDevice.h"
#include "render/ZCamera.h"
#include "render/ZSky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr float Degree = 3.14159265f / 180.0f;

// The camera at the origin looking pitch degrees above the horizon (negative: down), field of view 45 degrees.
ZCamera Looking(float pitch)
{
    ZCamera camera;
    camera.SetPosition(ZVector3(0.0f, 0.0f, 0.0f));
    camera.SetLookAt(ZVector3(0.0f, std::sin(pitch * Degree), std::cos(pitch * Degree)) * 10.0f);
    return camera;
}

// Colours equal channel by channel within one step (the blend rounds).
void ExpectColourNear(uint32_t expected, uint32_t actual)
{
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(int((expected >> shift) & 0xFF), int((actual >> shift) & 0xFF), 1) << std::hex << actual;
}

TEST(ZSkyTest, TheColourGoesFromHazeBelowToDeepBlueAbove)
{
    const struct
    {
        float degrees;
        uint32_t colour;
    } cases[] = {
        {-90.0f, ZSky::HazeColour},  {-45.0f, ZSky::HazeColour},  {0.0f, ZSky::HorizonColour},
        {45.0f, ZSky::ZenithColour}, {80.0f, ZSky::ZenithColour}, {22.5f, 0xFF6791C7u}, // halfway up
        {-22.5f, 0xFFADC7E2u},                                                          // halfway down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        ExpectColourNear(c.colour, ZSky::ColourAt(c.degrees * Degree));
    }
    EXPECT_EQ(ZSky::HorizonColour, ZSky::ColourAt(std::numeric_limits<float>::quiet_NaN()));
}

TEST(ZSkyTest, EachRowHasTheElevationOfItsRay)
{
    const struct
    {
        float pitch;
        float row;
        float degrees;
    } cases[] = {
        {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 22.5f}, {0.0f, 1.0f, -22.5f}, {-50.0f, 0.5f, -50.0f}, {-50.0f, 0.0f, -27.5f},
    };
    for (const auto& c : cases) {
        ZCamera camera = Looking(c.pitch);
        EXPECT_NEAR(c.degrees, ZSky::RowElevation(camera, c.row) / Degree, 1e-3f) << c.pitch << " " << c.row;
    }
}

TEST(ZSkyTest, TheSkyCoversTheViewportBehindTheSceneAndPutsTheStatesBack)
{
    ResourceTestRig rig;
    ZD3DRecordingDevice& raw = rig.Raw();
    raw.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    raw.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    raw.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    raw.SetRecording(true);
    raw.ClearRecords();
    ZCamera camera = Looking(0.0f);
    ZSky::Render(camera, 10.0f, 20.0f, 400.0f, 300.0f);
    ASSERT_EQ(1u, raw.GetDrawCount());
    const ZD3DDrawCall draw = raw.GetDraws()[0];
    EXPECT_EQ(static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), draw.State.FVF);
    EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), draw.State.RenderState(D3DRS_ZENABLE));
    EXPECT_EQ(0u, draw.State.RenderState(D3DRS_ZWRITEENABLE));
    ASSERT_EQ(static_cast<unsigned>(ZSky::SkyBands * 6), draw.VertexCount);
    // The first band's top edge and the last band's bottom edge: the viewport's corners and the colours of
    // their rows (22.5 degrees above and below the horizon).
    EXPECT_FLOAT_EQ(10.0f, draw.Vertex<float>(0, 0));
    EXPECT_FLOAT_EQ(20.0f, draw.Vertex<float>(0, 4));
    ExpectColourNear(0xFF6791C7u, draw.Vertex<uint32_t>(0, 16));
    const unsigned last = ZSky::SkyBands * 6 - 1;
    EXPECT_FLOAT_EQ(410.0f, draw.Vertex<float>(last, 0));
    EXPECT_FLOAT_EQ(320.0f, draw.Vertex<float>(last, 4));
    ExpectColourNear(0xFFADC7E2u, draw.Vertex<uint32_t>(last, 16));
    // The scene's states are as they were.
    EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), raw.GetState().RenderState(D3DRS_ZENABLE));
    EXPECT_EQ(1u, raw.GetState().RenderState(D3DRS_ZWRITEENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), raw.GetState().RenderState(D3DRS_CULLMODE));

    // An empty viewport draws nothing.
    raw.ClearRecords();
    ZSky::Render(camera, 0.0f, 0.0f, 0.0f, 300.0f);
    EXPECT_EQ(0u, raw.GetDrawCount());
    raw.SetRecording(false);
}
} // namespace
