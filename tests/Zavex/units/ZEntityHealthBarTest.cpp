// A unit's health bar and group number: the strip's corners, texture rows and device states on the
// recording device, and the number's text, font and place for health levels and group states.
#include "support/ResourceTestRig.h"
#include "support/UnitFakes.h"
#include "ZD3DRecordingDevice.h"
#include "core/ZBoundVolume.h"
#include "core/ZFloatToInt.h"
#include "core/ZRect.h"
#include "render/IGameHost.h"
#include "render/ZGameState.h"
#include "render/ZQuadBatch.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZViewport.h"
#include "units/ZVERTEXBIL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// Deleter for Ref. It gives back the test's one reference through Release, so the object's own
// count decides when it goes; a plain delete would pass over that count.
struct Releaser
{
    void operator()(ZObject* object) const { object->Release(); }
};
template <class T> using Ref = std::unique_ptr<T, Releaser>;

struct DrawnText
{
    unsigned long Font;
    std::string Text;
    unsigned long Format;
    unsigned long Colour;
    ZRect Rect;
    int Count;
};

// The font and text hooks are plain function pointers and cannot capture a fixture, so what they
// record lives in globals. SetUp empties both lists, and the tests empty the texts again before
// each render they look at.
std::vector<DrawnText> g_texts;
std::vector<int> g_fontHeights;

// Fake font maker. Width, weight, slant and face are checked here on each call; only the height is
// kept for the test to compare. The returned 7 must come back as DrawnText::Font, which shows that
// the made font is the one drawn with.
unsigned long CreateFont(int height, unsigned int width, unsigned int weight, bool italic, const char* face)
{
    g_fontHeights.push_back(height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(weight, 700u);
    EXPECT_FALSE(italic);
    EXPECT_STREQ(face, "Arial");
    return 7;
}

// Fake text drawer. The string and the rectangle are copied, since the caller's buffers need not
// outlive the call.
bool DrawText(unsigned long font, const char* text, unsigned long format, unsigned long colour, ZRect* rect, int count)
{
    g_texts.push_back({font, text, format, colour, *rect, count});
    return true;
}

// Gives the entity code a viewport through which the group number is placed on the screen. The
// test projects through the same viewport to work out the expected rectangle.
class ViewportHost : public IGameHost
{
public:
    ZViewport* GetActiveViewport() const override { return Viewport; }
    ZViewport* Viewport = nullptr;
};

class HealthBarTest : public ::testing::Test
{
protected:
    // Puts the engine's global state into a known condition and keeps what it replaces for
    // TearDown. Identity view and projection make the expected corners simple to compute.
    void SetUp() override
    {
        m_PreviousHost = &ZGetGameHost();
        m_Host.Viewport =
            new ZViewport(new RecordingRenderWindow(1, 800, 600, nullptr), static_cast<ZVIEWPORTTYPE>(1), nullptr);
        ZSetGameHost(&m_Host);
        ZEntity::SetFontFunctions(&CreateFont, &DrawText);
        // The font id is a static that outlives a test. Set to -1, it makes the next drawn number
        // ask CreateFont again; a leftover id would leave g_fontHeights empty.
        ZEntity::FONTID = -1;
        g_texts.clear();
        g_fontHeights.clear();
        m_SavedView = ZRenderDriver::ViewMatrix;
        m_SavedProjection = ZRenderDriver::ProjectionMatrix;
        ZRenderDriver::ViewMatrix.Identity();
        ZRenderDriver::ProjectionMatrix.Identity();
        ZRenderDevice::ShadowMappingInProgress = 0;
        // The bar takes its picture from this texture. 1024 leaves room for the steps of 10/1024
        // that the row checks expect, one step for each health point.
        rig.WriteTexture("linijice.dds", 4, 1024, true);
    }
    void TearDown() override
    {
        ZEntity::SetFontFunctions(nullptr, nullptr);
        ZEntity::FONTID = -1;
        // The previous host goes back before the viewport is deleted, so the global host does not
        // lead to a freed viewport.
        ZSetGameHost(m_PreviousHost);
        delete m_Host.Viewport;
        ZRenderDriver::ViewMatrix = m_SavedView;
        ZRenderDriver::ProjectionMatrix = m_SavedProjection;
    }

    // A seen unit of a player at (5, 0, 7) whose box is 2 high.
    static unittest::FakeEntity* MakeUnit(ENTID kind)
    {
        auto* unit = new unittest::FakeEntity(kind);
        // Flag 1 marks a player's unit and 0x100 one that is seen. The bar needs both, so a test
        // that wants no bar takes just one condition away.
        unit->FlagEnable(1 | 0x100);
        ZVector3 low(-1.0f, 0.0f, -1.0f);
        ZVector3 high(1.0f, 2.0f, 1.0f);
        unit->GetBoundingVolume()->AddPoint(low);
        unit->GetBoundingVolume()->AddPoint(high);
        unit->SetPosition(ZVector3(5.0f, 0.0f, 7.0f));
        // The caller owns the reference that new created and must release it; the tests do so by
        // wrapping the result in Ref.
        return unit;
    }

    ResourceTestRig rig;
    ViewportHost m_Host;
    IGameHost* m_PreviousHost = nullptr;
    ZMatrix4 m_SavedView;
    ZMatrix4 m_SavedProjection;
};

// Picks the triangle strips drawn straight from memory, the form in which bars reach the device.
// Other draws are left out, so an empty result speaks of bars only. The calls are copied and stay
// valid after the records are cleared.
std::vector<ZD3DDrawCall> StripDraws(ZD3DRecordingDevice& raw)
{
    std::vector<ZD3DDrawCall> strips;
    for (const ZD3DDrawCall& draw : raw.GetDraws())
        if (draw.Kind == ZD3DCallKind::DrawPrimitiveUP && draw.Type == D3DPT_TRIANGLESTRIP)
            strips.push_back(draw);
    return strips;
}
} // namespace

// Renders one unit per row and reads the bar back from the recorded draw: first the device state,
// then the four corners with their texture rows, and last the number, whose place is derived from
// the recorded top left corner.
TEST_F(HealthBarTest, BarCornersRowsAndGroupNumberFollowHealthSizeAndGroup)
{
    struct Case
    {
        const char* name;
        ENTID kind;
        int32_t health;
        float width, length;
        int32_t group;
        bool selected;
        float yaw;          // camera turn about the vertical axis
        bool bar;           // a bar is drawn
        // The rows fit 0.77 times the larger of width and length, with that size capped at 2. For
        // 1.0 x 1.5 it is 0.77 * 1.5 = 1.155; for 3 x 4 the 4 counts as 2, giving 1.54.
        float halfWidth;    // half the bar's width
        float centreHeight; // above the ground
        // The number shown is the group index plus one, so group 0 reads "1" and group 9 reads
        // "10"; -1 means no group and no text. The aircraft row shows that a unit need not be
        // selected to get its number.
        const char* text;   // group number drawn, or null
    };
    const Case cases[] = {
        {"full health, no group", ENTID_HUMAN, 100, 1.0f, 0.5f, -1, false, 0.0f, true, 0.77f, 2.6f, nullptr},
        {"half health, group 0", ENTID_HUMAN, 50, 1.0f, 1.5f, 0, true, 0.0f, true, 1.155f, 2.6f, "1"},
        {"one point, group 9", ENTID_TANK, 1, 3.0f, 4.0f, 9, true, 0.0f, true, 1.54f, 2.6f, "10"},
        {"aircraft, turned camera", ENTID_AIR, 75, 2.0f, 1.0f, 3, false, 1.0f, true, 1.54f, 1.3f, "4"},
        {"dead: nothing drawn", ENTID_HUMAN, 0, 1.0f, 1.0f, 2, true, 0.0f, false, 0.0f, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the view turned, the bar has to turn too in order to face the camera. The corner
        // checks below go through the same matrix, so they hold for each yaw.
        ZRenderDriver::ViewMatrix.SetRotateY(c.yaw);
        Ref<unittest::FakeEntity> unit(MakeUnit(c.kind));
        unit->SetSize(c.width, c.length);
        unit->SetHealth(c.health);
        unit->SetGroupNumber(c.group);
        if (c.selected)
            unit->FlagEnable(2);
        // A scale of 2 is left on the device on purpose: a bar drawn without setting its own world
        // transform would show 2 on the diagonal instead of 1.
        D3DMATRIX shifted{};
        for (int i = 0; i < 4; ++i)
            shifted.m[i][i] = 2.0f;
        rig.Raw().SetTransform(D3DTS_WORLD, &shifted); // the bar sets its own (identity) transform
        rig.Raw().ClearRecords();
        g_texts.clear();

        unit->Render(&rig.Device(), nullptr);

        const std::vector<ZD3DDrawCall> strips = StripDraws(rig.Raw());
        if (!c.bar) {
            EXPECT_TRUE(strips.empty());
            EXPECT_TRUE(g_texts.empty());
            continue;
        }
        // Stops the test here if the count is wrong, because strips[0] is read next.
        ASSERT_EQ(strips.size(), 1u);
        const ZD3DDrawCall& draw = strips[0];
        EXPECT_EQ(draw.PrimitiveCount, 2u);
        // 20 bytes are three position floats and two texture floats, 12 + 8, which agrees with the
        // vertex format checked next.
        EXPECT_EQ(draw.Stride, 20u);
        EXPECT_EQ(draw.State.FVF, DWORD(D3DFVF_XYZ | D3DFVF_TEX1));
        EXPECT_NE(draw.State.Textures[0], nullptr);
        EXPECT_EQ(draw.State.RenderState(D3DRS_ALPHATESTENABLE), 0u);
        EXPECT_EQ(draw.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(draw.State.RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
        EXPECT_EQ(draw.State.RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
        // Stage 0 passes the texture's colour and alpha through alone, as the vertices carry no
        // colour, and stage 1 is switched off so that nothing left from an earlier draw is mixed
        // in.
        EXPECT_EQ(draw.State.StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
        EXPECT_EQ(draw.State.StageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
        EXPECT_EQ(draw.State.StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
        EXPECT_EQ(draw.State.StageState(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
        EXPECT_EQ(draw.State.StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(draw.State.StageState(1, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(draw.State.VertexShader, nullptr);
        EXPECT_EQ(draw.State.PixelShader, nullptr);
        const D3DMATRIX& world = draw.State.Transform(D3DTS_WORLD);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(world.m[row][col], row == col ? 1.0f : 0.0f);

        // Corners: right top, left top, right bottom, left bottom, in camera space about the centre.
        const ZVector3 centre(5.0f, c.centreHeight, 7.0f);
        const float sides[4] = {1.0f, -1.0f, 1.0f, -1.0f};
        // The strip lies above its centre point, from 0.87 to 1.0, so it is 0.13 high whatever the
        // unit's size.
        const float heights[4] = {1.0f, 1.0f, 0.87f, 0.87f};
        // Each lost health point moves the picture down by 0.009765625, which is 10/1024. At
        // health 50 the top is 50 * 0.009765625 = 0.48828125; at health 1 the bottom is 1000/1024,
        // still inside the texture.
        const float v = static_cast<float>(100 - c.health) * 0.009765625f;
        const float rows[4] = {v, v, v + 0.009765625f, v + 0.009765625f};
        for (UINT i = 0; i < 4; ++i) {
            const ZVERTEXBIL vertex = draw.Vertex<ZVERTEXBIL>(i);
            // Taking the centre away and turning the rest by the view gives the corner as the
            // camera sees it. A depth of 0 for all four means that the bar faces the camera
            // squarely.
            const ZVector3 inCamera = ZRenderDriver::ViewMatrix * (vertex.position - centre);
            EXPECT_NEAR(inCamera.x, sides[i] * c.halfWidth, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(inCamera.y, heights[i], 1e-4f) << "vertex " << i;
            EXPECT_NEAR(inCamera.z, 0.0f, 1e-4f) << "vertex " << i;
            EXPECT_FLOAT_EQ(vertex.uv.x, i % 2 == 0 ? 1.0f : 0.0f) << "vertex " << i;
            EXPECT_FLOAT_EQ(vertex.uv.y, rows[i]) << "vertex " << i;
        }

        if (!c.text) {
            EXPECT_TRUE(g_texts.empty());
            continue;
        }
        ASSERT_EQ(g_texts.size(), 1u);
        const DrawnText& text = g_texts[0];
        EXPECT_EQ(text.Font, 7u);
        EXPECT_EQ(text.Text, c.text);
        // The count is the number of characters without the closing null, so 2 for "10".
        EXPECT_EQ(text.Count, static_cast<int>(std::string(c.text).size()));
        EXPECT_EQ(text.Format, 4u);
        EXPECT_EQ(text.Colour, 0xFFFFFF00u);
        // The top left corner through the window (identity projection: x, y in -1..1 across 800 x 600).
        ZVector3 screen;
        // Vertex 1 is the left top corner. In the group 0 row its x is 5 - 1.155 = 3.845, which
        // lands near pixel 1938, right of the 800 wide window, so the number is issued even when
        // it falls outside.
        m_Host.Viewport->GetRenderWindow()->Project(draw.Vertex<ZVERTEXBIL>(1).position, screen);
        EXPECT_EQ(text.Rect.MinX, RoundToInt(screen.x));
        EXPECT_EQ(text.Rect.MinY, RoundToInt(screen.y));
        EXPECT_EQ(text.Rect.MaxX - text.Rect.MinX, 20);
        EXPECT_EQ(text.Rect.MaxY - text.Rect.MinY, 20);
    }
    // The font is made once, 14 high at GUI scale GUIScaleY.
    ASSERT_EQ(g_fontHeights.size(), 1u);
    // Three rows draw a number but only one height was recorded, so the font is kept between units
    // and not made for each text.
    EXPECT_EQ(g_fontHeights[0], RoundToInt(14.0f * GUIScaleY));
}

// Each row takes away one condition and leaves the others met. The unit also has a group, so both
// the strip and the number would appear if the condition were ignored.
TEST_F(HealthBarTest, NoBarForNonUnitsOrInTheShadowPass)
{
    struct Case
    {
        const char* name;
        bool unitFlag;
        int32_t shadowPass;
    };
    const Case cases[] = {{"not a player's unit", false, 0}, {"shadow pass", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<unittest::FakeEntity> unit(MakeUnit(ENTID_HUMAN));
        if (!c.unitFlag)
            unit->FlagDisable(1);
        unit->SetGroupNumber(1);
        ZRenderDevice::ShadowMappingInProgress = c.shadowPass;
        rig.Raw().ClearRecords();
        g_texts.clear();
        unit->Render(&rig.Device(), nullptr);
        EXPECT_TRUE(StripDraws(rig.Raw()).empty());
        EXPECT_TRUE(g_texts.empty());
    }
    // The flag is global; left at 1 it would suppress bars in whatever renders next.
    ZRenderDevice::ShadowMappingInProgress = 0;
}

// While a Gather is open, bars are collected instead of drawn, and its end sends them as one
// strip. Both units have the same size, so only their x differs.
TEST_F(HealthBarTest, TheBarsOfTheScenePassGoToTheDeviceAsOneDraw)
{
    Ref<unittest::FakeEntity> first(MakeUnit(ENTID_HUMAN));
    Ref<unittest::FakeEntity> second(MakeUnit(ENTID_HUMAN));
    second->SetPosition(ZVector3(9.0f, 0.0f, 7.0f));
    first->SetSize(1.0f, 0.5f);
    second->SetSize(1.0f, 0.5f);
    rig.Raw().ClearRecords();
    {
        // The gathering lasts as long as this object. The inner braces end it before the strips
        // are counted; without them the list would still be empty there.
        const ZQuadBatch::Gather pass(ZQuadBatch::SceneQuads(), &rig.Device());
        first->Render(&rig.Device(), nullptr);
        second->Render(&rig.Device(), nullptr);
        EXPECT_TRUE(StripDraws(rig.Raw()).empty()) << "nothing drawn before the pass ends";
    }
    const std::vector<ZD3DDrawCall> strips = StripDraws(rig.Raw());
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].PrimitiveCount, 8u); // two quads and the four degenerate triangles joining them
    EXPECT_EQ(strips[0].State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    // The first bar's corners about x = 5, the second's about x = 9 from the strip's seventh vertex on.
    EXPECT_NEAR(strips[0].Vertex<ZVERTEXBIL>(1).position.x, 5.0f - 0.77f, 1e-4f);
    // Vertices 0 to 3 are the first bar, 4 and 5 are repeats that join the two, and 6 to 9 are the
    // second bar. Ten vertices in a strip make 10 - 2 = 8 triangles, the count checked above.
    EXPECT_NEAR(strips[0].Vertex<ZVERTEXBIL>(6).position.x, 9.0f + 0.77f, 1e-4f);
    EXPECT_NEAR(strips[0].Vertex<ZVERTEXBIL>(9).position.x, 9.0f - 0.77f, 1e-4f);
}
