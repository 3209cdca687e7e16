// The engine's font table: ids, measuring with trailing spaces, depth testing around drawing, and the
// profiler's text drawn through it on the recording device.
#include "api/ZavexAPI.h"

#include "ID3DXFont.h"
#include "ZD3DRecordingDevice.h"
#include "core/ZProfileManager.h"
#include "core/ZProfileNode.h"
#include "core/ZRect.h"
#include "render/ZRenderDevice.h"

#include <gtest/gtest.h>

namespace {
// Puts a fresh 800 by 600 recording device in the engine's global device slot for each test, so
// fonts are made and drawn without a window and the draw calls can be read back.
class ZavexFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = ZD3DRecordingDevice::Create(800, 600);
        ZRenderDevice::Device = static_cast<IDirect3DDevice9*>(device);
    }
    void TearDown() override
    {
        // The fonts were made on this device, so they go first, while it is still alive; the
        // global pointer is cleared before the device it names is released.
        ZavexFontReleaseAll();
        ZRenderDevice::Device = nullptr;
        device->Release();
    }
    ZD3DRecordingDevice* device = nullptr;
};

TEST_F(ZavexFontTest, IdsCountFromOneAndAreNeverReused)
{
    // The literal ids 1, 2 and 3 need a table whose count has not moved yet when this test starts.
    EXPECT_EQ(ZavexFontCreate(16, 0, 700, false, "Verdana"), 1u);
    EXPECT_EQ(ZavexFontCreate(14, 0, 400, false, "Arial"), 2u);
    EXPECT_EQ(ZavexFontRelease(1), 0);
    EXPECT_EQ(ZavexFontGetFontPtr(1), nullptr);
    EXPECT_NE(ZavexFontGetFontPtr(2), nullptr);
    // Id 1 is free by now, yet the new font gets 3. A caller still holding the released id 1
    // therefore finds no font instead of somebody else's.
    EXPECT_EQ(ZavexFontCreate(18, 8, 700, false, "Courier New"), 3u);
    // Releasing an id that was not given out returns 0, just as a real release does, so the result
    // does not tell the two apart.
    EXPECT_EQ(ZavexFontRelease(42), 0);
    // Without a device no font can be made: id 0, which names no font.
    ZRenderDevice::Device = nullptr;
    EXPECT_EQ(ZavexFontCreate(16, 0, 400, false, "Arial"), 0u);
}

TEST_F(ZavexFontTest, FontsAskedForAlikeShareOneFontUnderIdsOfTheirOwn)
{
    const unsigned long first = ZavexFontCreate(16, 0, 700, false, "Verdana");
    const unsigned long again = ZavexFontCreate(16, 0, 700, false, "Verdana");
    ASSERT_NE(first, 0u);
    EXPECT_NE(first, again);
    // Sharing shows in the pointer: two ids, one font object behind them.
    EXPECT_EQ(ZavexFontGetFontPtr(first), ZavexFontGetFontPtr(again));
    // Any difference in size, weight, slant, face or device makes a font of its own.
    for (const unsigned long other :
         {ZavexFontCreate(17, 0, 700, false, "Verdana"), ZavexFontCreate(16, 6, 700, false, "Verdana"),
          ZavexFontCreate(16, 0, 400, false, "Verdana"), ZavexFontCreate(16, 0, 700, true, "Verdana"),
          ZavexFontCreate(16, 0, 700, false, "Courier New")}) {
        // Checked before the comparison: a failed creation gives id 0, which would differ from the
        // first font without proving anything.
        ASSERT_NE(other, 0u);
        EXPECT_NE(ZavexFontGetFontPtr(other), ZavexFontGetFontPtr(first));
    }
    // The same request is repeated with another device in the global slot. A font belongs to the
    // device it was made on, so it must not be shared across the two.
    ZD3DRecordingDevice* second = ZD3DRecordingDevice::Create(800, 600);
    ZRenderDevice::Device = static_cast<IDirect3DDevice9*>(second);
    EXPECT_NE(ZavexFontGetFontPtr(ZavexFontCreate(16, 0, 700, false, "Verdana")), ZavexFontGetFontPtr(first));
    ZRenderDevice::Device = static_cast<IDirect3DDevice9*>(device);

    // Giving one id back leaves the font to the other.
    ZRect before(0, 0, 0, 0);
    // The text is measured through the second id before and after the first is released; equal
    // widths show that the shared font survived.
    ASSERT_EQ(ZavexFontGetTextExtents(again, &before, "Player"), 0);
    EXPECT_EQ(ZavexFontRelease(first), 0);
    EXPECT_EQ(ZavexFontGetFontPtr(first), nullptr);
    ZRect after(0, 0, 0, 0);
    ASSERT_EQ(ZavexFontGetTextExtents(again, &after, "Player"), 0);
    EXPECT_EQ(before.MaxX, after.MaxX);
    EXPECT_TRUE(ZavexFontDrawText(again, "Player", 0, 0xFFFFFFFF, &after, -1));
    // One font lives on the second device, so the table is emptied before that device is released.
    // TearDown then empties it once more, which must do no harm.
    ZavexFontReleaseAll();
    second->Release();
}

TEST_F(ZavexFontTest, MeasuringCountsTrailingSpaces)
{
    const unsigned long id = ZavexFontCreate(16, 0, 400, false, "Tahoma");
    ASSERT_NE(id, 0u);
    // Both rectangles start as a point at (10, 20), so the measured size is added to that corner:
    // MinX stays 10 and MaxY grows past 20.
    ZRect two(10, 20, 10, 20);
    ASSERT_EQ(ZavexFontGetTextExtents(id, &two, "ab"), 0);
    ZRect spaced(10, 20, 10, 20);
    ASSERT_EQ(ZavexFontGetTextExtents(id, &spaced, "ab   "), 0);
    ID3DXFont::GlyphSlot space;
    ZavexFontGetFontPtr(id)->FindGlyph(' ', space);
    // Subtracting the two widths cancels the letters "ab" and leaves exactly the three spaces.
    EXPECT_EQ(spaced.MaxX - two.MaxX, 3 * space.Advance);
    EXPECT_EQ(two.MinX, 10);
    EXPECT_GT(two.MaxY, 20);

    ZRect empty(5, 5, 50, 50);
    // For empty text the result is 1 and the rectangle's old width is dropped: MaxX goes from 50
    // back to MinX, 5.
    EXPECT_EQ(ZavexFontGetTextExtents(id, &empty, ""), 1);
    EXPECT_EQ(empty.MaxX, 5);
    EXPECT_EQ(ZavexFontGetTextExtents(99, &empty, "ab"), 1);
    // Caching answers true even for an unknown id, whereas measuring with one reports 1.
    EXPECT_TRUE(ZavexFontCacheText(99, "ab"));
    EXPECT_TRUE(ZavexFontCacheText(id, "The quick brown fox"));
}

TEST_F(ZavexFontTest, DrawingLeavesDepthTestingOn)
{
    const unsigned long id = ZavexFontCreate(16, 0, 400, false, "Arial");
    ASSERT_NE(id, 0u);
    struct Case
    {
        unsigned long Id;
        const char* Text;
        bool Result;
        size_t Draws;
    };
    // The result does not say whether something was drawn: an unknown font gives true with no draw
    // call, empty text gives false.
    const Case cases[] = {
        {id, "Mission time: 02:05", true, 1},
        {id, "", false, 0},
        {77, "not a font", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Depth testing is switched off beforehand, so the 1 read after the call must come from
        // the call itself, also in the two cases that draw nothing.
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->ClearRecords();
        ZRect rect(0, 0, 400, 40);
        EXPECT_EQ(ZavexFontDrawText(c.Id, c.Text, 0, 0xFF00FF00u, &rect, -1), c.Result);
        EXPECT_EQ(device->GetState().RenderState(D3DRS_ZENABLE), 1u);
        ASSERT_EQ(device->GetDrawCount(), c.Draws);
        if (c.Draws) {
            const ZD3DDrawCall draw = device->GetDraws()[0];
            // The record holds the state at the moment of the draw, while GetState above reads
            // what was left behind afterwards.
            EXPECT_EQ(draw.State.RenderState(D3DRS_ZENABLE), 0u); // text is drawn without depth testing
            EXPECT_EQ(draw.Vertex<ID3DXFont::Vertex>(0).Colour, 0xFF00FF00u);
        }
    }
}

TEST_F(ZavexFontTest, ProfilerTextIsDrawnThroughTheFontTable)
{
    // The profiler reaches fonts through these two function pointers, so its text ends up in the
    // same table and on the same device.
    ZProfileManager::SetEngineFontFunctions(&ZavexFontCreate, &ZavexFontDrawText);
    static const char name[] = "Frame";
    ZProfileNode root("GAME", nullptr);
    root.GetSubNode(name);
    root.OutputStatistic(nullptr, 0, 0);
    ASSERT_EQ(device->GetDrawCount(), 2u); // the root line and its child's
    const ZD3DDrawCall first = device->GetDraws()[0];
    const ZD3DDrawCall second = device->GetDraws()[1];
    EXPECT_EQ(first.Vertex<ID3DXFont::Vertex>(0).Colour, 0xFFFFFFFFu);  // depth 0
    EXPECT_EQ(second.Vertex<ID3DXFont::Vertex>(0).Colour, 0xFFFF0000u); // depth 1
    // Line 0 in the rectangle 0..16 (centred vertically), line 1 one line lower and one step right.
    for (UINT i = 0; i < first.VertexCount; ++i) {
        EXPECT_GE(first.Vertex<ID3DXFont::Vertex>(i).Y, 0.0f);
        EXPECT_LE(first.Vertex<ID3DXFont::Vertex>(i).Y, 16.0f);
        EXPECT_GE(second.Vertex<ID3DXFont::Vertex>(i).X, 16.0f);
    }
    EXPECT_GE(second.Vertex<ID3DXFont::Vertex>(0).Y, 16.0f);
    // The profiler's font ("Verdana" 16, made on first use) is in the table.
    EXPECT_NE(ZavexFontGetFontPtr(ZProfileManager::GetOutputFont()), nullptr);
}
} // namespace
