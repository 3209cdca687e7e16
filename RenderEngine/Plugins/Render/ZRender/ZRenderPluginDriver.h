#pragma once
// ZRenderPluginDriver: the render plug-in's driver (plug-in type 1). It makes one ZRenderPluginDevice, over
// the recording device (headless) or over the OpenGL device in an SDL2 window, and
// ZRenderPluginWindow objects.
//
// Which device: the setting ZAVEX_RENDER_DEVICE (environment) says "opengl" (a window and OpenGL; when
// they cannot be had the driver says why on standard error and records instead), "recording" (headless),
// or "auto"/unset: OpenGL when a display is there ($DISPLAY, $WAYLAND_DISPLAY, or SDL_VIDEODRIVER set, e.g.
// to "offscreen"), else recording. Any other value is an error: the engine's driver then refuses to
// initialize and says why on standard error. In-process drivers made by tests record unless told otherwise.
// Over OpenGL, Clear clears the frame to the back colour, the shadow pass draws into the shadow map's
// render target, and the windows' Present shows the frame and runs the window's event pump.
//
// CreateDevice makes the device once and fills the engine-wide record (FillEngineRecord): the device field
// it is given (Global's, when the facade calls) and the render statics ZRenderDriver::RenderDevice,
// ZRenderDevice::Device, ShaderVersion (ShaderVersionText), TextureAddresMode (wrap, 1) and
// ZRenderDevice::ShadowMap: when the configuration names a shadow-map size, the device makes a shadow map of
// that size (null otherwise; tests may make one with the device's CreateShadowMap). After a
// full-screen Initialize it also registers a window for the native handle with the facade
// (Zavex::CreateViewPort), since the engine makes no viewport itself in full-screen mode.
//
// The driver owns the device: Shutdown (or the destructor) releases it, which clears the statics that point
// at it. Windows belong to whoever created them. The answers of Initialize and of the shadow queries are
// public settings.
#include "ZRenderCallLog.h"
#include "ZRenderPluginDevice.h"
#include "ZRenderPluginWindow.h"
#include "render/ZRenderDriver.h"

class ZRenderPluginDriver : public ZRenderDriver
{
public:
    // IsShadowMappingUsable's automatic answer: 1 while the device's shadow map is the published
    // ZRenderDevice::ShadowMap (drawers bind it), else 0.
    static constexpr long ShadowMappingAuto = -1;

    // An in-process driver of width x height pixels (back buffer and new windows). With record, the driver
    // keeps a call list (GetLog) and the raw device lists its calls and draws.
    explicit ZRenderPluginDriver(long width = 1024, long height = 768, bool record = true);
    enum class DeviceKind
    {
        Recording,
        OpenGL,
        Unknown, // the setting names no device
    };
    // The kind the setting asks for (see above).
    static DeviceKind DeviceKindFromSetting();
    // Asks for a device of this kind at CreateDevice (before it).
    void SetDeviceKind(DeviceKind kind) { m_Kind = kind; }
    bool IsOpenGL() const;
    // The SDL video driver the OpenGL window lives in ("x11", "wayland", "offscreen"...); null without one.
    const char* GetVideoDriver() const;
    // The driver the plug-in entry hands the engine: its size is the configured screen size at Initialize
    // (1024 x 768 while none is configured), and it records nothing.
    static ZRenderPluginDriver* CreateForEngine();
    ~ZRenderPluginDriver() override;

    long Configure() override;
    long Initialize(uint64_t windowHandle, bool fullScreen) override;
    long Shutdown() override;
    long CreateDevice(ZRenderDevice** device) override;
    long SetRenderWindow(ZRenderWindow* window) override;
    long CreateRenderWindow(uint64_t windowHandle, ZRenderWindow** window) override;
    long Clear(bool all) override;
    long BeginScene(ZRect* rect) override;
    long EndScene() override;
    long SetBackColor(float red, float green, float blue) override;
    long IsShadowMappingUsable() override;
    long ShadowCapability1() override;
    long ShadowCapability2() override;
    long BeginShadowPass() override;
    long EndShadowPass() override;

    ZRenderPluginDevice* GetDevice() const { return m_Device; }
    ZRenderWindow* GetRenderWindow() const { return m_Window; }
    const ZRenderCallLogPtr& GetLog() const { return m_Log; }
    bool IsInScene() const { return m_InScene; }
    bool IsInShadowPass() const { return m_InShadowPass; }
    long GetWidth() const { return m_Width; }
    long GetHeight() const { return m_Height; }

    long InitializeResult = 0;
    long ShadowMappingUsable = ShadowMappingAuto;
    long Capability1 = 1;
    long Capability2 = 0;
    const char* ShaderVersionText = "20";
    float BackColor[3] = {0, 0, 0};

private:
    // The engine-wide record's part of the device: the device field the facade passes (Global's render
    // device; may be null before the record exists) and the render statics.
    void FillEngineRecord(ZRenderDevice** deviceField);
    // Full screen: a window for the native handle becomes the facade's viewport (once per driver).
    void RegisterFullScreenWindow();

    long m_Width;
    long m_Height;
    bool m_Record;
    bool m_SizeFromConfiguration = false;
    ZRenderCallLogPtr m_Log;
    ZRenderPluginDevice* m_Device = nullptr;
    DeviceKind m_Kind = DeviceKind::Recording;
    class ZSDLWindow* m_SDLWindow = nullptr;
    long m_SavedViewport[4] = {0, 0, 0, 0};
    ZRenderWindow* m_Window = nullptr;
    uint64_t m_WindowHandle = 0;
    bool m_FullScreen = false;
    bool m_RegisteredWindow = false;
    bool m_InScene = false;
    bool m_InShadowPass = false;
};
