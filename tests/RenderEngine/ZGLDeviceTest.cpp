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

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int Width = 64;
constexpr int Height = 48;

struct Pixel
{
    int R, G, B;
};

class ZGLDeviceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        s_Window = ZSDLWindow::Create(Width, Height, "ZGLDeviceTest", false, &s_Error);
    }
    static void TearDownTestSuite()
    {
        delete s_Window;
        s_Window = nullptr;
    }
    void SetUp() override
    {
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

    Pixel At(int x, int y)
    {
        UINT w = 0, h = 0;
        const std::vector<uint8_t> pixels = m_Device->ReadPixels(w, h);
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
        return Pixel{p[0], p[1], p[2]};
    }

    // A screen rectangle of pre-transformed vertices in one colour.
    void DrawRect(float left, float top, float right, float bottom, D3DCOLOR colour, float z = 0.0f)
    {
        struct V
        {
            float X, Y, Z, Rhw;
            D3DCOLOR C;
        };
        const V quad[4] = {{left, bottom, z, 1, colour}, {left, top, z, 1, colour}, {right, bottom, z, 1, colour},
                           {right, top, z, 1, colour}};
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    }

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
    DrawRect(0, 0, 32, 24, D3DCOLOR_ARGB(255, 255, 0, 0));
    ExpectNear(At(5, 5), 255, 0, 0);     // top left: the rectangle
    ExpectNear(At(50, 40), 0, 0, 255);   // bottom right: the clear colour
    ExpectNear(At(40, 5), 0, 0, 255);
}
