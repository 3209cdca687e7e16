#include "ZRenderPluginDriver.h"

#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "ZWinTypes.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZRect.h"
#include "render/ZRenderDevice.h"
#include "render/ZViewport.h"

#include <memory>

namespace
{
constexpr long DefaultWidth = 1024;
constexpr long DefaultHeight = 768;
} // namespace

ZRenderPluginDriver::ZRenderPluginDriver(long width, long height, bool record)
    : m_width(width > 0 ? width : 1)
    , m_height(height > 0 ? height : 1)
    , m_record(record)
    , m_log(record ? std::make_shared<ZRenderCallLog>() : nullptr)
{
}

ZRenderPluginDriver* ZRenderPluginDriver::CreateForEngine()
{
    auto* driver = new ZRenderPluginDriver(DefaultWidth, DefaultHeight, false);
    driver->m_sizeFromConfiguration = true;
    return driver;
}

ZRenderPluginDriver::~ZRenderPluginDriver()
{
    if (m_device)
        Shutdown();
}

long ZRenderPluginDriver::Configure()
{
    ZRenderLogCall(m_log, "Configure");
    return 0;
}

long ZRenderPluginDriver::Initialize(uint64_t windowHandle, bool fullScreen)
{
    ZRenderLogCall(m_log, "Initialize(%llu,%d)", static_cast<unsigned long long>(windowHandle), fullScreen ? 1 : 0);
    m_windowHandle = windowHandle;
    m_fullScreen = fullScreen;
    if (m_sizeFromConfiguration && !m_device) {
        const unsigned long width = ZavexGetScreenWidth();
        const unsigned long height = ZavexGetScreenHeight();
        if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
            m_width = static_cast<long>(width);
            m_height = static_cast<long>(height);
        }
    }
    return InitializeResult;
}

long ZRenderPluginDriver::Shutdown()
{
    ZRenderLogCall(m_log, "Shutdown");
    if (m_device) {
        // The device's destructor clears the statics that point at it.
        m_device->Release();
        m_device = nullptr;
    }
    m_window = nullptr;
    return 0;
}

long ZRenderPluginDriver::CreateDevice(ZRenderDevice** device)
{
    ZRenderLogCall(m_log, "CreateDevice");
    if (!m_device) {
        m_device = new ZRenderPluginDevice(m_width, m_height, m_log);
        m_device->GetRawDevice()->SetRecording(m_record);
        if (!m_record)
            ID3DXEffect::SetCallRecording(false);
        const unsigned long shadowSize = ZavexGetShadowMapSize();
        if (shadowSize > 0)
            m_device->CreateShadowMap(shadowSize);
    }
    FillEngineRecord(device);
    if (m_fullScreen)
        RegisterFullScreenWindow();
    return 0;
}

void ZRenderPluginDriver::FillEngineRecord(ZRenderDevice** deviceField)
{
    if (deviceField)
        *deviceField = m_device;
    ZRenderDriver::RenderDevice = m_device;
    ZRenderDevice::Device = static_cast<IDirect3DDevice9*>(m_device->GetRawDevice());
    ZRenderDriver::ShaderVersion = ShaderVersionText;
    ZRenderDriver::TextureAddresMode = 1;
    ZRenderDevice::ShadowMap = m_device->GetShadowMap();
}

void ZRenderPluginDriver::RegisterFullScreenWindow()
{
    if (m_registeredWindow)
        return;
    ZRenderWindow* window = nullptr;
    if (CreateRenderWindow(m_windowHandle, &window) != 0 || !window)
        return;
    Zavex* facade = Zavex::GetInstancePtr();
    if (facade && facade->CreateViewPort(ZVIEWPORTTYPE_GAME, window)) {
        m_registeredWindow = true; // the viewport owns the window now
        return;
    }
    window->Release();
}

long ZRenderPluginDriver::SetRenderWindow(ZRenderWindow* window)
{
    m_window = window;
    ZRenderLogCall(m_log, "SetRenderWindow");
    return 0;
}

long ZRenderPluginDriver::CreateRenderWindow(uint64_t windowHandle, ZRenderWindow** window)
{
    ZRenderLogCall(m_log, "CreateRenderWindow(%llu)", static_cast<unsigned long long>(windowHandle));
    if (!window)
        return E_FAIL;
    *window = new ZRenderPluginWindow(windowHandle, m_width, m_height, m_log);
    return 0;
}

long ZRenderPluginDriver::Clear(bool all)
{
    ZRenderLogCall(m_log, "Clear(%d)", all ? 1 : 0);
    return 0;
}

long ZRenderPluginDriver::BeginScene(ZRect* rect)
{
    if (rect)
        ZRenderLogCall(m_log, "BeginScene(%d,%d,%d,%d)", rect->MinX, rect->MinY, rect->MaxX, rect->MaxY);
    else
        ZRenderLogCall(m_log, "BeginScene(null)");
    m_inScene = true;
    return 0;
}

long ZRenderPluginDriver::EndScene()
{
    ZRenderLogCall(m_log, "EndScene");
    m_inScene = false;
    return 0;
}

long ZRenderPluginDriver::SetBackColor(float red, float green, float blue)
{
    ZRenderLogCall(m_log, "SetBackColor(%g,%g,%g)", red, green, blue);
    BackColor[0] = red;
    BackColor[1] = green;
    BackColor[2] = blue;
    return 0;
}

long ZRenderPluginDriver::IsShadowMappingUsable()
{
    ZRenderLogCall(m_log, "IsShadowMappingUsable");
    if (ShadowMappingUsable != ShadowMappingAuto)
        return ShadowMappingUsable;
    return m_device && m_device->GetShadowMap() && ZRenderDevice::ShadowMap == m_device->GetShadowMap() ? 1 : 0;
}

long ZRenderPluginDriver::ShadowCapability1()
{
    ZRenderLogCall(m_log, "ShadowCapability1");
    return Capability1;
}

long ZRenderPluginDriver::ShadowCapability2()
{
    ZRenderLogCall(m_log, "ShadowCapability2");
    return Capability2;
}

long ZRenderPluginDriver::BeginShadowPass()
{
    ZRenderLogCall(m_log, "BeginShadowPass");
    m_inShadowPass = true;
    return 0;
}

long ZRenderPluginDriver::EndShadowPass()
{
    ZRenderLogCall(m_log, "EndShadowPass");
    m_inShadowPass = false;
    return 0;
}
