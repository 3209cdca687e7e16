/*
 * Draws loading frames straight from the calling code: a changed progress pair passes through
 * clear, begin, sprites, end and present in a single call. The steps go to an installed output or,
 * without one, to an adapter over the engine's global driver, device and window. All state is
 * static, so pictures, last pair and output are shared by every caller. Pictures have to be loaded
 * or set before a frame can show more than a cleared screen.
 */
#include "world/ZLoadingScreen.h"
#include "render/ZRenderWindow.h"
#include "render/ZRenderDevice.h"
#include "core/ZGlobal.h"
#include "render/IGameHost.h"
#include "core/ZClassFarm.h"
#include "core/ZStartUpClock.h"

#include "render/ZGameState.h"
#include "core/ZRect.h"
#include "render/ZRenderDriver.h"
#include "render/ZTexture.h"

ZTexture* ZLoadingScreen::s_Held[3] = {};
ZTexture* ZLoadingScreen::s_Loading = nullptr;
ZTexture* ZLoadingScreen::s_MenuPicture = nullptr;
// No progress of zero or more matches -1, so the first pair is drawn even when it is (0, 0).
long ZLoadingScreen::s_LastA = -1;
long ZLoadingScreen::s_LastB = -1;
ZLoadingScreen::Output* ZLoadingScreen::s_Output = nullptr;

namespace {
// The engine's flat render functions.
class EngineOutput final : public ZLoadingScreen::Output
{
public:
    unsigned long ScreenWidth() override { return ZGetGameHost().GetScreenWidth(); }
    unsigned long ScreenHeight() override { return ZGetGameHost().GetScreenHeight(); }
    bool IsMenuActive() override { return ZGetGameHost().IsMenuActive(); }
    float ScaleX() override { return GUIScaleX; }
    float ScaleY() override { return GUIScaleY; }
    void Clear() override
    {
        if (Global && Global->RenderDriver)
            Global->RenderDriver->Clear(true);
    }
    void Begin() override
    {
        if (Global && Global->RenderDriver)
            Global->RenderDriver->BeginScene(nullptr);
    }
    void DrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source) override
    {
        if (texture && Global && Global->RenderDevice)
            Global->RenderDevice->DrawSprite(texture, left, top, right, bottom, source, true, 1.0f);
    }
    void End() override
    {
        if (Global && Global->RenderDriver)
            Global->RenderDriver->EndScene();
    }
    void Blit() override
    {
        if (Global && Global->ActiveWindow)
            Global->ActiveWindow->Present(Global->RenderDevice);
    }
};

EngineOutput g_engineOutput;
} // namespace

void ZLoadingScreen::LoadPictures()
{
    ZStartUpClock::Scope timed("pictures");
    // The slots are overwritten below; without this the references they still hold would be lost.
    ReleasePictures();
    const char* const names[3] = {"GUI/crno.DDS", "GUI/loading.DDS", "GUI/loading2.DDS"};
    for (int i = 0; i < 3; ++i) {
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, names[i]);
        // The class is checked before the cast. An object of another class gives its reference
        // back, and its slot stays null.
        if (object && object->GetClassID() == ZTexture::ClassID)
            s_Held[i] = static_cast<ZTexture*>(object);
        else if (object)
            object->Release();
    }
    SetTextures(s_Held[1], s_Held[2]);
}

void ZLoadingScreen::ReleasePictures()
{
    for (ZTexture*& texture : s_Held) {
        if (!texture)
            continue;
        // The drawing pointers hold no reference of their own, so they are cleared before the
        // texture goes. Textures set from elsewhere match no slot and stay set.
        if (s_Loading == texture)
            s_Loading = nullptr;
        if (s_MenuPicture == texture)
            s_MenuPicture = nullptr;
        texture->Release();
        texture = nullptr;
    }
}

void ZLoadingScreen::SetTextures(ZTexture* loading, ZTexture* menuPicture)
{
    s_Loading = loading;
    s_MenuPicture = menuPicture;
}

void ZLoadingScreen::ResetLastPair()
{
    s_LastA = -1;
    s_LastB = -1;
}

void ZLoadingScreen::SetOutput(Output* output)
{
    s_Output = output;
}

void ZLoadingScreen::DrawLoadingProgress(long a, long b, long)
{
    if (a == s_LastA && b == s_LastB)
        return;
    // Remembered even if no picture is set, so a picture set later appears only with a new pair or
    // after ResetLastPair.
    s_LastA = a;
    s_LastB = b;

    Output& out = s_Output ? *s_Output : static_cast<Output&>(g_engineOutput);
    // Statics of the render driver, left at zero after the frame.
    ZRenderDriver::R = 0.0f;
    ZRenderDriver::G = 0.0f;
    ZRenderDriver::B = 0.0f;
    const long width = static_cast<long>(out.ScreenWidth());
    const long height = static_cast<long>(out.ScreenHeight());
    out.Clear();
    out.Begin();
    ZRect picture(0, 0, PictureWidth, PictureHeight);
    if (out.IsMenuActive()) {
        if (s_MenuPicture)
            out.DrawSprite(s_MenuPicture, 0, 0, width, height, &picture);
    } else if (s_Loading) {
        out.DrawSprite(s_Loading, 0, 0, width, height, &picture);
        // Pair (100, 0) gives 100 * 688 / 200 = 344: at scale 1 the source columns 0 to 344 land
        // on x 167 to 511. Source and target widen together, so the bar is uncovered rather than
        // stretched.
        const long length = BarLength(a, b);
        const float sx = out.ScaleX();
        const float sy = out.ScaleY();
        ZRect bar(0, PictureHeight, static_cast<int32_t>(length), BarSourceBottom);
        out.DrawSprite(s_Loading, static_cast<long>(static_cast<float>(BarLeft) * sx),
                       static_cast<long>(static_cast<float>(BarTop) * sy),
                       static_cast<long>(static_cast<float>(BarLeft + length) * sx),
                       static_cast<long>(static_cast<float>(BarBottom) * sy), &bar);
    }
    out.End();
    out.Blit();
}
