/*
 * Checks the range ring: when Set shows or hides it, where its points lie and what Render sends to
 * the device. Rendering lays 200 points on a circle, lifts them 0.2 above the terrain and joins
 * neighbours with quads. The points are read through a static method and are those of the ring
 * rendered last, so a test has to read them before it renders another. The fixture's map has a
 * hill, so that a point given the wrong height shows up.
 */
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/TerrainFixtures.h"

#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "render/ZRangeDecal.h"
#include "render/ZTexture.h"
#include "render/ZVERTEXSTRIP.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const ZVector3 Eye(32.0f, 80.0f, -10.0f);

// A cone-shaped hill around tile (32, 32) on a 64 x 64 map.
uint8_t Hill(uint32_t x, uint32_t y)
{
    const float d = std::hypot(float(x) - 32.0f, float(y) - 32.0f);
    // Height 200 at the top falls by 12 a tile and reaches zero after about 16.7 tiles; max stops
    // it there, as a negative value would not fit the byte. At 10 tiles from the top it is 80.
    return static_cast<uint8_t>(std::max(0.0f, 200.0f - 12.0f * d));
}

class ZRangeDecalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixtures::WriteFileBytes(m_Folder / "hill.map", terrain::TerrainFileBytes(fixtures::MakeImage(64, 64, Hill)));
        // A fatal failure in SetUp keeps the test body from running, so no test works on a map
        // that did not load.
        ASSERT_EQ(0, fixtures::LoadMap(m_Map, m_Folder / "hill.map"));
    }

    ZD3DRecordingDevice& Raw() { return m_Rig.Raw(); }

    // Declared first, so the device outlives the map and any ring made in a test body.
    ResourceTestRig m_Rig;
    fixtures::TempFolder m_Folder;
    ZMap m_Map;
};

// The centre line of a segment runs halfway between its two side vertices.
ZVector3 Middle(const ZVERTEXSTRIP& p, const ZVERTEXSTRIP& q)
{
    return ZVector3((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
}

void ExpectNear(const ZVector3& expected, const ZVector3& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ZRangeDecalSetTest, ARadiusBelowOneHidesTheRingAndKeepsItsValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float radius;
        bool visible;
        float storedRadius;
    } cases[] = {
        {0.5f, false, 30.0f}, {0.0f, false, 30.0f}, {nan, false, 30.0f}, {1.0f, true, 1.0f}, {45.0f, true, 45.0f}};
    for (const auto& c : cases) {
        ZRangeDecal ring;
        EXPECT_FALSE(ring.IsVisible());
        // Gives the ring known values first, so that a rejected radius can be seen to leave the
        // centre and the radius alone, and to hide a ring that was visible.
        ring.Set(10.0f, 20.0f, 30.0f);
        ring.Set(5.0f, 6.0f, c.radius);
        EXPECT_EQ(c.visible, ring.IsVisible()) << c.radius;
        EXPECT_EQ(c.storedRadius, ring.GetRadius()) << c.radius;
        EXPECT_EQ(c.visible ? 5.0f : 10.0f, ring.GetX()) << c.radius;
        EXPECT_EQ(c.visible ? 6.0f : 20.0f, ring.GetZ()) << c.radius;
    }
}

TEST_F(ZRangeDecalTest, TheRingLiesJustAboveTheTerrain)
{
    m_Rig.WriteTexture("rangedecal.DDS", 16, 16, true);
    ZRangeDecal ring;
    ASSERT_TRUE(ring.GetStrip().CanDraw());
    // Room for 2000 vertices of 24 bytes, more than the 800 that the ring draws.
    EXPECT_EQ(48000u, ring.GetStrip().GetVertexBuffer()->GetSize());
    EXPECT_EQ(6012u, ring.GetStrip().GetIndexBuffer()->GetSize());
    ring.Set(32.0f, 32.0f, 10.0f);
    // Cleared after the ring is made, so that the records hold the work of Render alone.
    Raw().ClearRecords();
    ring.Render(Eye, &m_Map);

    // Point 0 at (x, z + radius), point 50 at (x + radius, z); every point 0.2 above the ground.
    ExpectNear(ZVector3(32.0f, m_Map.GetHeight(32.0f, 42.0f) + 0.2f, 42.0f), ZRangeDecal::GetRingPoint(0));
    // A quarter of the 200 points further on is a quarter turn, from the +z side to the +x side.
    ExpectNear(ZVector3(42.0f, m_Map.GetHeight(42.0f, 32.0f) + 0.2f, 32.0f), ZRangeDecal::GetRingPoint(50));
    for (int i = 0; i < ZRangeDecal::Segments; ++i) {
        const ZVector3& p = ZRangeDecal::GetRingPoint(i);
        ASSERT_NEAR(10.0f, std::hypot(p.x - 32.0f, p.z - 32.0f), 1e-3f) << i;
        // The height is checked at the point's own place on the slope, so one height for the whole
        // ring would not pass.
        ASSERT_NEAR(m_Map.GetHeight(p.x, p.z) + 0.2f, p.y, 1e-4f) << i;
    }

    ASSERT_EQ(1u, Raw().GetDrawCount());
    const ZD3DDrawCall draw = Raw().GetDraws()[0];
    EXPECT_EQ(800u, draw.VertexCount);
    EXPECT_EQ(400u, draw.PrimitiveCount);
    EXPECT_EQ(static_cast<DWORD>(D3DFILL_SOLID), draw.State.RenderState(D3DRS_FILLMODE));
    // Without culling the ring shows from both sides; clockwise culling must be back once Render
    // returns.
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), draw.State.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), Raw().GetState().RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(ring.GetStrip().GetTexture()->GetCustomData(), draw.State.Textures[0]);
    // Segment i runs from point i to point i + 1; the last one closes the ring. Opaque red throughout.
    for (unsigned i : {0u, 49u, 199u}) {
        const auto v = [&draw, i](unsigned j) { return draw.Vertex<ZVERTEXSTRIP>(4 * i + j); };
        ExpectNear(ZRangeDecal::GetRingPoint(static_cast<int32_t>(i)), Middle(v(0), v(2)));
        ExpectNear(ZRangeDecal::GetRingPoint(static_cast<int32_t>((i + 1) % 200)), Middle(v(1), v(3)));
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(0xFFFF0000u, v(j).colour) << i;
        // Half-width 2 * 16 / 16 on each side.
        EXPECT_NEAR(4.0f, std::hypot(v(0).x - v(2).x, v(0).y - v(2).y, v(0).z - v(2).z), 1e-3f) << i;
    }
}

TEST_F(ZRangeDecalTest, AtTheMapsEdgeTheRingStaysOnTheGround)
{
    // A flat map at height 44 (8.8): points off the map lie at the height of the nearest point on it, not at
    // the out-of-map height (51.0), and keep their place on the circle.
    fixtures::WriteFileBytes(m_Folder / "flat.map", terrain::TerrainFileBytes(fixtures::MakeImage(
                                                        64, 64, [](uint32_t, uint32_t) { return uint8_t(44); })));
    ZMap flat;
    ASSERT_EQ(0, fixtures::LoadMap(flat, m_Folder / "flat.map"));
    m_Rig.WriteTexture("rangedecal.DDS", 16, 16, true);
    const struct
    {
        const char* where;
        float x, z, radius;
    } cases[] = {
        {"west edge", 3.0f, 32.0f, 10.0f},  {"east edge", 62.0f, 32.0f, 10.0f},
        {"south edge", 32.0f, 1.0f, 10.0f}, {"north edge", 32.0f, 63.5f, 10.0f},
        {"corner", 0.0f, 0.0f, 20.0f},      {"round the whole map", 32.0f, 32.0f, 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ZRangeDecal ring;
        ring.Set(c.x, c.z, c.radius);
        ring.Render(Eye, &flat);
        for (int i = 0; i < ZRangeDecal::Segments; ++i) {
            const ZVector3& p = ZRangeDecal::GetRingPoint(i);
            ASSERT_NEAR(c.radius, std::hypot(p.x - c.x, p.z - c.z), 1e-3f) << i;
            // Expected at 8.8 + 0.2 = 9.0 all the way round, on the map and off it.
            ASSERT_NEAR(44 * ZMap::HeightScale + 0.2f, p.y, 1e-4f) << i << " at (" << p.x << ", " << p.z << ")";
        }
    }
}

TEST_F(ZRangeDecalTest, AHiddenRingOrOneWithoutAMapDrawsNothing)
{
    m_Rig.WriteTexture("rangedecal.DDS", 16, 16, true);
    ZRangeDecal ring;
    Raw().ClearRecords();
    ring.Render(Eye, &m_Map); // never set: hidden
    ring.Set(32.0f, 32.0f, 10.0f);
    // The ring is visible by now, so the missing map is what stops the drawing.
    ring.Render(Eye, nullptr);
    // A radius below 1 hides the ring again, this time with a map at hand.
    ring.Set(32.0f, 32.0f, 0.5f);
    ring.Render(Eye, &m_Map);
    EXPECT_TRUE(Raw().GetCalls().empty());

    // Shown again around a new centre.
    ring.Set(20.0f, 40.0f, 8.0f);
    ring.Render(Eye, &m_Map);
    ASSERT_EQ(1u, Raw().GetDrawCount());
    // Point 0 is at z 40 + 8 and point 50 at x 20 + 8, so nothing is left of the earlier centre
    // and radius.
    ExpectNear(ZVector3(20.0f, m_Map.GetHeight(20.0f, 48.0f) + 0.2f, 48.0f), ZRangeDecal::GetRingPoint(0));
    ExpectNear(ZVector3(28.0f, m_Map.GetHeight(28.0f, 40.0f) + 0.2f, 40.0f), ZRangeDecal::GetRingPoint(50));
}

TEST_F(ZRangeDecalTest, WithoutItsTextureTheRingIsNotDrawn)
{
    ZRangeDecal ring; // made before "rangedecal.DDS" exists
    // Visible and given a map below, so the missing texture is the one reason for drawing nothing.
    ring.Set(32.0f, 32.0f, 10.0f);
    EXPECT_FALSE(ring.GetStrip().CanDraw());
    Raw().ClearRecords();
    ring.Render(Eye, &m_Map);
    EXPECT_TRUE(Raw().GetCalls().empty());
}
} // namespace
