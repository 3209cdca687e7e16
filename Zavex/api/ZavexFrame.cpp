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
#include "api/ZHUDLayout.h"
#include "api/ZInputDevice.h"

#include "IDirect3DDevice9.h"

#include "core/ZBoundAABB.h"
#include "core/ZFloatToInt.h"
#include "core/ZGlobal.h"
#include "core/ZNode.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIControl.h"
#include "render/ZCamera.h"
#include "render/ZDecalManager.h"
#include "render/ZEffectManager.h"
#include "render/ZParticleQueue.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZShaderManager.h"
#include "render/ZSky.h"
#include "render/ZSun.h"
#include "render/ZTexture.h"
#include "render/ZViewport.h"
#include "render/ZViewportManager.h"
#include "units/ZLandMineManager.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The camera's height limits, shared with the camera motion.
constexpr float CameraMinHeight = 8.0f;
// Together with the minimum it gives the range of 61 that the shadow pass divides the camera's
// height by.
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

// The sizes are fixed by the GUI scale of the first frame: at a scale of 1.25 the overlay font is
// 14 x 1.25 = 17.5, cut to 17. A creation that fails stores 0, which is no longer -1, so it is not
// tried again; drawing with id 0 finds no font record and draws nothing.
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
        // A record without an overlay is an action. The flag is cleared only after Run returns, so
        // an action that throws stays shown.
        if (!record.Overlay) {
            if (record.Run) {
                record.Run();
                sequences.SetShown(i, false);
            }
        } else if (std::strstr(record.Overlay, ".dds")) {
            // The name test is case-sensitive: only a lower-case ".dds" makes a picture, and
            // anything else is drawn as text. The picture is loaded for this one draw and its
            // reference given back right after it, so no reference piles up from frame to frame.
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
    // The field order and the stride have to match the vertex format set below (XYZRHW, then
    // DIFFUSE): four floats and one 32-bit colour, 5 x 4 = 20 bytes. Padding or a new field would
    // make Direct3D read the wrong bytes.
    struct QuadVertex
    {
        float X, Y, Z, Rhw;
        uint32_t Colour;
    };
    static_assert(sizeof(QuadVertex) == 20, "the quad's vertex stride is 20 bytes");
    // The corners are in triangle-strip order: the first three make one triangle and the last
    // three the other, so swapping two of them would tear the rectangle. The positions are already
    // in pixels, and an rhw of 1 means no transform is applied to them.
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
    // With no texture bound, stage 0 takes its colour straight from the vertices, and stage 1 is
    // switched off so that nothing left over from earlier drawing is mixed in.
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
    // Two triangles from four vertices. The call reads the vertices before it returns, so the
    // array may live on the stack.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

// The fade to black over the whole screen.
void DrawFadeQuad(float factor)
{
    // The fade becomes the alpha byte of a black ARGB colour: 0.5 x 255 = 127.5 is cut to 127,
    // giving 0x7F000000. The factor has to stay within 0 to 1, as only eight bits survive the
    // shift: 2.0 would give 510 and keep just 0xFE.
    const uint32_t colour = static_cast<uint32_t>(static_cast<int32_t>(factor * 255.0f)) << 24;
    DrawScreenQuad(0.0f, 0.0f, static_cast<float>(ZavexGetScreenWidth()), static_cast<float>(ZavexGetScreenHeight()),
                   colour);
}

// The tool-tip font ("Verdana", 12 x the vertical GUI scale, bold), made on first use; 0 while it cannot be
// made. A font table emptied by a shut-down makes it again.
unsigned long ToolTipFont()
{
    static unsigned long font = 0;
    // The id is looked up on each call because releasing all fonts leaves it stale. Ids are not
    // reused, so a stale one cannot match somebody else's font.
    if (font && ZavexFontGetFontPtr(font))
        return font;
    font = 0;
    if (ZRenderDevice::Device)
        font = ZavexFontCreate(static_cast<int>(12.0f * GUIScaleY), 0, 700, false, "Verdana");
    return font;
}

// The tool-tip font's line height: the height of "O" + 3 (3 while the font cannot be made).
long ToolTipLineHeight()
{
    static long height = 0;
    const unsigned long font = ToolTipFont();
    // Measured once and then kept. While there is no font nothing is stored, so a later call
    // measures again; a measured height of 15 gives 18.
    if (font && height == 0) {
        ZRect rect(0, 0, 0, 0);
        ZavexFontGetTextExtents(font, &rect, "O");
        height = (rect.MaxY - rect.MinY) + 3;
    }
    return height ? height : 3;
}

// A whole number of x + 0.5, truncated.
long Half(float x)
{
    // For values from 0 up this rounds to the nearest whole number: 40.6 becomes 41 and 40.4
    // becomes 40.
    return static_cast<long>(x + 0.5f);
}

// Puts the record's current camera back when a pass ends, however it ends.
class CameraSwap
{
public:
    // Needs Global to be set, and the camera must outlive this object, since the record holds a
    // plain pointer to it. Only the record is switched; the render device has to be given the
    // camera separately.
    explicit CameraSwap(ZCamera* camera)
        : m_Saved(Global->ActiveCamera)
    {
        Global->ActiveCamera = camera;
    }
    ~CameraSwap() { Global->ActiveCamera = m_Saved; }
    // A copy would put the saved camera back a second time, possibly after another swap had begun.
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
    // Having nothing to draw on counts as success. The passes below use Global and its driver
    // without testing them again, so this check must stay ahead of them.
    if (!m_ActiveViewport || !m_ActiveViewport->IsEnabled() || !Global || !Global->ActiveWindow ||
        !Global->RenderDriver)
        return 0;
    // The camera moves before anything is drawn, so the shadow pass and the scene pass of one
    // frame start from the same logical camera. The result of the move is what the frame returns.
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
        // Centres the picture: on a screen 1280 wide a picture of 256 starts at 640 - 128 = 512.
        const long left = static_cast<long>(ZavexGetScreenWidth() / 2) - width / 2;
        const long top = static_cast<long>(ZavexGetScreenHeight() / 2) - height / 2;
        ZavexDrawSprite(pause, left, top, left + width, top + height, nullptr, false, 1.0f);
    }
    // Drawn last in the scene, so the fade also darkens the HUD, the overlays and the pause
    // picture.
    if (FadeFactor != 0.0f)
        DrawFadeQuad(FadeFactor);
    // Direct3D 9 expects the scene to be ended before it is presented, so these two steps cannot
    // change places.
    driver->EndScene();
    if (Global->ActiveWindow)
        Global->ActiveWindow->Present(Global->RenderDevice);
    return result;
}

long Zavex::RenderShadowMap()
{
    ZRenderDriver* driver = Global->RenderDriver;
    ZCamera* camera = Global->ActiveCamera;
    // Either of the two capabilities is enough, but the driver must also report shadow mapping as
    // usable. Leaving here keeps m_ShadowMapDirty as it was.
    if (!camera || (driver->ShadowCapability1() == 0 && driver->ShadowCapability2() == 0) ||
        driver->IsShadowMappingUsable() == 0)
        return 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMap* map = scene.GetMap();
    const float averageHeight = map ? map->GetAverageHeight() : 0.0f;
    // The depth of the shadow view grows with the camera's height and is at least 40: a height of
    // 61 gives 100 x 61 / 61 = 100, while a height of 6.1 would give 10 and is raised to 40. The
    // negated comparison also turns a NaN into 40.
    float farClip = 100.0f * (camera->GetPosition().y / (CameraMaxHeight - CameraMinHeight));
    if (!(farClip > 40.0f))
        farClip = 40.0f;
    scene.CullGeometry(camera);

    ZCamera shadowCamera(*camera);
    // The sun's direction is negated here and subtracted from the look-at point below, so the
    // shadow camera stands farClip away from that point along the sun's own direction vector.
    // Without a sun the fallback puts it straight above.
    ZVector3 toSun = Global->Sun ? -*Global->Sun->GetDirectionPtr() : ZVector3(0.0f, -1.0f, 0.0f);
    toSun.Normalize();
    toSun *= farClip;
    shadowCamera.SetPosition(shadowCamera.GetLookAt() - toSun);
    shadowCamera.SetAspect(1.0f);
    shadowCamera.SetClipNear(0.0f);
    shadowCamera.SetClipFar(farClip);
    // The look-at point slides along the line to the eye by the height of the previous pass's
    // point over the map's average: a previous height of 12 over an average of 10 slides it by 2.
    // The result is stored for the next pass, so each pass depends on the one before.
    const float lift = LastShadowLookAt.y - averageHeight;
    const ZVector3 towardsEye = (shadowCamera.GetPosition() - shadowCamera.GetLookAt()).Normalized();
    shadowCamera.SetLookAt(shadowCamera.GetLookAt() + towardsEye * lift);
    LastShadowLookAt = shadowCamera.GetLookAt();

    // The pass is begun and ended even while shadows are switched off; only the drawing between is
    // left out. The flag must be 1 before RenderNodes, which reads it to choose what to draw, and
    // the braces put the record's camera back before the pass ends.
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
    // Cleared here as well as after the shadow pass, because an exception leaving that pass would
    // skip its own reset and the scene would then be drawn as shadows.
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
    // r is 0 at a camera height of 41 and 1 at 68. At 41 the eye drops to 32 and moves 23 units
    // along the view; at 54.5 r is 0.5, giving a height of 50 and a shift of 11.5; at 68 nothing
    // changes. Only the x and z parts of the shift are applied, since the height has its own
    // formula.
    const float r = (eye.y - 41.0f) / 27.0f;
    const ZVector3 forward = (lookAt - eye).Normalized() * ((1.0f - r) * 23.0f);
    eye.y = r * 36.0f + 32.0f;
    eye.x += forward.x;
    eye.z += forward.z;
    // Measured at the shifted position, not the camera's own: moving forward can bring the eye
    // over higher ground, and far below 41 the formula even gives negative heights.
    if (ZMap* map = scene.GetMap()) {
        const float ground = map->GetHeight(eye.x, eye.z) + CameraMinHeight;
        if (eye.y < ground)
            eye.y = ground;
    }
    drawingCamera.SetPosition(eye);

    // Declared after the drawing camera, so it is destroyed first and the record never points to a
    // dead camera.
    CameraSwap swap(&drawingCamera);
    if (Global->RenderDevice)
        Global->RenderDevice->SetCamera(&drawingCamera, false);
    Global->RenderDriver->Clear(true);
    if (scene.GetMap() && Global->RenderDevice) {
        // The sky first, behind everything: the view past the map's edge shows it, not the clear colour.
        long x = 0, y = 0, width = 0, height = 0;
        Global->RenderDevice->GetViewport(x, y, width, height);
        ZSky::Render(drawingCamera, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height));
    }
    // The culling is done again because the shadow pass culled with the logical camera, whose eye
    // can be elsewhere. It has to come before RenderNodes.
    scene.CullGeometry(&drawingCamera);
    RenderNodes();
    // The weather is a set of bits, so rain is tested on its own whatever other bits are set.
    if (m_Weather & ZWEATHER_RAIN)
        scene.RenderRain();
    scene.RenderTracers();
    return 0;
}

// Shared by both passes, which must set the camera and the shadow flag first. The scene's nodes
// are walked twice, with RenderAlphaBlended false and then true, so blended parts are drawn over
// the solid ones; the decals and mines go between the two walks. Range decals, hovering and
// effects belong to the scene pass alone.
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
    // Casting a float outside the integer range straight to an integer is undefined in C++, so
    // these bounds must not go through a plain static_cast.
    if (map) {
        // The bounds keep their start values (about +-3.4e38) when no view ray hit the ground.
        const ZRect view(SaturatingTruncate(ZMap::FrustumMin.x), SaturatingTruncate(ZMap::FrustumMin.z),
                         SaturatingTruncate(ZMap::FrustumMax.x), SaturatingTruncate(ZMap::FrustumMax.z));
        ZDecalManager::GetInstance().RenderAllDecals(view);
    }
    RenderHoverDecal();
    ZLandMineManager::GetInstance().Render();
    // Set again right before the second walk, which therefore does not depend on what the drawing
    // in between did with the flag.
    ZRenderDriver::RenderAlphaBlended = true;
    scene.RenderNodes();
    ZRenderDriver::RenderAlphaBlended = false;
    if (!shadowPass && Global->RenderDevice)
        ZEffectManager::GetInstance().Render(Global->RenderDevice);
    return 0;
}

// The HUD's hook: the active GUI draws itself over the scene.
namespace {
// An ARGB value, opaque white until it is set; RenderHUD reads it when it draws the output string.
uint32_t g_VoiceTextColour = 0xFFFFFFFFu;
ZTexture* g_ObstacleTexture = nullptr; // made on first use, kept
// Serves as the number of tiles along each axis and as the texture's side, so one tile is one
// pixel.
constexpr long ObstacleSize = 512;

// A rectangle's outline: one-pixel bands along its four edges.
void DrawOutline(float left, float top, float right, float bottom, uint32_t colour)
{
    // The bands lie inside the rectangle and overlap at the corners, so a translucent colour is
    // blended twice there.
    DrawScreenQuad(left, top, right, top + 1.0f, colour);
    DrawScreenQuad(left, bottom - 1.0f, right, bottom, colour);
    DrawScreenQuad(left, top, left + 1.0f, bottom, colour);
    DrawScreenQuad(right - 1.0f, top, right, bottom, colour);
}

// DrawScreenQuad leaves culling off; its callers in the HUD and the tool tip use this to turn it
// on again once their quads are done.
void SetCullClockwise()
{
    if (auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device))
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
}

void DrawObstacleView(ZMap& map, int32_t quadrant)
{
    ZRenderDevice* device = Global ? Global->RenderDevice : nullptr;
    ZDynamicMap* ground = map.GetDynamicMap();
    if (!device || !ground)
        return;
    // A texture that could not be made leaves the pointer null, so the next call tries again.
    if (!g_ObstacleTexture && device->CreateTexture(ObstacleSize, ObstacleSize, &g_ObstacleTexture, 1) != 0)
        g_ObstacleTexture = nullptr;
    if (!g_ObstacleTexture)
        return;
    // Kept between calls, as it takes 512 x 512 x 2 = 524288 bytes. The whole picture is rebuilt
    // on each call.
    static std::vector<uint16_t> picture(ObstacleSize * ObstacleSize);
    for (long z = 0; z < ObstacleSize; ++z) {
        for (long x = 0; x < ObstacleSize; ++x) {
            bool blocked = false;
            // A tile the map cannot answer for is drawn as not blocked.
            if (!map.GetTile(x, z, blocked))
                blocked = false;
            // Rows run along z: the tile at x 3, z 2 goes to 2 x 512 + 3 = 1027.
            picture[static_cast<size_t>(z * ObstacleSize + x)] =
                ZHUDLayout::ObstaclePixel(ground->GetTile(x, z).GetWord(), blocked);
        }
    }
    device->UpdateTexture(picture.data(), g_ObstacleTexture, 1);
    const long size = ZavexGetScreenHeight() <= 1024 ? 512 : 1024;
    ZRect source = ZHUDLayout::ObstacleSource(quadrant);
    ZavexDrawSprite(g_ObstacleTexture, 0, 0, size, size, &source, false, 1.0f);
}
} // namespace

long Zavex::RenderHUD()
{
    ZRenderDevice* device = Global ? Global->RenderDevice : nullptr;
    long savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
    if (device) {
        // The HUD draws over the whole window, so the viewport is widened here and put back at the
        // end. A return added in between would have to restore it too.
        device->GetViewport(savedX, savedY, savedWidth, savedHeight);
        if (Global->ActiveWindow)
            device->SetViewport(0, 0, Global->ActiveWindow->GetWidth(), Global->ActiveWindow->GetHeight());
    }

    // The drag rectangle of a selection.
    if (m_ShowSelectionBox) {
        ZGUI::SetActionOverride(POINTEROVERRIDE_RESET, nullptr);
        // A drag can run in any direction, so the corners are sorted before the box is drawn.
        const float left = static_cast<float>(std::min(m_SelectionBox.MinX, m_SelectionBox.MaxX));
        const float right = static_cast<float>(std::max(m_SelectionBox.MinX, m_SelectionBox.MaxX));
        const float top = static_cast<float>(std::min(m_SelectionBox.MinY, m_SelectionBox.MaxY));
        const float bottom = static_cast<float>(std::max(m_SelectionBox.MinY, m_SelectionBox.MaxY));
        DrawScreenQuad(left, top, right, bottom, 0x8F7F7F7Fu);
        DrawOutline(left, top, right, bottom, 0xFFFFFFFFu);
        SetCullClockwise();
    }
    if (m_ShowMic && m_PointerTextures[1])
        ZavexDrawSprite(static_cast<ZTexture*>(m_PointerTextures[1]), 0, 0, 64, 64, nullptr, true, 1.0f);

    // The active GUI sheet draws itself; the main menu also shows the version.
    if (ZGUI* gui = ZGUI::GetActiveGUI()) {
        gui->Render(device, nullptr);
        if (gui->GetName() && std::strcmp(gui->GetName(), "Menu") == 0) {
            const long height = static_cast<long>(ZavexGetScreenHeight());
            const long left = static_cast<long>(23.0f * GUIScaleY);
            ZRect rect(left, height - static_cast<long>(23.0f * GUIScaleY), left + 100, height);
            ZavexFontDrawText(static_cast<unsigned long>(OverlayFont), "v1.1", 0, 0xFFFFFFFFu, &rect, -1);
        }
    }
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (m_ShowObstacleMap && scene && scene->GetMap())
        DrawObstacleView(*scene->GetMap(), m_ObstacleQuadrant);

    // The mission clock and its countdowns above the in-game panel.
    bool drawPointer = true;
    ZGUIControl* frame = ZGUI::InGameFrame;
    if (frame && frame->IsVisible()) {
        // Divided by the scale because the text rectangles below are built in unscaled units and
        // scaled just before drawing: a panel top at 600 with a scale of 1.25 gives 480 - 5 = 475.
        long y0 = static_cast<long>(static_cast<float>(frame->GetBoundRec().MinY) / GUIScaleY) - 5;
        drawPointer = ZGUI::SpecialOption == ZSPECIAL_OPTION_NONE || static_cast<long>(m_CursorY) >= y0;
        const unsigned long font = ToolTipFont();
        const long lineHeight = ToolTipLineHeight();
        const float time = ZavexGameGetTimeElapsed();
        ZHUDLayout::ClockState state;
        state.GameTime = time;
        const struct
        {
            ZSPECIAL_OPTION Option;
            ZGUIControl* Button;
            float Delay;
            bool* Waiting;
        } delayed[] = {
            {Reinforcement, ZGUI::Reinforcement, ZHUDLayout::ReinforcementDelay, &state.ReinforcementWaiting},
            {Special_forces, ZGUI::SpecForces, ZHUDLayout::SpecialForcesDelay, &state.SpecialForcesWaiting}};
        // Drawing the HUD also changes the game's controls: this is where a disabled button is
        // enabled once its delay has passed. Until then its waiting flag is set for the clock
        // lines. Options that are off, and buttons that are missing or already enabled, are
        // skipped.
        for (const auto& d : delayed) {
            if (m_SpecialOptions[d.Option] == 0 || !d.Button || !d.Button->IsDisabled())
                continue;
            if (time >= d.Delay)
                d.Button->SetDisabled(false);
            else
                *d.Waiting = true;
        }
        float left = 0.0f;
        if (ZavexGameIsSpecialOptionEnabled(SatelliteReconnaissance, &left))
            state.SatelliteLeft = left;
        if (ZavexGameIsSpecialOptionEnabled(IntelligenceActivity, &left))
            state.IntelligenceLeft = left;
        // The lines stack upwards: the first sits just above the panel, and each later one is a
        // line height further up. The format value 2 is DT_RIGHT, so they share a right edge.
        for (const std::string& line : ZHUDLayout::ClockLines(state)) {
            ZRect rect(774, y0 - lineHeight, 1020, y0);
            rect.Scale(GUIScaleX, GUIScaleY);
            ZavexFontDrawText(font, line.c_str(), 2, 0xFFFFFFFFu, &rect, -1);
            y0 -= lineHeight;
        }
        if (m_OutputString[0] && m_ShowVoiceText) {
            ZRect rect(static_cast<long>(77.0f * GUIScaleX), static_cast<long>(13.0f * GUIScaleY), 1024, 768);
            ZavexFontDrawText(static_cast<unsigned long>(HUDFont), m_OutputString, 0, g_VoiceTextColour, &rect, -1);
        }
    }

    // The pointer: the cell of its animation frame and kind, centred on the cursor.
    if (drawPointer && m_PointerTextures[0]) {
        // Half the cursor's size, scaled: a width of 32 at a scale of 1.25 gives 16 x 1.25 = 20,
        // so the sprite runs from x - 20 to x + 20.
        const long dx = Half(static_cast<float>(m_CursorWidth / 2) * GUIScaleX);
        const long dy = Half(static_cast<float>(m_CursorHeight / 2) * GUIScaleY);
        ZRect cell = ZHUDLayout::PointerCell(m_PointerAnimIndex, ZGUI::GetPointer());
        const long x = static_cast<long>(m_CursorX);
        const long y = static_cast<long>(m_CursorY);
        ZavexDrawSprite(static_cast<ZTexture*>(m_PointerTextures[0]), x - dx, y - dy, x + dx, y + dy, &cell, true,
                        1.0f);
    }
    if (device)
        device->SetViewport(savedX, savedY, savedWidth, savedHeight);
    return 0;
}

long Zavex::DrawToolTip(const char* text, int x, int y, int background, int colour)
{
    const unsigned long font = ToolTipFont();
    if (!font || !text)
        return 0;
    ZRect rect(0, 0, 0, 0);
    ZavexFontGetTextExtents(font, &rect, text);
    // The box is made larger than the text to leave a margin; a measured width of 100 becomes 123.
    // It is scaled while its corner is still at 0, 0, before being moved beside the given point.
    rect.Scale(1.23f, 1.23f);
    rect.Move(static_cast<int32_t>(x + Half(32.0f * GUIScaleX)), static_cast<int32_t>(y + Half(32.0f * GUIScaleY)));
    const int32_t width = static_cast<int32_t>(ZavexGetScreenWidth());
    const int32_t height = static_cast<int32_t>(ZavexGetScreenHeight());
    // Pushed back from the right edge first and the left edge second, so a tip wider than the
    // screen keeps its beginning visible. On a screen 1280 wide, a box from 1240 to 1363 moves by
    // -83 to 1157 to 1280. The vertical pair works the same way.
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
    DrawOutline(left, top, right, bottom, line);
    // The format value 5 includes DT_CENTER, which centres the text across the widened box.
    ZavexFontDrawText(font, text, 5, line, &rect, -1);
    SetCullClockwise();
    return 0;
}

long Zavex::DisplayObjective()
{
    if (!ZGUI::InGameFrame || !ZGUI::InGameFrame->IsVisible())
        return E_FAIL;
    char name[64];
    // The level index counts from 0 and the pictures from 1, with at least two digits: index 0
    // gives "GUI/missionTEXT_01.DDS".
    std::snprintf(name, sizeof name, "%s%.2d%s", "GUI/missionTEXT_", ZavexGameGetLevelIndex() + 1, ".DDS");
    if (ZGUIControl* frame = ZGUI::pMISSIONDFRAME) {
        // Move is relative: the frame slides by the way to its target.
        const ZRect& at = frame->GetBoundRec();
        // Tests the state before the toggle below: a call while the objective is shown sends the
        // frame to 0, the next one to 240 times the horizontal scale.
        const long targetX = m_ObjectiveShown ? 0 : static_cast<long>(240.0f * GUIScaleX);
        frame->Move(targetX - at.MinX, -at.MinY, 0.25f);
    }
    m_ObjectiveShown = !m_ObjectiveShown;
    ZObject* picture = ZavexTextureLoad(name, 0, 0);
    if (ZGUI::pMISSIONDFRAME)
        ZGUI::pMISSIONDFRAME->SetCustomData(picture);
    // Gives back the reference from the load, whether or not there was a frame to hand the picture
    // to.
    if (picture)
        picture->Release();
    return 0;
}

long ZavexEngineDisplayObjective()
try {
    return Zavex::GetInstance().DisplayObjective();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSetCursorPos(unsigned long x, unsigned long y)
try {
    return Zavex::GetInstance().SetCursorPos(x, y);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

unsigned long ZavexGetCursorPosX()
try {
    return Zavex::GetInstance().GetCursorPosX();
} catch (...) {
    return ZApiFailure(__func__, 0ul);
}

unsigned long ZavexGetCursorPosY()
try {
    return Zavex::GetInstance().GetCursorPosY();
} catch (...) {
    return ZApiFailure(__func__, 0ul);
}

long ZavexEngineShowMic(bool show)
try {
    return Zavex::GetInstance().ShowMic(show);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineDisplayVoice(bool show)
try {
    return Zavex::GetInstance().DisplayVoice(show);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// A plain assignment cannot throw, so this setter and its getter need no try block.
void ZavexSetVoiceTextColor(uint32_t colour)
{
    g_VoiceTextColour = colour;
}

uint32_t ZavexGetVoiceTextColor()
{
    return g_VoiceTextColour;
}

void ZavexSetOutputString(char* text)
try {
    Zavex::GetInstance().SetOutputString(text);
} catch (...) {
    ZApiFailure(__func__);
}

long ZavexEngineShowDynamicObstacles(bool show)
try {
    Zavex::GetInstance().ShowObstacleMap(show);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexEngineDoesShowDynamicObstacles()
try {
    return Zavex::GetInstance().IsShowingObstacleMap();
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexEngineDynamicObstaclesQuadrant(int quadrant)
try {
    Zavex::GetInstance().SetObstacleQuadrant(quadrant);
    return 1;
} catch (...) {
    return ZApiFailure(__func__, 1L);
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
    // The camera's distance follows the size of the box, so large and small models are framed
    // alike. A diagonal of 5.6 gives s = 2 and puts the eye at the centre plus (2, -5, 7).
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
    // The swap has already restored the record's camera, but not the device's camera or viewport;
    // both are put back here so that later drawing does not land in the small rectangle.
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
    // Without a window there is nothing to capture, and the call fails.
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
    // Takes effect at the next Render, which skips the fade quad altogether at exactly 0.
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
    // The switch is read at the next shadow pass. The return value is the new state, not a success
    // code, so switching shadows off returns false.
    ShadowMappingEnabled = enable;
    return enable;
} catch (...) {
    return ZApiFailure(__func__, false);
}
