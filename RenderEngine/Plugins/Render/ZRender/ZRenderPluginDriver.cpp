/*
 * Runs the engine's driver calls on one device at a time and publishes that device in the
 * engine-wide render statics. Initialize settles the window handle and size, CreateDevice turns
 * them into an OpenGL device in an SDL window or a headless one, and Shutdown undoes that. In
 * between, the scene and shadow calls mostly log themselves and set flags; Clear and the shadow
 * pass reach the device only over OpenGL. The shadow calls share a saved viewport, so they must
 * come in pairs.
 */
#include "ZRenderPluginDriver.h"

#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "ZGLDevice.h"
#include "ZSDLWindow.h"
#include "ZWinTypes.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZRect.h"
#include "render/ZRenderDevice.h"
#include "render/ZViewport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {
constexpr long DefaultWidth = 1024;
constexpr long DefaultHeight = 768;
} // namespace

// Sizes below 1 become 1. The kind stays Recording whatever the environment says, until
// SetDeviceKind or CreateForEngine changes it.
ZRenderPluginDriver::ZRenderPluginDriver(long width, long height, bool record)
    : m_Width(width > 0 ? width : 1)
    , m_Height(height > 0 ? height : 1)
    , m_Record(record)
    , m_Log(record ? std::make_shared<ZRenderCallLog>() : nullptr)
{}

ZRenderPluginDriver* ZRenderPluginDriver::CreateForEngine()
{
    auto* driver = new ZRenderPluginDriver(DefaultWidth, DefaultHeight, false);
    driver->m_SizeFromConfiguration = true;
    driver->m_Kind = DeviceKindFromSetting();
    return driver;
}

// The match is exact and case-sensitive: "gl" gives OpenGL, but "OpenGL" ends as Unknown, which
// Initialize then refuses. Unset, empty and "auto" go on to the display check.
ZRenderPluginDriver::DeviceKind ZRenderPluginDriver::DeviceKindFromSetting()
{
    const char* setting = std::getenv("ZAVEX_RENDER_DEVICE");
    if (setting && (std::strcmp(setting, "opengl") == 0 || std::strcmp(setting, "gl") == 0))
        return DeviceKind::OpenGL;
    if (setting && std::strcmp(setting, "recording") == 0)
        return DeviceKind::Recording;
    if (setting && setting[0] && std::strcmp(setting, "auto") != 0)
        return DeviceKind::Unknown;
    return ZSDLWindow::DisplayAvailable() ? DeviceKind::OpenGL : DeviceKind::Recording;
}

bool ZRenderPluginDriver::IsOpenGL() const
{
    return m_Device && m_Device->GetGLDevice();
}

const char* ZRenderPluginDriver::GetVideoDriver() const
{
    return m_SDLWindow ? m_SDLWindow->GetVideoDriver() : nullptr;
}

// Without a device there is no SDL window to free either, because CreateDevice keeps one only
// together with an OpenGL device.
ZRenderPluginDriver::~ZRenderPluginDriver()
{
    if (m_Device)
        Shutdown();
}

long ZRenderPluginDriver::Configure()
{
    ZRenderLogCall(m_Log, "Configure");
    return 0;
}

long ZRenderPluginDriver::Initialize(uint64_t windowHandle, bool fullScreen)
{
    ZRenderLogCall(m_Log, "Initialize(%llu,%d)", static_cast<unsigned long long>(windowHandle), fullScreen ? 1 : 0);
    // Refused before any member is set, so handle, mode and size keep their old values. The
    // variable is read again only for the message.
    if (m_Kind == DeviceKind::Unknown) {
        const char* setting = std::getenv("ZAVEX_RENDER_DEVICE");
        std::fprintf(stderr, "ZRender: ZAVEX_RENDER_DEVICE=\"%s\" names no render device (opengl, recording or auto)\n",
                     setting ? setting : "");
        return E_FAIL;
    }
    m_WindowHandle = windowHandle;
    m_FullScreen = fullScreen;
    // The size is left alone once a device exists, since the device was made with it. Both sides
    // must be from 1 to 16384 or neither is taken: a configured 1920 x 0 leaves the old size in
    // place.
    if (m_SizeFromConfiguration && !m_Device) {
        const unsigned long width = ZavexGetScreenWidth();
        const unsigned long height = ZavexGetScreenHeight();
        if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
            m_Width = static_cast<long>(width);
            m_Height = static_cast<long>(height);
        }
    }
    return InitializeResult;
}

long ZRenderPluginDriver::Shutdown()
{
    ZRenderLogCall(m_Log, "Shutdown");
    // The device goes before the SDL window, because an OpenGL device was created on that window.
    // m_Window is only forgotten, as it belongs to its creator.
    if (m_Device) {
        // The device's destructor clears the statics that point at it.
        m_Device->Release();
        m_Device = nullptr;
    }
    delete m_SDLWindow;
    m_SDLWindow = nullptr;
    m_Window = nullptr;
    return 0;
}

long ZRenderPluginDriver::CreateDevice(ZRenderDevice** device)
{
    ZRenderLogCall(m_Log, "CreateDevice");
    // A device from an earlier call is kept, and both creation blocks are skipped. If the window
    // or the OpenGL device cannot be made, m_Device is still null and the next block makes the
    // headless device.
    if (!m_Device && m_Kind == DeviceKind::OpenGL) {
        std::string error;
        m_SDLWindow =
            ZSDLWindow::Create(static_cast<int>(m_Width), static_cast<int>(m_Height), "Ember Line", true, &error);
        ZGLDevice* gl = m_SDLWindow ? ZGLDevice::Create(m_SDLWindow, &error) : nullptr;
        if (gl) {
            m_Device = new ZRenderPluginDevice(gl, m_Log);
            // The switch is static, so it is not limited to this device's effects.
            if (!m_Record)
                ID3DXEffect::SetCallRecording(false);
        } else {
            std::fprintf(stderr, "ZRender: no OpenGL window (%s); drawing headless instead\n", error.c_str());
            delete m_SDLWindow;
            m_SDLWindow = nullptr;
        }
    }
    if (!m_Device) {
        m_Device = new ZRenderPluginDevice(m_Width, m_Height, m_Log);
        m_Device->GetRawDevice()->SetRecording(m_Record);
        if (!m_Record)
            ID3DXEffect::SetCallRecording(false);
        const unsigned long shadowSize = ZavexGetShadowMapSize();
        if (shadowSize > 0)
            m_Device->CreateShadowMap(shadowSize);
    }
    FillEngineRecord(device);
    if (m_FullScreen)
        RegisterFullScreenWindow();
    return 0;
}

// Needs m_Device set. The pointers are stored without adding a reference, so they hold only until
// Shutdown releases the device.
void ZRenderPluginDriver::FillEngineRecord(ZRenderDevice** deviceField)
{
    if (deviceField)
        *deviceField = m_Device;
    ZRenderDriver::RenderDevice = m_Device;
    ZRenderDevice::Device = m_Device->GetDevice9();
    ZRenderDriver::ShaderVersion = ShaderVersionText;
    ZRenderDriver::TextureAddresMode = 1;
    ZRenderDevice::ShadowMap = m_Device->GetShadowMap();
}

void ZRenderPluginDriver::RegisterFullScreenWindow()
{
    if (m_RegisteredWindow)
        return;
    ZRenderWindow* window = nullptr;
    // Until CreateViewPort succeeds the window is this method's own, so with no facade or a
    // refused viewport it is released below. The flag then stays false and the next full-screen
    // CreateDevice tries again.
    if (CreateRenderWindow(m_WindowHandle, &window) != 0 || !window)
        return;
    Zavex* facade = Zavex::FindInstance();
    if (facade && facade->CreateViewPort(ZVIEWPORTTYPE_GAME, window)) {
        m_RegisteredWindow = true; // the viewport owns the window now
        return;
    }
    window->Release();
}

long ZRenderPluginDriver::SetRenderWindow(ZRenderWindow* window)
{
    m_Window = window;
    ZRenderLogCall(m_Log, "SetRenderWindow");
    return 0;
}

long ZRenderPluginDriver::CreateRenderWindow(uint64_t windowHandle, ZRenderWindow** window)
{
    ZRenderLogCall(m_Log, "CreateRenderWindow(%llu)", static_cast<unsigned long long>(windowHandle));
    if (!window)
        return E_FAIL;
    if (m_SDLWindow)
        *window = new ZRenderPluginWindow(windowHandle, m_SDLWindow->GetWidth(), m_SDLWindow->GetHeight(), m_Log);
    else
        *window = new ZRenderPluginWindow(windowHandle, m_Width, m_Height, m_Log);
    return 0;
}

long ZRenderPluginDriver::Clear(bool all)
{
    ZRenderLogCall(m_Log, "Clear(%d)", all ? 1 : 0);
    if (ZGLDevice* gl = m_Device ? m_Device->GetGLDevice() : nullptr) {
        // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.2
        // gives 255.
        auto channel = [](float value) {
            return static_cast<uint32_t>((value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value) * 255.0f + 0.5f);
        };
        gl->Clear(true, true, D3DCOLOR_ARGB(255, channel(BackColor[0]), channel(BackColor[1]), channel(BackColor[2])),
                  all);
    }
    return 0;
}

long ZRenderPluginDriver::BeginScene(ZRect* rect)
{
    if (rect)
        ZRenderLogCall(m_Log, "BeginScene(%d,%d,%d,%d)", rect->MinX, rect->MinY, rect->MaxX, rect->MaxY);
    else
        ZRenderLogCall(m_Log, "BeginScene(null)");
    m_InScene = true;
    return 0;
}

long ZRenderPluginDriver::EndScene()
{
    ZRenderLogCall(m_Log, "EndScene");
    m_InScene = false;
    return 0;
}

long ZRenderPluginDriver::SetBackColor(float red, float green, float blue)
{
    ZRenderLogCall(m_Log, "SetBackColor(%g,%g,%g)", red, green, blue);
    BackColor[0] = red;
    BackColor[1] = green;
    BackColor[2] = blue;
    return 0;
}

long ZRenderPluginDriver::IsShadowMappingUsable()
{
    ZRenderLogCall(m_Log, "IsShadowMappingUsable");
    // A setting other than -1 is returned as it stands. Otherwise the map must be both made and
    // published: if the static holds another device's map, the answer is 0.
    if (ShadowMappingUsable != ShadowMappingAuto)
        return ShadowMappingUsable;
    return m_Device && m_Device->GetShadowMap() && ZRenderDevice::ShadowMap == m_Device->GetShadowMap() ? 1 : 0;
}

long ZRenderPluginDriver::ShadowCapability1()
{
    ZRenderLogCall(m_Log, "ShadowCapability1");
    return Capability1;
}

long ZRenderPluginDriver::ShadowCapability2()
{
    ZRenderLogCall(m_Log, "ShadowCapability2");
    return Capability2;
}

long ZRenderPluginDriver::BeginShadowPass()
{
    ZRenderLogCall(m_Log, "BeginShadowPass");
    m_InShadowPass = true;
    ZGLDevice* gl = m_Device ? m_Device->GetGLDevice() : nullptr;
    if (gl && m_Device->GetShadowTarget()) {
        // The viewport is saved before the target changes, since in Direct3D 9 setting a render
        // target resets the viewport to the whole target.
        m_Device->GetViewport(m_SavedViewport[0], m_SavedViewport[1], m_SavedViewport[2], m_SavedViewport[3]);
        gl->SetRenderTarget(m_Device->GetShadowTarget());
        // Depth 1 everywhere: nothing casts a shadow until drawn.
        gl->Clear(true, true, 0xFFFFFFFFu, true);
    }
    return 0;
}

long ZRenderPluginDriver::EndShadowPass()
{
    ZRenderLogCall(m_Log, "EndShadowPass");
    ZGLDevice* gl = m_Device ? m_Device->GetGLDevice() : nullptr;
    // Without a matching BeginShadowPass the saved viewport would be stale, or all zeros before
    // the first pass, so nothing is restored then. The target goes back first, so that the
    // restored viewport applies to the frame.
    if (gl && m_InShadowPass && m_Device->GetShadowTarget()) {
        gl->SetRenderTarget(nullptr);
        m_Device->SetViewport(m_SavedViewport[0], m_SavedViewport[1], m_SavedViewport[2], m_SavedViewport[3]);
    }
    m_InShadowPass = false;
    return 0;
}
