// The D3DX font stand-in drawing on the recording device: glyph quads at the pen positions with the atlas
// texture and the colour, alignment and clipping in tables, measuring, line breaks and word breaks.
#include "ID3DXFont.h"
#include "IDirect3DTexture9.h"
#include "ZD3DRecordingDevice.h"
#include "ZFontFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Vertex = ID3DXFont::Vertex;

// Holds a recording device and a font created on it, both new for each test. The helpers read
// captured draws back as typed vertices and ask the font for widths and glyph slots, so expected
// positions come from the font's own metrics rather than from fixed pixel numbers.
class FontDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = ZD3DRecordingDevice::Create(640, 480);
        // A fatal failure here skips the test body but not TearDown, so font can still be null
        // there.
        ASSERT_EQ(D3DXCreateFontA(device, 16, 0, 700, 0, 0, 1, 0, 0, 0, "Tahoma", &font), D3D_OK)
            << D3DXGetLastFontError();
    }
    void TearDown() override
    {
        // The font goes before the device it was created on, and is skipped if its creation
        // failed.
        if (font)
            font->Release();
        device->Release();
    }
    // Copies the vertices captured with the draw, so the result stays usable after ClearRecords.
    std::vector<Vertex> Vertices(const ZD3DDrawCall& draw) const
    {
        std::vector<Vertex> out(draw.VertexCount);
        for (UINT i = 0; i < draw.VertexCount; ++i)
            out[i] = draw.Vertex<Vertex>(i);
        return out;
    }
    // Measures from a rectangle at the origin, so the right edge that DT_CALCRECT writes back is
    // the width itself. Nothing is drawn, so it does not disturb draw counts.
    int32_t Width(const char* text)
    {
        RECT rect{0, 0, 0, 0};
        font->DrawTextA(nullptr, text, -1, &rect, DT_CALCRECT, 0);
        return rect.right;
    }
    // Leaves out FindGlyph's result, so a caller that needs to know whether the glyph exists must
    // call FindGlyph itself.
    ID3DXFont::GlyphSlot Slot(char c)
    {
        ID3DXFont::GlyphSlot slot;
        font->FindGlyph(static_cast<unsigned char>(c), slot);
        return slot;
    }

    ZD3DRecordingDevice* device = nullptr;
    ID3DXFont* font = nullptr;
};

TEST_F(FontDrawTest, GlyphsAreQuadsAtThePenWithTheAtlasAndColour)
{
    // The left and top edges differ, so a mix-up of the axes would show. The pen starts at x 10
    // and the line's top is at y 20.
    RECT rect{10, 20, 300, 100};
    const int32_t height = font->DrawTextA(nullptr, "AB", -1, &rect, DT_LEFT | DT_TOP, 0xFF336699u);
    EXPECT_EQ(height, font->GetFace().GetLineHeight());
    ASSERT_EQ(device->GetDrawCount(), 1u);
    const ZD3DDrawCall draw = device->GetDraws()[0];
    EXPECT_EQ(draw.Type, D3DPT_TRIANGLELIST);
    // Two glyphs at two triangles each, in one draw: 12 vertices, six to a quad.
    EXPECT_EQ(draw.PrimitiveCount, 4u);
    // 16 bytes of transformed position, 4 of colour and 8 for one texture coordinate pair.
    EXPECT_EQ(draw.Stride, 28u);
    EXPECT_EQ(draw.State.FVF, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(font->GetAtlasCount(), 1u);
    EXPECT_EQ(draw.State.Textures[0], font->GetAtlas(0));
    EXPECT_EQ(draw.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(draw.State.StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(draw.State.StageState(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));

    const std::vector<Vertex> v = Vertices(draw);
    for (const Vertex& vertex : v)
        EXPECT_EQ(vertex.Colour, 0xFF336699u);
    // Y grows downwards, so the baseline lies one ascent below the line's top, and BearingY is
    // subtracted from it to reach the glyph's top.
    const int32_t baseline = 20 + font->GetFace().GetAscent();
    const ID3DXFont::GlyphSlot a = Slot('A');
    const ID3DXFont::GlyphSlot b = Slot('B');
    // Quad 0 (A): top-left vertex first, bottom-right last.
    EXPECT_FLOAT_EQ(v[0].X, static_cast<float>(10 + a.BearingX));
    EXPECT_FLOAT_EQ(v[0].Y, static_cast<float>(baseline - a.BearingY));
    // The casts keep the sum signed, which matters when a bearing is negative.
    EXPECT_FLOAT_EQ(v[5].X, static_cast<float>(10 + a.BearingX + static_cast<int32_t>(a.Width)));
    EXPECT_FLOAT_EQ(v[5].Y, static_cast<float>(baseline - a.BearingY + static_cast<int32_t>(a.Height)));
    // Slot positions are in texels; dividing by the atlas size gives the 0 to 1 range of texture
    // coordinates.
    EXPECT_FLOAT_EQ(v[0].U, static_cast<float>(a.X) / ID3DXFont::AtlasSize);
    EXPECT_FLOAT_EQ(v[0].V, static_cast<float>(a.Y) / ID3DXFont::AtlasSize);
    // Quad 1 (B) starts one advance of A further.
    EXPECT_FLOAT_EQ(v[6].X, static_cast<float>(10 + a.Advance + b.BearingX));

    // The atlas holds the glyph: white texels with the coverage in alpha.
    const IDirect3DTexture9* atlas = font->GetAtlas(0);
    // Edge texels may have partial coverage, so one fully covered texel is enough to show that the
    // glyph was really rasterised.
    bool inked = false;
    for (uint32_t y = a.Y; y < a.Y + a.Height; ++y) {
        for (uint32_t x = a.X; x < a.X + a.Width; ++x) {
            uint32_t texel = 0;
            // Rows are found through the pitch, with four bytes to a texel; memcpy avoids reading
            // a byte pointer as an integer.
            std::memcpy(&texel, atlas->GetLevelData(0) + y * atlas->GetLevelPitch(0) + x * 4, 4);
            // The colour must be white even where coverage is zero, so that only alpha shapes the
            // glyph.
            EXPECT_EQ(texel & 0x00FFFFFFu, 0x00FFFFFFu);
            inked = inked || (texel >> 24) == 255;
        }
    }
    EXPECT_TRUE(inked);
}

TEST_F(FontDrawTest, AlignmentPlacesTheTextBlock)
{
    const RECT area{100, 50, 400, 150};
    const int32_t w = Width("Hi");
    const int32_t h = font->GetFace().GetLineHeight();
    struct Case
    {
        DWORD Format;
        int32_t Left; // pen start of the line
        int32_t Top;  // top of the line
    };
    // The area is 300 wide and 100 high. With w 20 and h 16, centring gives left 100 + 140 = 240
    // and top 50 + 42 = 92, while right and bottom give 380 and 134.
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 100, 50},
        {DT_CENTER, 100 + (300 - w) / 2, 50},
        {DT_RIGHT, 400 - w, 50},
        {DT_VCENTER, 100, 50 + (100 - h) / 2},
        {DT_CENTER | DT_VCENTER, 100 + (300 - w) / 2, 50 + (100 - h) / 2},
        {DT_RIGHT | DT_BOTTOM, 400 - w, 150 - h},
    };
    const ID3DXFont::GlyphSlot H = Slot('H');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        // Leaves only this case's draw in the list, which the count and index 0 below rely on.
        device->ClearRecords();
        RECT rect = area;
        const int32_t result = font->DrawTextA(nullptr, "Hi", -1, &rect, c.Format, 0xFFFFFFFFu);
        // With DT_VCENTER or DT_BOTTOM the result runs from the rectangle's top to the text's
        // bottom, otherwise it is the text height alone. For h 16 at the bottom: 134 + 16 - 50 =
        // 100, the full height of the area.
        EXPECT_EQ(result, (c.Format & (DT_VCENTER | DT_BOTTOM)) ? c.Top + h - area.top : h);
        ASSERT_EQ(device->GetDrawCount(), 1u);
        const std::vector<Vertex> v = Vertices(device->GetDraws()[0]);
        EXPECT_FLOAT_EQ(v[0].X, static_cast<float>(c.Left + H.BearingX));
        EXPECT_FLOAT_EQ(v[0].Y, static_cast<float>(c.Top + font->GetFace().GetAscent() - H.BearingY));
    }
}

TEST_F(FontDrawTest, ClippingCutsQuadsAtTheRectangle)
{
    const int32_t w = Width("WWWW");
    struct Case
    {
        RECT Rect;
        DWORD Format;
        bool Inside;     // every vertex inside the rectangle
        size_t MinDraws; // draws expected
    };
    const Case cases[] = {
        {{0, 0, w / 2, 40}, DT_LEFT, true, 1},              // right half cut
        {{0, 0, w / 2, 40}, DT_LEFT | DT_NOCLIP, false, 1}, // drawn past the edge
        {{0, 0, w, 6}, DT_VCENTER, true, 1},                // cut above and below
        {{0, 100, w, 200}, DT_LEFT, true, 1},               // wholly inside
    };
    for (const Case& c : cases) {
        // Names the case by its rectangle: right 60 and bottom 6 give 60006. The first two cases
        // share a number because they differ only in format.
        SCOPED_TRACE(c.Rect.right * 1000 + c.Rect.bottom);
        device->ClearRecords();
        RECT rect = c.Rect;
        font->DrawTextA(nullptr, "WWWW", -1, &rect, c.Format, 0xFFFFFFFFu);
        // The count must match exactly; it is not a lower limit.
        ASSERT_EQ(device->GetDrawCount(), c.MinDraws);
        bool inside = true;
        const std::vector<Vertex> v = Vertices(device->GetDraws()[0]);
        for (const Vertex& vertex : v) {
            // Edges count as inside, since a cut vertex lands exactly on the rectangle's border.
            inside = inside && vertex.X >= static_cast<float>(c.Rect.left) &&
                     vertex.X <= static_cast<float>(c.Rect.right) && vertex.Y >= static_cast<float>(c.Rect.top) &&
                     vertex.Y <= static_cast<float>(c.Rect.bottom);
            EXPECT_GE(vertex.U, 0.0f);
            EXPECT_LE(vertex.U, 1.0f);
        }
        EXPECT_EQ(inside, c.Inside);
    }
    // A cut quad keeps its texture mapping: the cut edge's U lies inside the glyph's texels.
    device->ClearRecords();
    const ID3DXFont::GlyphSlot W = Slot('W');
    // The right edge falls half a glyph width past the W's left side, so the cut goes through its
    // middle.
    RECT narrow{0, 0, W.BearingX + static_cast<int32_t>(W.Width) / 2, 40};
    font->DrawTextA(nullptr, "W", -1, &narrow, DT_LEFT, 0xFFFFFFFFu);
    ASSERT_EQ(device->GetDrawCount(), 1u);
    const std::vector<Vertex> v = Vertices(device->GetDraws()[0]);
    const float mid = static_cast<float>(W.X + W.Width / 2) / ID3DXFont::AtlasSize;
    // Vertex 1 is on the quad's right side, here the cut edge. One texel of tolerance covers the
    // halving of an odd width.
    EXPECT_NEAR(v[1].U, mid, 1.0f / ID3DXFont::AtlasSize);

    // Text wholly outside an empty rectangle draws nothing but still reports its height.
    device->ClearRecords();
    RECT tiny{0, 0, 0, 0};
    EXPECT_EQ(font->DrawTextA(nullptr, "Hi", -1, &tiny, DT_LEFT, 0), font->GetFace().GetLineHeight());
    EXPECT_EQ(device->GetDrawCount(), 0u);
}

TEST_F(FontDrawTest, MeasuringLinesAndBreaks)
{
    const int32_t h = font->GetFace().GetLineHeight();
    // Measuring draws nothing, sets right and bottom, and leaves trailing spaces out.
    RECT rect{5, 7, 0, 0};
    EXPECT_EQ(font->DrawTextA(nullptr, "AB", -1, &rect, DT_CALCRECT | DT_NOCLIP, 0), h);
    EXPECT_EQ(device->GetDrawCount(), 0u);
    // The rectangle starts at 5, so right is that offset plus the advances, not the bare width.
    EXPECT_EQ(rect.right, 5 + Slot('A').Advance + Slot('B').Advance);
    EXPECT_EQ(rect.bottom, 7 + h);
    EXPECT_EQ(Width("AB   "), Width("AB"));
    // A leading space counts in full, unlike the trailing ones above.
    EXPECT_EQ(Width(" ."), Width(".") + Slot(' ').Advance);
    // A count shorter than the text.
    EXPECT_EQ(Width("ABCD") - Width("ABC"), Slot('D').Advance);
    RECT part{0, 0, 0, 0};
    // A count of 2 stops after B, where -1 would read up to the terminating null.
    font->DrawTextA(nullptr, "ABCD", 2, &part, DT_CALCRECT, 0);
    EXPECT_EQ(part.right, Width("AB"));

    struct Case
    {
        const char* Text;
        DWORD Format;
        int32_t Width;
        int32_t Lines;
    };
    const int32_t word = Width("alpha");
    // A carriage return with a line feed is one break, and a final line feed opens an empty third
    // line. A box of one and a half words holds one word a line with DT_WORDBREAK; without the
    // flag the text stays on one line. Empty text has no lines and so height 0.
    const Case cases[] = {
        {"A\nB", 0, 400, 2},
        {"A\r\nB\n", 0, 400, 3},
        {"A\nB", DT_SINGLELINE, 400, 1},
        {"alpha alpha alpha", DT_WORDBREAK, word + word / 2, 3},
        {"alpha alpha alpha", 0, word + word / 2, 1},
        {"", 0, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        RECT box{0, 0, c.Width, 400};
        EXPECT_EQ(font->DrawTextA(nullptr, c.Text, -1, &box, c.Format | DT_CALCRECT, 0), c.Lines * h);
    }
    // The second line is drawn one line height lower.
    device->ClearRecords();
    RECT box{0, 0, 400, 400};
    font->DrawTextA(nullptr, "A\nA", -1, &box, 0, 0xFFFFFFFFu);
    ASSERT_EQ(device->GetDrawCount(), 1u);
    const std::vector<Vertex> v = Vertices(device->GetDraws()[0]);
    // Both letters share one draw, and the line feed adds no quad.
    ASSERT_EQ(v.size(), 12u);
    // The same letter on both lines makes the bearings cancel out, leaving only the line step.
    EXPECT_FLOAT_EQ(v[6].Y - v[0].Y, static_cast<float>(h));
    EXPECT_FLOAT_EQ(v[6].X, v[0].X);
}

TEST_F(FontDrawTest, CharactersWithoutAGlyphDrawAQuestionMark)
{
    const ID3DXFont::GlyphSlot question = Slot('?');
    ID3DXFont::GlyphSlot slot;
    EXPECT_TRUE(font->FindGlyph('?', slot));
    // A control character has no glyph and takes no room.
    EXPECT_FALSE(font->FindGlyph('\t', slot));
    // The slot still held the question mark's data, so a zero here shows that a failed lookup
    // overwrites the advance.
    EXPECT_EQ(slot.Advance, 0);
    EXPECT_GT(question.Advance, 0);
}

TEST(FontCreateTest, FailuresAreReported)
{
    // Starts as a non-null value that is never dereferenced, so the null check below proves that a
    // failed creation clears the output.
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(1);
    EXPECT_EQ(D3DXCreateFontA(nullptr, 16, 0, 400, 0, 0, 1, 0, 0, 0, "Arial", &font), E_FAIL);
    EXPECT_EQ(font, nullptr);
    EXPECT_STRNE(D3DXGetLastFontError(), "");
}
} // namespace
