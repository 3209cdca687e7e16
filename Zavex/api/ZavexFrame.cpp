// The frame: Render checks the hidden key sequences (ZHiddenSequences), begins the scene on the render
// driver, draws the shadow map when the driver can, draws the scene through a drawing camera derived from the
// player's camera, lets the HUD and the active GUI draw over it, adds the hidden-sequence overlays and the
// pause picture, ends the scene and has the active window present it.
//
// Both passes swap the record's current camera for their own and always put it back before returning; the
// logical camera that the player moves is never changed by drawing. Every drawable decides from
// ZRenderDevice::ShadowMappingInProgress and ZRenderDriver::RenderAlphaBlended what it draws. Main thread only.
#include "api/Zavex.h"
#include "api/ZApiFailure.h"
#include "api/ZavexAPI.h"

#include "render/ZGameState.h"
#include "api/ZHiddenSequences.h"
#include "api/ZInputDevice.h"

#include "IDirect3DDevice9.h"

#include "core/ZBoundAABB.h"
#include "core/ZFloatToInt.h"
#include "core/ZGlobal.h"
#include "core/ZNode.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "render/ZCamera.h"
#include "render/ZDecalManager.h"
#include "render/ZEffectManager.h"
#include "render/ZParticleQueue.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZShaderManager.h"
#include "render/ZSun.h"
#include "render/ZTexture.h"
#include "render/ZViewport.h"
#include "render/ZViewportManager.h"
#include "units/ZLandMineManager.h"
#include "world/ZMap.h"

#include <cstring>

namespace {
// The camera's height limits, shared with the camera motion.
constexpr float CameraMinHeight = 8.0f;
constexpr float CameraMaxHeight = 69.0f;

// The shadow-drawing switch of the game settings: shadows are drawn while it is on.
bool ShadowMappingEnabled = true;
// 0 = no fade, 1 = black.
float FadeFactor = 0.0f;
// Look-at point of the previous shadow pass.
ZVector3 LastShadowLookAt;
// The overlay and HUD fonts, made on the first frame (-1 until then).
int32_t OverlayFont = -1;
int32_t HUDFont = -1;

void CreateFrameFonts()
{
    if (OverlayFont == -1)
        OverlayFont =
            static_cast<int32_t>(ZavexFontCreate(static_cast<int>(14.0f * GUIScaleY), 0, 700, false, "Courier New"));
    if (HUDFont == -1)
        HUDFont =
            static_cast<int32_t>(ZavexFontCreate(static_cast<int>(18.0f * GUIScaleY), 8, 700, false, "Courier New"));
}

// The overlays of the hidden sequences that are shown: a picture at its own size at 23, 23, a text in opaque
// white, or an action that runs once and clears its flag.
void DrawHiddenOverlays()
{
    ZHiddenSequences& sequences = ZHiddenSequences::Get();
    for (int i = 0; i < ZHiddenSequences::Count; ++i) {
        if (!sequences.IsShown(i))
            continue;
        const ZHiddenSequences::Record& record = sequences.GetRecord(i);
        ZRect rect(23, 23, 1024, 768);
        if (!record.Overlay) {
            if (record.Run) {
                record.Run();
                sequences.SetShown(i, false);
            }
        } else if (std::strstr(record.Overlay, ".dds")) {
            if (auto* picture = static_cast<ZTexture*>(ZavexTextureLoad(record.Overlay, 0, 0))) {
                const long width = static_cast<long>(picture->GetWidth());
                const long height = static_cast<long>(picture->GetHeight());
                ZavexDrawSprite(picture, 23, 23, 23 + width, 23 + height, nullptr, false, 1.0f);
                picture->Release();
            }
        } else {
            ZavexFontDrawText(static_cast<unsigned long>(OverlayFont), record.Overlay, 0, 0xFFFFFFFFu, &rect, -1);
        }
    }
}

// A screen rectangle filled with one colour: a quad of screen-space vertices (x, y, z, rhw, colour) drawn
// straight on the raw device with alpha blending. The states are left as set.
void DrawScreenQuad(float left, float top, float right, float bottom, uint32_t colour)
{
    auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    if (!device)
        return;
    struct QuadVertex
    {
        float X, Y, Z, Rhw;
        uint32_t Colour;
    };
    static_assert(sizeof(QuadVertex) == 20, "the quad's vertex stride is 20 bytes");
    const QuadVertex quad[4] = {
        {left, bottom, 0.0f, 1.0f, colour},
        {left, top, 0.0f, 1.0f, colour},
        {right, bottom, 0.0f, 1.0f, colour},
        {right, top, 0.0f, 1.0f, colour},
    };
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

// The fade to black over the whole screen.
void DrawFadeQuad(float factor)
{
    const uint32_t colour = static_cast<uint32_t>(static_cast<int32_t>(factor * 255.0f)) << 24;
    DrawScreenQuad(0.0f, 0.0f, static_cast<float>(ZavexGetScreenWidth()), static_cast<float>(ZavexGetScreenHeight()),
                   colour);
}

// The tool-tip font ("Verdana", 12 x the vertical GUI scale, bold), made on first use; 0 while it cannot be
// made. A font table emptied by a shut-down makes it again.
unsigned long ToolTipFont()
{
    static unsigned long font = 0;
    if (font && ZavexFontGetFontPtr(font))
        return font;
    font = 0;
    if (ZRenderDevice::Device)
        font = ZavexFontCreate(static_cast<int>(12.0f * GUIScaleY), 0, 700, false, "Verdana");
    return font;
}

// A whole number of x + 0.5, truncated.
long Half(float x)
{
    return static_cast<long>(x + 0.5f);
}

// Puts the record's current camera back when a pass ends, however it ends.
class CameraSwap
{
public:
    explicit CameraSwap(ZCamera* camera)
        : m_Saved(Global->ActiveCamera)
    {
        Global->ActiveCamera = camera;
    }
    ~CameraSwap() { Global->ActiveCamera = m_Saved; }
    CameraSwap(const CameraSwap&) = delete;
    CameraSwap& operator=(const CameraSwap&) = delete;

private:
    ZCamera* m_Saved;
};
} // namespace

long Zavex::Render(bool allViewports, ZRect* rect)
{
    CreateFrameFonts();
    ZHiddenSequences::Get().Check(ZInputDevice::Find());
    if (allViewports) {
        long result = 0;
        const long count = m_ViewportManager ? m_ViewportManager->ViewportCount() : 0;
        for (long i = 0; i < count; ++i) {
            if (Render(false, rect) != 0)
                result = E_FAIL;
        }
        return result;
    }
    if (!m_ActiveViewport || !m_ActiveViewport->IsEnabled() || !Global || !Global->ActiveWindow ||
        !Global->RenderDriver)
        return 0;
    const long result = MoveCamera();
    ZRenderDriver* driver = Global->RenderDriver;
    driver->BeginScene(rect);
    ZShaderManager::GetInstance().SetFirstRenderAll();
    RenderShadowMap();
    ZShaderManager::GetInstance().SetFirstRenderAll();
    RenderScene();
    RenderHUD();
    DrawHiddenOverlays();
    if (m_PauseShown && m_PointerTextures[2]) {
        auto* pause = static_cast<ZTexture*>(m_PointerTextures[2]);
        const long width = static_cast<long>(pause->GetWidth());
        const long height = static_cast<long>(pause->GetHeight());
        const long left = static_cast<long>(ZavexGetScreenWidth() / 2) - width / 2;
        const long top = static_cast<long>(ZavexGetScreenHeight() / 2) - height / 2;
        ZavexDrawSprite(pause, left, top, left + width, top + height, nullptr, false, 1.0f);
    }
    if (FadeFactor != 0.0f)
        DrawFadeQuad(FadeFactor);
    driver->EndScene();
    if (Global->ActiveWindow)
        Global->ActiveWindow->Present(Global->RenderDevice);
    return result;
}

long Zavex::RenderShadowMap()
{
    ZRenderDriver* driver = Global->RenderDriver;
    ZCamera* camera = Global->ActiveCamera;
    if (!camera || (driver->ShadowCapability1() == 0 && driver->ShadowCapability2() == 0) ||
        driver->IsShadowMappingUsable() == 0)
        return 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMap* map = scene.GetMap();
    const float averageHeight = map ? map->GetAverageHeight() : 0.0f;
    float farClip = 100.0f * (camera->GetPosition().y / (CameraMaxHeight - CameraMinHeight));
    if (!(farClip > 40.0f))
        farClip = 40.0f;
    scene.CullGeometry(camera);

    ZCamera shadowCamera(*camera);
    ZVector3 toSun = Global->Sun ? -*Global->Sun->GetDirectionPtr() : ZVector3(0.0f, -1.0f, 0.0f);
    toSun.Normalize();
    toSun *= farClip;
    shadowCamera.SetPosition(shadowCamera.GetLookAt() - toSun);
    shadowCamera.SetAspect(1.0f);
    shadowCamera.SetClipNear(0.0f);
    shadowCamera.SetClipFar(farClip);
    const float lift = LastShadowLookAt.y - averageHeight;
    const ZVector3 towardsEye = (shadowCamera.GetPosition() - shadowCamera.GetLookAt()).Normalized();
    shadowCamera.SetLookAt(shadowCamera.GetLookAt() + towardsEye * lift);
    LastShadowLookAt = shadowCamera.GetLookAt();

    driver->BeginShadowPass();
    if (ShadowMappingEnabled) {
        CameraSwap swap(&shadowCamera);
        if (Global->RenderDevice)
            Global->RenderDevice->SetCamera(&shadowCamera, true);
        ZRenderDevice::ShadowMappingInProgress = 1;
        RenderNodes();
    }
    driver->EndShadowPass();
    ZRenderDevice::ShadowMappingInProgress = 0;
    m_ShadowMapDirty = false;
    return 0;
}

long Zavex::RenderScene()
{
    ZRenderDevice::ShadowMappingInProgress = 0;
    ZParticleQueue::GetInstance().Reset();
    ZCamera* camera = Global->ActiveCamera;
    if (!camera)
        return 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();

    // The drawing camera: lower and further forward than the logical camera near the ground.
    ZCamera drawingCamera(*camera);
    ZVector3 eye = camera->GetPosition();
    const ZVector3 lookAt = camera->GetLookAt();
    const float r = (eye.y - 41.0f) / 27.0f;
    const ZVector3 forward = (lookAt - eye).Normalized() * ((1.0f - r) * 23.0f);
    eye.y = r * 36.0f + 32.0f;
    eye.x += forward.x;
    eye.z += forward.z;
    if (ZMap* map = scene.GetMap()) {
        const float ground = map->GetHeight(eye.x, eye.z) + CameraMinHeight;
        if (eye.y < ground)
            eye.y = ground;
    }
    drawingCamera.SetPosition(eye);

    CameraSwap swap(&drawingCamera);
    if (Global->RenderDevice)
        Global->RenderDevice->SetCamera(&drawingCamera, false);
    Global->RenderDriver->Clear(true);
    scene.CullGeometry(&drawingCamera);
    RenderNodes();
    if (m_Weather & ZWEATHER_RAIN)
        scene.RenderRain();
    scene.RenderTracers();
    return 0;
}

long Zavex::RenderNodes()
{
    ZSceneManager& scene = ZSceneManager::GetInstance();
    const bool shadowPass = ZRenderDevice::ShadowMappingInProgress == 1;
    ZMap* map = scene.GetMap();
    if (map)
        map->Render(Global->RenderDevice, nullptr);
    if (!shadowPass) {
        scene.RenderRangeDecals();
        Hover();
    }
    ZRenderDriver::RenderAlphaBlended = false;
    scene.RenderNodes();
    ZRenderDriver::RenderAlphaBlended = true;
    if (map) {
        // The bounds keep their start values (about +-3.4e38) when no view ray hit the ground.
        const ZRect view(SaturatingTruncate(ZMap::FrustumMin.x), SaturatingTruncate(ZMap::FrustumMin.z),
                         SaturatingTruncate(ZMap::FrustumMax.x), SaturatingTruncate(ZMap::FrustumMax.z));
        ZDecalManager::GetInstance().RenderAllDecals(view);
    }
    RenderHoverDecal();
    ZLandMineManager::GetInstance().Render();
    ZRenderDriver::RenderAlphaBlended = true;
    scene.RenderNodes();
    ZRenderDriver::RenderAlphaBlended = false;
    if (!shadowPass && Global->RenderDevice)
        ZEffectManager::GetInstance().Render(Global->RenderDevice);
    return 0;
}

// The HUD's hook: the active GUI draws itself over the scene.
long Zavex::RenderHUD()
{
    // The active GUI sheet draws itself on the engine's device; sheets filed in the scene are not drawn
    // here (only the active one is seen).
    if (ZGUI* gui = ZGUI::GetActiveGUI())
        gui->Render(Global->RenderDevice, nullptr);
    return 0;
}

long Zavex::DrawToolTip(const char* text, int x, int y, int background, int colour)
{
    const unsigned long font = ToolTipFont();
    if (!font || !text)
        return 0;
    ZRect rect(0, 0, 0, 0);
    ZavexFontGetTextExtents(font, &rect, text);
    rect.Scale(1.23f, 1.23f);
    rect.Move(static_cast<int32_t>(x + Half(32.0f * GUIScaleX)), static_cast<int32_t>(y + Half(32.0f * GUIScaleY)));
    const int32_t width = static_cast<int32_t>(ZavexGetScreenWidth());
    const int32_t height = static_cast<int32_t>(ZavexGetScreenHeight());
    if (rect.MaxX > width)
        rect.Move(width - rect.MaxX, 0);
    if (rect.MinX < 0)
        rect.Move(-rect.MinX, 0);
    if (rect.MaxY > height)
        rect.Move(0, height - rect.MaxY);
    if (rect.MinY < 0)
        rect.Move(0, -rect.MinY);
    const float left = static_cast<float>(rect.MinX);
    const float top = static_cast<float>(rect.MinY);
    const float right = static_cast<float>(rect.MaxX);
    const float bottom = static_cast<float>(rect.MaxY);
    const auto line = static_cast<uint32_t>(colour);
    DrawScreenQuad(left, top, right, bottom, static_cast<uint32_t>(background));
    // The outline: one-pixel bands along the four edges.
    DrawScreenQuad(left, top, right, top + 1.0f, line);
    DrawScreenQuad(left, bottom - 1.0f, right, bottom, line);
    DrawScreenQuad(left, top, left + 1.0f, bottom, line);
    DrawScreenQuad(right - 1.0f, top, right, bottom, line);
    ZavexFontDrawText(font, text, 5, line, &rect, -1);
    if (auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device))
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    return 0;
}

long ZavexDrawToolTip(char* text, int x, int y, int background, int colour)
try {
    return Zavex::GetInstance().DrawToolTip(text, x, y, background, colour);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long Zavex::RenderModelInRect(ZRect* rect, ZNode* node)
{
    if (!rect || !node || !Global || !Global->RenderDevice || !Global->RenderDriver)
        return 0;
    auto* box = dynamic_cast<ZBoundAABB*>(node->GetBoundingVolume());
    if (!box)
        return 0; // nothing to frame the camera on
    ZRenderDevice* device = Global->RenderDevice;
    long x = 0, y = 0, width = 0, height = 0;
    device->GetViewport(x, y, width, height);
    ZCamera* saved = Global->ActiveCamera;

    const ZVector3 cornerMin = box->CornerMin(true);
    const ZVector3 cornerMax = box->CornerMax(true);
    const float s = (cornerMax - cornerMin).Length() / 2.8f;
    const ZVector3 centre = cornerMin + (cornerMax - cornerMin) / 2.0f;
    ZCamera camera;
    camera.SetLookAt(centre);
    camera.SetPosition(centre - ZVector3(-s, 2.5f * s, -3.5f * s));
    {
        CameraSwap swap(&camera);
        device->SetCamera(&camera, false);
        device->SetViewport(rect->MinX, rect->MinY, rect->MaxX - rect->MinX, rect->MaxY - rect->MinY);
        Global->RenderDriver->Clear(false);
        node->Render(device, nullptr);
    }
    device->SetCamera(saved, false);
    device->SetViewport(x, y, width, height);
    return 0;
}

long ZavexRenderModelInRect(ZRect* rect, ZNode* node)
try {
    return Zavex::GetInstance().RenderModelInRect(rect, node);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineShowPause(bool show)
try {
    return Zavex::GetInstance().ShowPause(show);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexEngineIsPaused()
try {
    bool paused = false;
    Zavex::GetInstance().IsPaused(&paused);
    return paused;
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexEngineScreenShot()
try {
    return Global && Global->ActiveWindow ? Global->ActiveWindow->ScreenShot() : E_FAIL;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineRender(bool allViewports, ZRect* rect)
try {
    return Zavex::GetInstance().Render(allViewports, rect);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexSetFadeFactor(float factor)
try {
    FadeFactor = factor;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexGameIsShadowMappingEnabled()
try {
    return ShadowMappingEnabled;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGameShadowMappingEnable(bool enable)
try {
    ShadowMappingEnabled = enable;
    return enable;
} catch (...) {
    return ZApiFailure(__func__, false);
}
