// What the OpenGL device shows of textures filled by locking them: text drawn with a real font (its atlas
// pages are filled glyph by glyph while the text is drawn) and a movie picture copied into the movie
// texture. Read back from a window of SDL's offscreen driver (Mesa's llvmpipe where there is no GPU);
// skipped, with the reason, when no OpenGL 3.3 context can be made.
#include "D3D9Types.h"
#include "ID3DXFont.h"
#include "IDirect3DTexture9.h"
#include "ZGLDevice.h"
#include "ZMovieWriter.h"
#include "ZRenderPluginDevice.h"
#include "ZSDLWindow.h"
#include "render/ZMoviePlayer.h"
#include "render/ZRenderDriver.h"
#include "render/ZTexture.h"

#include "support/FileFixtures.h"

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int Width = 240;
constexpr int Height = 120;
constexpr D3DCOLOR Background = D3DCOLOR_ARGB(255, 0, 0, 96);
constexpr D3DCOLOR Yellow = D3DCOLOR_ARGB(255, 255, 255, 0);

struct Frame
{
    std::vector<uint8_t> Pixels;
    UINT W = 0, H = 0;
    const uint8_t* At(int x, int y) const { return Pixels.data() + (static_cast<size_t>(y) * W + x) * 4; }
};

class ZGLTextScreenshotTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        s_Window = ZSDLWindow::Create(Width, Height, "ZGLTextScreenshotTest", false, &s_Error);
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

    Frame Read()
    {
        Frame frame;
        frame.Pixels = m_Device->ReadPixels(frame.W, frame.H);
        return frame;
    }

    static inline ZSDLWindow* s_Window = nullptr;
    static inline std::string s_Error;
    ZGLDevice* m_Device = nullptr;
};

bool IsBackground(const uint8_t* p)
{
    return p[0] <= 2 && p[1] <= 2 && std::abs(p[2] - 96) <= 2;
}

// A pixel of yellow text over the background: red and green equal (the glyph's coverage), blue falling as
// they rise.
bool IsTextBlend(const uint8_t* p)
{
    const int coverage = p[0];
    const int blue = 96 * (255 - coverage) / 255;
    return std::abs(p[0] - p[1]) <= 3 && std::abs(p[2] - blue) <= 4;
}
} // namespace

TEST_F(ZGLTextScreenshotTest, TextShowsInItsColourInsideItsRectangleAndGlyphsAddedLaterShowToo)
{
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(m_Device, 24, 0, 700, 0, 0, 1, 0, 0, 0, "Tahoma", &font), D3D_OK)
        << D3DXGetLastFontError();
    m_Device->Clear(true, true, Background, true);

    // Three texts in turn: the second brings glyphs the atlas did not hold when the first was drawn, so the
    // atlas is locked and filled again after its first upload; the third repeats the first.
    struct Text
    {
        const char* Chars;
        RECT Rect;
    };
    Text texts[] = {{"Ember", {8, 8, 0, 0}}, {"Lijnq", {8, 44, 0, 0}}, {"Ember", {120, 8, 0, 0}}};
    for (Text& text : texts) {
        text.Rect.right = text.Rect.left;
        text.Rect.bottom = text.Rect.top;
        ASSERT_GT(font->DrawTextA(nullptr, text.Chars, -1, &text.Rect, DT_CALCRECT, Yellow), 0);
        ASSERT_LT(text.Rect.right, Width);
        RECT drawn = text.Rect;
        ASSERT_GT(font->DrawTextA(nullptr, text.Chars, -1, &drawn, DT_LEFT | DT_TOP, Yellow), 0);
    }
    const Frame frame = Read();
    ASSERT_EQ(frame.W, static_cast<UINT>(Width));

    auto inside = [&](int x, int y) {
        for (const Text& text : texts) {
            if (x >= text.Rect.left && x < text.Rect.right && y >= text.Rect.top && y < text.Rect.bottom)
                return true;
        }
        return false;
    };
    int outsideWrong = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (!inside(x, y) && !IsBackground(frame.At(x, y)))
                ++outsideWrong;
        }
    }
    EXPECT_EQ(outsideWrong, 0) << "pixels outside the texts' rectangles left the background";

    for (const Text& text : texts) {
        SCOPED_TRACE(text.Chars);
        int solid = 0, blended = 0, other = 0;
        for (int y = text.Rect.top; y < text.Rect.bottom; ++y) {
            for (int x = text.Rect.left; x < text.Rect.right; ++x) {
                const uint8_t* p = frame.At(x, y);
                if (p[0] >= 250 && p[1] >= 250 && p[2] <= 5)
                    ++solid;
                if (IsTextBlend(p))
                    ++blended;
                else
                    ++other;
            }
        }
        const int area = (text.Rect.right - text.Rect.left) * (text.Rect.bottom - text.Rect.top);
        EXPECT_GT(solid, area / 20) << "too few pixels in the text colour";
        EXPECT_LT(solid, area / 2) << "the rectangle is filled, not lettered";
        EXPECT_EQ(other, 0) << "pixels neither background nor text colour";
        EXPECT_GT(blended, 0);
    }

    // The same text shows the same pixels after the atlas was filled and uploaded again.
    const RECT& a = texts[0].Rect;
    const RECT& b = texts[2].Rect;
    ASSERT_EQ(a.right - a.left, b.right - b.left);
    int differing = 0;
    for (int y = 0; y < a.bottom - a.top; ++y) {
        for (int x = 0; x < a.right - a.left; ++x) {
            const uint8_t* p = frame.At(a.left + x, a.top + y);
            const uint8_t* q = frame.At(b.left + x, b.top + y);
            if (std::abs(p[0] - q[0]) > 2 || std::abs(p[2] - q[2]) > 2)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    font->Release();
}

TEST_F(ZGLTextScreenshotTest, AMoviePictureShowsItsColoursOnTheScreen)
{
    // A silent movie of two pictures: orange on the left half, teal on the right.
    fixtures::TempFolder folder;
    const std::string path = (folder / "halves.mpg").string();
    std::string error;
    {
        std::unique_ptr<ZMovieWriter> writer(ZMovieWriter::Create(path, 32, 32, 25, 0, error));
        ASSERT_TRUE(writer) << error;
        std::vector<uint8_t> pixels(32 * 32 * 4);
        for (size_t i = 0; i < 32 * 32; ++i) {
            const bool left = i % 32 < 16;
            pixels[i * 4 + 0] = left ? 20 : 160;  // blue
            pixels[i * 4 + 1] = left ? 120 : 160; // green
            pixels[i * 4 + 2] = left ? 230 : 20;  // red
        }
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(writer->WritePicture(pixels.data()));
        ASSERT_TRUE(writer->Finish());
    }
    m_Device->AddRef(); // the render device takes over one reference
    ZRenderPluginDevice device(m_Device, nullptr);
    ZRenderDriver::RenderDevice = &device;
    {
        std::unique_ptr<ZMoviePlayer> player(ZMoviePlayer::Open(&device, path.c_str(), error));
        ASSERT_TRUE(player) << error;
        player->SetPaced(false);
        ASSERT_EQ(player->Run(nullptr), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!player->Update() && std::chrono::steady_clock::now() < deadline)
            player->WaitForEnd(1);
        ASSERT_EQ(player->GetPictureCount(), 1u);
        m_Device->Clear(true, true, 0xFF000000u, true);
        ASSERT_EQ(device.DrawSprite(player->GetTexture(), 0, 0, Width, Height, nullptr, false, 1.0f), 0);
        const Frame frame = Read();
        auto expectNear = [&](int x, int y, int r, int g, int b) {
            const uint8_t* p = frame.At(x, y);
            EXPECT_NEAR(p[0], r, 24) << x << "," << y;
            EXPECT_NEAR(p[1], g, 24) << x << "," << y;
            EXPECT_NEAR(p[2], b, 24) << x << "," << y;
        };
        expectNear(Width / 4, Height / 2, 230, 120, 20);
        expectNear(3 * Width / 4, Height / 2, 20, 160, 160);
        player->Stop();
    }
    ZRenderDriver::RenderDevice = nullptr;
}
