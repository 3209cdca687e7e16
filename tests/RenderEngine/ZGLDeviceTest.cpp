// The OpenGL device on its own, in a window of SDL's offscreen driver (Mesa's llvmpipe where there is no GPU):
// fixed-function draws, vertex layouts, textures of each format, the state cache, render targets and the
// effect programs, checked by reading the frame back. Skipped, with the reason, when no OpenGL 3.3 context
// can be made.
#include "D3D9Types.h"
#include "ID3DXEffect.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"
#include "ZGLDevice.h"
#include "ZSDLWindow.h"
#include "ZWindowMessageQueue.h"

// LeakSanitizer looks this hook up by its unmangled name, hence extern "C". Each "leak:" entry is
// matched against the function, source and module names in a leak's stack, so blocks still held by
// the GL, SDL and LLVM libraries don't fail the run. In a build without the sanitizer nothing
// calls it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {
// The tests also write coordinates such as 48, 24 and 32 as plain numbers, so changing the frame
// size means changing those too.
constexpr int Width = 64;
constexpr int Height = 48;

// Channels are signed ints so that the differences taken by EXPECT_NEAR can't wrap around; alpha
// isn't kept.
struct Pixel
{
    int R, G, B;
};

// One window serves the whole suite, but every test gets a new device, so render, stage and
// sampler states set by one test don't carry over. Several tests lean on this by reading or using
// states they never set. Whatever a test changes on the window itself does carry over and has to
// be put back.
class ZGLDeviceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The last argument, 0, leaves a value already in the environment alone, so another driver
        // can be chosen from outside. It has to run before the window is created, because SDL
        // picks its video driver when video starts up.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // A failure isn't reported here: the null window and the text in s_Error are left for
        // SetUp, which turns them into a skip.
        s_Window = ZSDLWindow::Create(Width, Height, "ZGLDeviceTest", false, &s_Error);
    }
    static void TearDownTestSuite()
    {
        delete s_Window;
        s_Window = nullptr;
    }
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, yet TearDown still
        // runs. That is why m_Device starts as null and is tested there before its release.
        if (!s_Window)
            GTEST_SKIP() << "no OpenGL window: " << s_Error;
        std::string error;
        m_Device = ZGLDevice::Create(s_Window, &error);
        if (!m_Device)
            GTEST_SKIP() << "no OpenGL 3.3 device: " << error;
    }
    void TearDown() override
    {
        if (m_Device)
            m_Device->Release();
    }

    // Reads the whole frame back on each call and picks one pixel, with y counted downwards from
    // the top row. The position isn't checked, so x and y must lie inside the frame.
    Pixel At(int x, int y)
    {
        UINT w = 0, h = 0;
        const std::vector<uint8_t> pixels = m_Device->ReadPixels(w, h);
        // Four bytes per pixel, red first, with rows w pixels long: At(5, 5) in a 64 wide frame
        // starts at byte (5 * 64 + 5) * 4 = 1300.
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
        return Pixel{p[0], p[1], p[2]};
    }

    // A screen rectangle of pre-transformed vertices in one colour.
    void DrawRect(float left, float top, float right, float bottom, D3DCOLOR colour, float z = 0.0f)
    {
        // The field order has to match the vertex format set below: four floats of transformed
        // position, then the packed colour, 20 bytes in all, which is also the stride passed to
        // the draw.
        struct V
        {
            float X, Y, Z, Rhw;
            D3DCOLOR C;
        };
        // Strip order: the first triangle is bottom left, top left, bottom right; the second adds
        // top right. Swapping two corners would leave a gap in the rectangle.
        const V quad[4] = {{left, bottom, z, 1, colour},
                           {left, top, z, 1, colour},
                           {right, bottom, z, 1, colour},
                           {right, top, z, 1, colour}};
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        // A failed ASSERT returns from this helper and not from the calling test, which goes on
        // with the failure recorded.
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    }

    // Makes stage 0 pass the vertex's colour and alpha through with no texture involved, and turns
    // culling off so that the winding of the corners doesn't matter. Tests call it before
    // DrawRect, which sets only the vertex format.
    void FixedColourFromDiffuse()
    {
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    static inline ZSDLWindow* s_Window = nullptr;
    static inline std::string s_Error;
    ZGLDevice* m_Device = nullptr;
};

// The default tolerance of 3 steps out of 255 absorbs rounding in blending, filtering and narrow
// texel formats, while still telling the test colours apart.
void ExpectNear(const Pixel& p, int r, int g, int b, int tolerance = 3)
{
    EXPECT_NEAR(p.R, r, tolerance);
    EXPECT_NEAR(p.G, g, tolerance);
    EXPECT_NEAR(p.B, b, tolerance);
}
} // namespace

TEST_F(ZGLDeviceTest, ClearsAndDrawsPretransformedRectanglesWhereTheyLie)
{
    m_Device->Clear(true, true, D3DCOLOR_ARGB(255, 0, 0, 255), true);
    FixedColourFromDiffuse();
    // Covers x 0 to 32 and y 0 to 24. The sample at (40, 5) shares its rows but lies to the right,
    // and (50, 40) lies outside in both directions, so a flipped or stretched rectangle would be
    // noticed.
    DrawRect(0, 0, 32, 24, D3DCOLOR_ARGB(255, 255, 0, 0));
    ExpectNear(At(5, 5), 255, 0, 0);   // top left: the rectangle
    ExpectNear(At(50, 40), 0, 0, 255); // bottom right: the clear colour
    ExpectNear(At(40, 5), 0, 0, 255);
}

TEST_F(ZGLDeviceTest, DrawsFromMemoryLandWhereTheyLieAcrossTheStreamBuffersEndAndBeyondItsSize)
{
    struct V
    {
        float X, Y, Z, Rhw;
        D3DCOLOR C;
    };
    m_Device->Clear(true, true, 0xFF000000u, true);
    FixedColourFromDiffuse();
    // Each draw a column 8 pixels wide in its own colour behind a run of empty triangles, so the draws take
    // from a few bytes up to past the stream buffer's size and start it over more than once; indexed draws
    // name their corners above a lowest index.
    struct Case
    {
        // Plain cases use multiples of three, so the padding forms whole triangles and the
        // column's six vertices start on a triangle boundary. Indexed cases must keep padding + 3
        // within 16 bits: 65000 gives a highest index of 65003. At 20 bytes a vertex, 150000 of
        // them take 3,000,000 bytes and 480000 take 9,600,000.
        size_t padding; // vertices before the column's six (plain) or four (indexed)
        bool indexed;
        D3DCOLOR colour;
    };
    const Case cases[] = {
        {0, false, D3DCOLOR_ARGB(255, 255, 0, 0)},      {150000, false, D3DCOLOR_ARGB(255, 0, 255, 0)},
        {150000, false, D3DCOLOR_ARGB(255, 0, 0, 255)}, {480000, false, D3DCOLOR_ARGB(255, 255, 255, 0)},
        {4, true, D3DCOLOR_ARGB(255, 0, 255, 255)},     {65000, true, D3DCOLOR_ARGB(255, 255, 0, 255)},
        {0, false, D3DCOLOR_ARGB(255, 255, 255, 255)},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        // Case c covers x from 8c to 8c + 8, so the seven cases fill 56 of the 64 pixels and none
        // overlaps another.
        const float left = static_cast<float>(c * 8);
        const float right = left + 8.0f;
        const V corners[4] = {{left, 48, 0, 1, k.colour},
                              {left, 0, 0, 1, k.colour},
                              {right, 48, 0, 1, k.colour},
                              {right, 0, 0, 1, k.colour}};
        // The padding vertices all sit on one point, so the triangles they form have no area and
        // touch no pixel; they only take up room in the vertex data.
        std::vector<V> vertices(k.padding, V{0, 0, 0, 1, 0xFF000000u});
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        if (k.indexed) {
            vertices.insert(vertices.end(), corners, corners + 4);
            // The indices count from the start of the vertex array, not from the first corner, so
            // base serves both as the lowest index named to the draw and as the offset in each
            // entry.
            const uint16_t base = static_cast<uint16_t>(k.padding);
            const uint16_t indices[6] = {base,
                                         static_cast<uint16_t>(base + 1),
                                         static_cast<uint16_t>(base + 2),
                                         static_cast<uint16_t>(base + 2),
                                         static_cast<uint16_t>(base + 1),
                                         static_cast<uint16_t>(base + 3)};
            // Names base as the lowest index, then 4 vertices and 2 triangles. The pointer still
            // addresses vertex 0 of the array, so with base 65000 the corners are found 1,300,000
            // bytes in.
            ASSERT_EQ(m_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, base, 4, 2, indices, D3DFMT_INDEX16,
                                                       vertices.data(), sizeof(V)),
                      D3D_OK);
        } else {
            // A list has no shared corners, so the two strip triangles are spelled out as 0, 1, 2
            // and 2, 1, 3.
            const V list[6] = {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
            vertices.insert(vertices.end(), list, list + 6);
            // With 150000 padding vertices this is 150006 / 3 = 50002 triangles, of which the last
            // two are visible.
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3),
                                                vertices.data(), sizeof(V)),
                      D3D_OK);
        }
    }
    // The columns are checked after the last draw, so vertex data overwritten by a later draw
    // before an earlier one had used it would show as a wrong or missing column. Each sample is
    // taken in the middle of its column: case 3 is read at x = 28.
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c);
        const D3DCOLOR colour = cases[c].colour;
        ExpectNear(At(static_cast<int>(c * 8 + 4), 24), (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    }
}

TEST_F(ZGLDeviceTest, StageZeroModulatesTheTextureByTheDiffuseColourAndBlendsByAlpha)
{
    // A 2x2 X8R8G8B8 texture, all pure green, drawn modulated by white at half alpha over a red frame.
    IDirect3DTexture9* texture = nullptr;
    // One level, no usage flags, and an X8 format whose top byte carries no alpha.
    ASSERT_EQ(m_Device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int i = 0; i < 4; ++i)
        static_cast<uint32_t*>(locked.pBits)[i] = 0x0000FF00u; // alpha byte 0: X8 reads as opaque
    texture->UnlockRect(0);
    m_Device->Clear(true, true, D3DCOLOR_ARGB(255, 255, 0, 0), true);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // With these factors the result is source * alpha + frame * (1 - alpha).
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha comes from the vertex alone, so the blend below is governed by the 128 in the vertex
    // colour and not by the texel's zero top byte.
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    struct V
    {
        float X, Y, Z, Rhw;
        D3DCOLOR C;
        float U, V;
    };
    // Alpha 128 / 255 is about 0.502: green becomes 255 * 0.502 = 128 and the red of the frame
    // keeps 255 * 0.498 = 127, the values expected below.
    const D3DCOLOR c = D3DCOLOR_ARGB(128, 255, 255, 255);
    const V quad[4] = {
        {0, Height, 0, 1, c, 0, 1}, {0, 0, 0, 1, c, 0, 0}, {Width, Height, 0, 1, c, 1, 1}, {Width, 0, 0, 1, c, 1, 0}};
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    ExpectNear(At(32, 24), 127, 128, 0);
    // Unbinds the texture first, so that stage 0 no longer names it when the test gives up its
    // reference.
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(ZGLDeviceTest, DXT1TexturesUploadAsS3TCAndChangedTexelsUploadAgain)
{
    // One 4x4 DXT1 block: colour 0 as given, colour 1 black, every texel index 0.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Rewrites the single 8-byte block. The two end colours are 5-6-5 values stored low byte
    // first, so 0x001F becomes 1F 00 and 0xF800 becomes 00 F8. The zeroed rest gives a black
    // second colour and two-bit indices that all pick the first.
    auto fill = [&](uint16_t colour0) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        uint8_t* block = static_cast<uint8_t*>(locked.pBits);
        std::memset(block, 0, 8);
        block[0] = static_cast<uint8_t>(colour0 & 0xFF);
        block[1] = static_cast<uint8_t>(colour0 >> 8);
        texture->UnlockRect(0);
    };
    fill(0x001F); // pure blue
    m_Device->Clear(true, true, 0xFF000000u, true);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // No colour in this vertex: both stage arguments above read the texture, so the diffuse colour
    // plays no part.
    struct V
    {
        float X, Y, Z, Rhw;
        float U, V;
    };
    const V quad[4] = {
        {0, Height, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {Width, Height, 0, 1, 1, 1}, {Width, 0, 0, 1, 1, 0}};
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    ExpectNear(At(10, 10), 0, 0, 255);
    // The texture stays bound and SetTexture isn't called again, so the next draw has to notice by
    // itself that the texels have changed since the last upload.
    fill(0xF800); // now pure red
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    ExpectNear(At(10, 10), 255, 0, 0);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(ZGLDeviceTest, TheStateCacheSendsOnlyWhatChangedAndTheDepthTestHoldsBetweenDraws)
{
    m_Device->Clear(true, true, 0xFF000000u, true);
    FixedColourFromDiffuse();
    // No depth state is set here: the test relies on the new device testing and writing depth from
    // the start. This draw leaves 0.2 across the frame, which the later 0.8 fails against.
    DrawRect(0, 0, 64, 48, D3DCOLOR_ARGB(255, 0, 255, 0), 0.2f); // near
    // The counter is read around a draw whose states equal those of the draw before it, so the
    // difference is the cost of a draw with nothing to update. It is worked out before At(), whose
    // reading back would otherwise be counted in.
    const uint64_t before = m_Device->GetGLCallCount();
    DrawRect(0, 0, 32, 48, D3DCOLOR_ARGB(255, 255, 0, 0), 0.8f); // behind: hidden by the depth test
    const uint64_t repeated = m_Device->GetGLCallCount() - before;
    ExpectNear(At(10, 10), 0, 255, 0);
    m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // Taken after SetRenderState, so the extra call is expected during the draw and not when the
    // state is set. A device that sent the depth function at once would miss the count by one.
    const uint64_t beforeChange = m_Device->GetGLCallCount();
    // The same rectangle at the same depth as before: under ALWAYS it now covers the nearer green,
    // which shows that the changed function took effect.
    DrawRect(0, 0, 32, 48, D3DCOLOR_ARGB(255, 255, 0, 0), 0.8f);
    EXPECT_EQ(m_Device->GetGLCallCount() - beforeChange, repeated + 1) << "one more call: the depth function";
    ExpectNear(At(10, 10), 255, 0, 0);
}

TEST_F(ZGLDeviceTest, ARenderTargetKeepsWhatIsDrawnIntoItApartFromTheFrame)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        m_Device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    m_Device->Clear(true, true, D3DCOLOR_ARGB(255, 0, 0, 255), true);
    // Switching the target is expected to reset the viewport to the target's size, 16 here, and
    // passing null to return both to the window's frame. The white clear in between must reach the
    // target alone, so the frame still reads blue.
    ASSERT_TRUE(m_Device->SetRenderTarget(target));
    D3DVIEWPORT9 viewport{};
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    m_Device->Clear(true, true, D3DCOLOR_ARGB(255, 255, 255, 255), true);
    ASSERT_TRUE(m_Device->SetRenderTarget(nullptr));
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, static_cast<DWORD>(Width));
    ExpectNear(At(5, 5), 0, 0, 255); // the frame kept its own colour
    IDirect3DTexture9* plain = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain, nullptr), D3D_OK);
    // A texture created without D3DUSAGE_RENDERTARGET must be refused.
    EXPECT_FALSE(m_Device->SetRenderTarget(plain));
    plain->Release();
    target->Release();
}

TEST_F(ZGLDeviceTest, AnEffectPassDrawsWithItsGLSLProgramsAndValuesAndPutsItsStatesBackAtTheEnd)
{
    // The techniques keep the effect file syntax, while the programs sit in block comments marked
    // GLSL with a stage and a name. That name ties a block to the compile statement in the pass:
    // FlatVS and TintPS here. The uniform Tint takes its value from the effect parameter of the
    // same name, and attribute location 0 receives the position.
    const char* text = R"(
float4 Tint;
technique Solid
{
    pass P0
    {
        AlphaBlendEnable = true;
        VertexShader = compile vs_2_0 FlatVS();
        PixelShader = compile ps_2_0 TintPS();
    }
}
/*GLSL vertex FlatVS
layout(location = 0) in vec4 in_Position;
void main() { gl_Position = vec4(in_Position.xy, 0.0, 1.0); }
*/
/*GLSL fragment TintPS
uniform vec4 Tint;
out vec4 o_Colour;
void main() { o_Colour = Tint; }
*/
)";
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(ID3DXEffect::Create(m_Device, text, static_cast<UINT>(std::strlen(text)), &effect, &errors), D3D_OK)
        << errors;
    m_Device->Clear(true, true, 0xFF000000u, true);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const float tint[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    // Set before the pass is begun, so the value is in place when the programs are used by the
    // draw.
    effect->SetValue("Tint", tint, sizeof tint);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DWORD blend = 0;
    // Inside the pass the device itself reports the pass's AlphaBlendEnable. The second query,
    // after End, expects 0, the value the new device started with, since the test never sets this
    // state itself.
    m_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 1u);
    // Clip-space positions: the left half of the frame.
    const float quad[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {0, -1, 0}, {0, 1, 0}};
    m_Device->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    effect->EndPass();
    effect->End();
    m_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    ExpectNear(At(10, 24), 255, 255, 0);
    ExpectNear(At(50, 24), 0, 0, 0);
    effect->Release();
}

TEST_F(ZGLDeviceTest, AFixedFunctionPassDrawsItsSecondTextureStageAndLeavesTheDevicesStagesAsTheyWere)
{
    // The water's way: stage 0 the diffuse texture by the vertex colour, stage 1 (second technique only) the
    // environment texture blended over it by the texture factor's alpha.
    const char* text = R"(
texture DiffuseTex;
texture EnvironmentTex;
float4 BlendFactor;
technique One
{
    pass P0
    {
        Texture[0] = <DiffuseTex>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
    }
}
technique Two
{
    pass P0
    {
        TextureFactor = <BlendFactor>;
        Texture[0] = <DiffuseTex>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;
        Texture[1] = <EnvironmentTex>;
        ColorOp[1] = BlendFactorAlpha; ColorArg1[1] = Texture; ColorArg2[1] = Current;
        AlphaOp[1] = SelectArg2; AlphaArg2[1] = Current;
    }
}
)";
    // Makes a 2x2 texture of one colour and hands its reference to the caller, who must release
    // it. It uses EXPECT because ASSERT returns without a value, which a lambda returning a
    // pointer can't do.
    const auto solid = [this](uint32_t colour) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_Device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int i = 0; i < 4; ++i)
            static_cast<uint32_t*>(locked.pBits)[i] = colour;
        texture->UnlockRect(0);
        return texture;
    };
    IDirect3DTexture9* green = solid(0x0000FF00u);
    IDirect3DTexture9* blue = solid(0x000000FFu);
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(ID3DXEffect::Create(m_Device, text, static_cast<UINT>(std::strlen(text)), &effect, &errors), D3D_OK)
        << errors;
    effect->SetTexture("DiffuseTex", green);
    effect->SetTexture("EnvironmentTex", blue);
    // Only the alpha of the factor matters to BlendFactorAlpha: stage 1 gives texture * 0.25 +
    // current * 0.75, so green is 255 * 0.75 = 191 and blue 255 * 0.25 = 64.
    const float factor[4] = {0.0f, 0.0f, 0.0f, 0.25f};
    effect->SetValue("BlendFactor", factor, sizeof factor);
    m_Device->Clear(true, true, 0xFF000000u, true);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // There is a single set of texture coordinates for two stages. As each texture is one flat
    // colour, where a stage samples it makes no difference to the result.
    struct V
    {
        float X, Y, Z, Rhw;
        D3DCOLOR C;
        float U, V;
    };
    // Sets the format and draws a white rectangle, leaving textures and stages to whatever is in
    // force, so the same call serves inside a pass and outside one.
    const auto draw = [this](float left, float right, float top, float bottom) {
        const D3DCOLOR c = 0xFFFFFFFFu;
        const V quad[4] = {{left, bottom, 0, 1, c, 0, 1},
                           {left, top, 0, 1, c, 0, 0},
                           {right, bottom, 0, 1, c, 1, 1},
                           {right, top, 0, 1, c, 1, 0}};
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    };
    const float half = static_cast<float>(Width) / 2;
    // "Two" goes first and fills the left half (x 0 to 32); "One" then fills the right half (32 to
    // 64). In this order a second stage left over from "Two" would tint the right half blue.
    const char* techniques[2] = {"Two", "One"};
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(effect->SetTechnique(techniques[t]), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        draw(t * half, (t + 1) * half, 0, 24);
        effect->EndPass();
        effect->End();
    }
    // With no pass open the device's own stages draw: stage 0 as it is set, stage 1 disabled.
    m_Device->SetTexture(0, green);
    // Blue is bound to stage 1 on purpose: if a stage 1 operation had stayed behind from the
    // passes, it would mix into the lower half, which must come out pure green.
    m_Device->SetTexture(1, blue);
    draw(0, static_cast<float>(Width), 24, static_cast<float>(Height));
    ExpectNear(At(10, 10), 0, 191, 64); // a quarter of the blue over the green
    ExpectNear(At(50, 10), 0, 255, 0);  // stage 1 disabled: the green alone
    ExpectNear(At(10, 40), 0, 255, 0);  // the device's stages: untouched by the pass
    m_Device->SetTexture(0, nullptr);
    m_Device->SetTexture(1, nullptr);
    effect->Release();
    green->Release();
    blue->Release();
}

TEST_F(ZGLDeviceTest, AnEffectSamplerThatNamesNoAddressingUsesTheDevicesSamplerState)
{
    // The sampler names its filters but no address mode, which is the case under test. StretchVS
    // makes u from the clip position, x + 1, so it runs from 0 at the left edge to 2 at the right,
    // and v stays at 0.5.
    const char* text = R"(
texture Picture;
sampler First = sampler_state
{
    Texture = <Picture>;
    MinFilter = Point; MagFilter = Point;
};
technique Plain
{
    pass P0
    {
        VertexShader = compile vs_2_0 StretchVS();
        PixelShader = compile ps_2_0 PicturePS();
    }
}
/*GLSL vertex StretchVS
layout(location = 0) in vec4 in_Position;
out vec2 v_Tex;
void main() { gl_Position = vec4(in_Position.xy, 0.0, 1.0); v_Tex = vec2(in_Position.x + 1.0, 0.5); }
*/
/*GLSL fragment PicturePS
uniform sampler2D First;
in vec2 v_Tex;
out vec4 o_Colour;
void main() { o_Colour = texture(First, v_Tex); }
*/
)";
    // Two texels, red then green, stretched over u from 0 to 2 across the frame.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(2, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Texel 0 covers u from 0 to 0.5 and texel 1 from 0.5 to 1. Point filtering keeps the border
    // between them sharp.
    static_cast<uint32_t*>(locked.pBits)[0] = 0x00FF0000u;
    static_cast<uint32_t*>(locked.pBits)[1] = 0x0000FF00u;
    texture->UnlockRect(0);
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(ID3DXEffect::Create(m_Device, text, static_cast<UINT>(std::strlen(text)), &effect, &errors), D3D_OK)
        << errors;
    effect->SetTexture("Picture", texture);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Past u = 1, wrapping starts again at the red texel, while clamping stays on the last one,
    // green. WRAP is listed twice so that the change back from CLAMP is tested as well as the
    // change to it.
    const struct
    {
        DWORD Address;
        Pixel Beyond; // at u = 1.25
    } cases[] = {{D3DTADDRESS_WRAP, {255, 0, 0}}, {D3DTADDRESS_CLAMP, {0, 255, 0}}, {D3DTADDRESS_WRAP, {255, 0, 0}}};
    for (const auto& c : cases) {
        // Set on the device outside any pass; the effect, created once before the loop, must pick
        // up the new value at each turn.
        m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.Address);
        m_Device->Clear(true, true, 0xFF000000u, true);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        const float quad[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
        m_Device->SetFVF(D3DFVF_XYZ);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        effect->EndPass();
        effect->End();
        // The pixel at x = 8 has u of about 0.27, inside the first texel, so it reads red under
        // either mode; it shows that the picture itself is drawn correctly.
        ExpectNear(At(8, 24), 255, 0, 0);
        ExpectNear(At(40, 24), c.Beyond.R, c.Beyond.G, c.Beyond.B);
    }
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    effect->Release();
    texture->Release();
}

TEST_F(ZGLDeviceTest, FixedFunctionLightingLightsTheMaterialByTheDirectionalLight)
{
    // Stage 0 passes on the diffuse colour, which with lighting on is the lit result and with
    // lighting off the vertex's own colour.
    FixedColourFromDiffuse();
    D3DMATERIAL9 material{};
    // Diffuse and ambient differ so that the two terms can be told apart. Facing the light, the
    // sum is (0.2 + 1, 0.2 + 0.5, 0.2 + 0) = (1.2, 0.7, 0.2); red is capped at 1, which gives 255,
    // 178, 51.
    material.Diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    // The diffuse term uses the normal against the reversed direction: a normal of z = -1 gives 1,
    // and z = +1 gives -1, which counts as 0 and leaves the ambient 0.2 * 255 = 51.
    light.Direction = {0.0f, 0.0f, 1.0f}; // travelling away from the viewer
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, 1);
    const struct
    {
        DWORD Lighting;
        float NormalZ;
        Pixel Expected;
    } cases[] = {
        {1, -1.0f, {255, 178, 51}},  // facing the light: ambient plus the full diffuse
        {1, 1.0f, {51, 51, 51}},     // facing away: ambient only
        {0, -1.0f, {255, 255, 255}}, // lighting off: the vertex's own (white) colour
    };
    for (const auto& c : cases) {
        m_Device->SetRenderState(D3DRS_LIGHTING, c.Lighting);
        m_Device->Clear(true, true, 0xFF000000u, true);
        // Clip-space positions (the transforms are identities) with one normal.
        const float quad[4][6] = {{-1, -1, 0, 0, 0, c.NormalZ},
                                  {-1, 1, 0, 0, 0, c.NormalZ},
                                  {1, -1, 0, 0, 0, c.NormalZ},
                                  {1, 1, 0, 0, 0, c.NormalZ}};
        // The format carries no colour, so with lighting off the vertex counts as opaque white, as
        // the last case expects.
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        ExpectNear(At(32, 24), c.Expected.R, c.Expected.G, c.Expected.B);
    }
    m_Device->LightEnable(0, 0);
}

TEST_F(ZGLDeviceTest, TheWindowsCloseFocusAndSizeEventsBecomeWindowMessagesAndReachTheListener)
{
    ZWindowMessageQueue& queue = ZWindowMessageQueue::Get();
    // The queue is reached through a global accessor, so messages from earlier in the run could
    // still be in it and would upset the order checked below.
    queue.Clear();
    int seen = 0;
    // The listener is a plain function with a context pointer, so the lambda captures nothing and
    // counts through the address of seen. That address is valid only during this test, hence the
    // listener is removed right after the pump.
    queue.SetEventListener(
        [](const void* event, void* context) {
            if (event)
                ++*static_cast<int*>(context);
        },
        &seen);
    s_Window->InjectFocus(false);
    s_Window->InjectResize(80, 60);
    s_Window->InjectClose();
    queue.RunPump(); // the window registered its pump
    queue.SetEventListener(nullptr, nullptr);
    // At least three, not exactly three: the window may report further events of its own besides
    // the injected ones.
    EXPECT_GE(seen, 3);
    ZWindowMessage message{};
    // The messages are expected in the order of injection: focus, size, close.
    ASSERT_TRUE(queue.Take(message));
    EXPECT_EQ(message.Kind, ZWindowMessageKind::Activate);
    EXPECT_EQ(message.Active, 0);
    ASSERT_TRUE(queue.Take(message));
    EXPECT_EQ(message.Kind, ZWindowMessageKind::Size);
    EXPECT_EQ(message.Width, 80);
    EXPECT_EQ(message.Height, 60);
    EXPECT_EQ(s_Window->GetWidth(), 80);
    ASSERT_TRUE(queue.Take(message));
    EXPECT_EQ(message.Kind, ZWindowMessageKind::Quit);
    // The quit message stays for the message loop.
    EXPECT_TRUE(queue.HasQuit());
    // Taking the quit message doesn't remove it, so a second Take returns it again; Clear is what
    // empties the queue.
    ASSERT_TRUE(queue.Take(message));
    EXPECT_EQ(message.Kind, ZWindowMessageKind::Quit);
    queue.Clear();
    // The window is shared by the suite, so its size is put back for the tests that follow. The
    // pump has to run for the resize to be handled, and the last Clear drops the message it
    // causes.
    s_Window->InjectResize(Width, Height);
    queue.RunPump();
    queue.Clear();
}

TEST_F(ZGLDeviceTest, TexelsFilledByLockingShowAtTheNextDrawInEveryFormatAndALockedTextureKeepsItsLastCopy)
{
    // Each format's texels of opaque pure red, then of pure blue, filled into a 4x4 texture by locking.
    auto encode16 = [](D3DFORMAT format, bool red) -> uint16_t {
        switch (format) {
        case D3DFMT_R5G6B5:
            return red ? 0xF800 : 0x001F;
        case D3DFMT_A4R4G4B4:
            return red ? 0xFF00 : 0xF00F;
        default: // X1R5G5B5, A1R5G5B5
            return red ? 0xFC00 : 0x801F;
        }
    };
    // Reads the format from the texture and writes the matching bytes. Rows of uncompressed texels
    // are stepped by Pitch, in bytes, since a row may be longer than its texels.
    auto fill = [&](IDirect3DTexture9* texture, bool red) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* bits = static_cast<uint8_t*>(locked.pBits);
        const D3DFORMAT format = texture->GetFormat();
        const uint16_t colour565 = red ? 0xF800 : 0x001F;
        if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    reinterpret_cast<uint32_t*>(bits + y * locked.Pitch)[x] = red ? 0xFFFF0000u : 0xFF0000FFu;
        } else if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) {
            // One block: DXT3's explicit alpha all 15, DXT5's two alpha ends 255; colour 0, every index 0.
            uint8_t* colour = bits;
            // DXT3 and DXT5 blocks are 16 bytes, 8 of alpha followed by the same 8-byte colour
            // part that makes up a whole DXT1 block, so the colour pointer moves on by 8.
            if (format != D3DFMT_DXT1) {
                // For DXT5 the zeroed bytes after the two ends are alpha indices that pick the
                // first end, 255.
                std::memset(bits, format == D3DFMT_DXT3 ? 0xFF : 0, 8);
                bits[0] = bits[1] = 0xFF;
                colour = bits + 8;
            }
            std::memset(colour, 0, 8);
            colour[0] = static_cast<uint8_t>(colour565 & 0xFF);
            colour[1] = static_cast<uint8_t>(colour565 >> 8);
        } else {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    reinterpret_cast<uint16_t*>(bits + y * locked.Pitch)[x] = encode16(format, red);
        }
        texture->UnlockRect(0);
    };
    struct V
    {
        float X, Y, Z, Rhw;
        float U, V;
    };
    const V quad[4] = {
        {0, Height, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {Width, Height, 0, 1, 1, 1}, {Width, 0, 0, 1, 1, 0}};
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // The stages and the vertex format are set once for all formats; from here on the loop changes
    // just the bound texture.
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                 D3DFMT_A4R4G4B4, D3DFMT_DXT1,     D3DFMT_DXT3,   D3DFMT_DXT5};
    for (D3DFORMAT format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        m_Device->SetTexture(0, texture);
        fill(texture, true);
        m_Device->Clear(true, true, 0xFF000000u, true);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
        ExpectNear(At(20, 20), 255, 0, 0);
        // Refilled while still bound, and drawn without another clear: the quad covers the whole
        // frame, so any red left at the sample would mean the old texels were drawn.
        fill(texture, false);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
        ExpectNear(At(20, 20), 0, 0, 255);

        // While the level is locked (as by a filling thread) the draw shows the last copy; after the unlock,
        // what was written.
        if (format == D3DFMT_A8R8G8B8) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            // Green hasn't been used in this test so far, so the draw during the lock (still blue)
            // and the one after it can't be confused. Indexing straight through all 16 texels
            // relies on a pitch of exactly 16 bytes, four texels of four bytes.
            for (int i = 0; i < 16; ++i)
                static_cast<uint32_t*>(locked.pBits)[i] = 0xFF00FF00u;
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
            ExpectNear(At(20, 20), 0, 0, 255);
            texture->UnlockRect(0);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
            ExpectNear(At(20, 20), 0, 255, 0);
        }
        m_Device->SetTexture(0, nullptr);
        texture->Release();
    }
}
